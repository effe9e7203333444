/*
 * Moves cameras, lights, sprites, tile grids and texts between entities and YAML blocks. Writers
 * emit one map per component through Put; readers add the component and fetch keys by name, so the
 * order of keys in a file does not matter. A key read without a fallback must be present, or
 * yaml-cpp throws out of the reader; the others keep a default. Tile grids are also limited in
 * size, per component and per scene, the latter through a TileCellBudget that is open while
 * entities are read.
 */
#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include <algorithm>

#include "Tovin/Renderer/Font.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin::ComponentKeys {

namespace {

// An absent key leaves the field as AddComponent set it, which suits keys that some files lack. A
// key that is present but does not convert still throws.
template <typename T>
void ReadIfPresent(YAML::Node block, const char* key, T& field)
{
    if (YAML::Node node = block[key]; node.IsDefined())
        field = node.as<T>();
}

template <typename T>
void Put(YAML::Emitter& out, const char* key, const T& value)
{
    out << YAML::Key << key << YAML::Value << value;
}

// The innermost open budget, or null when none is open. The constructor and destructor of
// TileCellBudget keep it, and Take charges whatever it points to.
TileCellBudget* s_OpenBudget = nullptr;

// Fills the tile grid and the slot list unless the file's sizes exceed what a scene may hold.
void ReadTileSizes(YAML::Node block, TileRendererComponent& tiles, Entity entity, Scene& scene)
{
    const uint32_t width = block["Width"].as<uint32_t>();
    const uint32_t height = block["Height"].as<uint32_t>();
    // Widened before multiplying: 65536 x 65536 is 4294967296, which would wrap to 0 in 32 bits
    // and pass the limit below.
    const uint64_t cells = uint64_t(width) * height;
    if (cells > MaxTiles) {
        TV_CORE_ERROR_TAG("SceneSerializer", "Entity {}: TileRendererComponent of {} x {} tiles exceeds the limit of "
                          "{} tiles; size kept at {} x {}", EntityID(entity), width, height, MaxTiles, tiles.Width,
                          tiles.Height);
    } else if (cells > tiles.MaterialIDs.size() && !TileCellBudget::Take(cells - tiles.MaterialIDs.size())) {
        TV_CORE_ERROR_TAG("SceneSerializer", "Entity {}: TileRendererComponent of {} x {} tiles exceeds the limit of "
                          "{} tiles of scene '{}'; size kept at {} x {}", EntityID(entity), width, height, MaxTiles,
                          scene.GetName(), tiles.Width, tiles.Height);
    } else {
        // Width, Height and the cell list change together, so the list holds Width times Height
        // cells after this branch. The two refusing branches change none of them.
        tiles.Width = width;
        tiles.Height = height;
        tiles.MaterialIDs.resize(size_t(width) * height, 0);
    }

    // Checked apart from the grid, so the slots are still read when the grid size was refused.
    const uint32_t count = block["MaterialCount"].as<uint32_t>();
    if (count > MaxMaterialSlots) {
        TV_CORE_ERROR_TAG("SceneSerializer", "Entity {}: TileRendererComponent MaterialCount {} exceeds the limit of "
                          "{} slots; {} slots kept", EntityID(entity), count, MaxMaterialSlots, tiles.Materials.size());
        // The slot list keeps its old length, which is why ReadTileRenderer compares indices with
        // the list itself and not with the file's count.
        return;
    }
    tiles.Materials.resize(count);
}

} // namespace

// Starts from MaxTiles less the cells already held by tile components in the scene, so reading
// into a filled scene leaves less room. The budget that was open before is remembered and comes
// back when this one ends.
TileCellBudget::TileCellBudget(Scene& scene) : m_Previous(s_OpenBudget), m_Left(MaxTiles)
{
    scene.GetAllEntitiesWith<TileRendererComponent>().Each([&](EntityHandle handle) {
        const uint64_t held = Entity(handle, &scene).GetComponent<TileRendererComponent>().MaterialIDs.size();
        // Capped so that the unsigned count stops at 0: with 10 left and a component holding 25,
        // only 10 is subtracted.
        m_Left -= std::min(m_Left, held);
    });
    s_OpenBudget = this;
}

// Budgets have to end in the reverse order of their creation, as scoped locals do; otherwise this
// would bring back a pointer to one that no longer exists.
TileCellBudget::~TileCellBudget() { s_OpenBudget = m_Previous; }

// Grants the whole request or nothing: with 50 left, asking for 60 returns false and still leaves
// 50. With no budget open every request is granted, and only the limit per component applies. When
// budgets are nested, only the innermost one is charged.
bool TileCellBudget::Take(uint64_t cells)
{
    if (!s_OpenBudget)
        return true;
    if (cells > s_OpenBudget->m_Left)
        return false;
    s_OpenBudget->m_Left -= cells;
    return true;
}

void WriteCamera(YAML::Emitter& out, Entity entity, Scene&)
{
    const CameraComponent& component = entity.GetComponent<CameraComponent>();
    const SceneCamera& camera = component.Camera;
    // The projection settings sit in an inner "Camera" map, while "Primary" belongs to the outer
    // one. ReadCamera expects the same nesting.
    out << YAML::BeginMap << YAML::Key << "Camera" << YAML::Value << YAML::BeginMap;
    Put(out, "ProjectionType", int32_t(camera.GetProjectionType()));
    Put(out, "PerspectiveFOV", camera.GetPerspectiveVerticalFOV());
    Put(out, "PerspectiveNear", camera.GetPerspectiveNearClip());
    Put(out, "PerspectiveFar", camera.GetPerspectiveFarClip());
    Put(out, "OrthographicSize", camera.GetOrthographicSize());
    Put(out, "OrthographicNear", camera.GetOrthographicNearClip());
    Put(out, "OrthographicFar", camera.GetOrthographicFarClip());
    out << YAML::EndMap;
    Put(out, "Primary", component.Primary);
    out << YAML::EndMap;
}

void ReadCamera(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    CameraComponent& component = entity.AddComponent<CameraComponent>();
    // Starts from a fresh camera so that a setting missing from the block takes SceneCamera's own
    // default. If "Camera" is absent or is not a map, the camera stays entirely at those defaults.
    component.Camera = SceneCamera();
    SceneCamera& camera = component.Camera;
    if (YAML::Node node = block["Camera"]; node.IsMap()) {
        if (YAML::Node type = node["ProjectionType"]; type.IsDefined())
            camera.SetProjectionType(SceneCamera::ProjectionType(type.as<int32_t>()));
        if (YAML::Node v = node["PerspectiveFOV"]; v.IsDefined())
            camera.SetPerspectiveVerticalFOV(v.as<float>());
        if (YAML::Node v = node["PerspectiveNear"]; v.IsDefined())
            camera.SetPerspectiveNearClip(v.as<float>());
        if (YAML::Node v = node["PerspectiveFar"]; v.IsDefined())
            camera.SetPerspectiveFarClip(v.as<float>());
        if (YAML::Node v = node["OrthographicSize"]; v.IsDefined())
            camera.SetOrthographicSize(v.as<float>());
        if (YAML::Node v = node["OrthographicNear"]; v.IsDefined())
            camera.SetOrthographicNearClip(v.as<float>());
        if (YAML::Node v = node["OrthographicFar"]; v.IsDefined())
            camera.SetOrthographicFarClip(v.as<float>());
    }
    // Has no fallback, unlike the camera settings above, so a block without "Primary" throws.
    component.Primary = block["Primary"].as<bool>();
}

void WriteDirectionalLight(YAML::Emitter& out, Entity entity, Scene&)
{
    const DirectionalLightComponent& light = entity.GetComponent<DirectionalLightComponent>();
    out << YAML::BeginMap;
    Put(out, "Intensity", light.Intensity);
    Put(out, "Radiance", light.Radiance);
    Put(out, "CastShadows", light.CastShadows);
    Put(out, "SoftShadows", light.SoftShadows);
    Put(out, "LightSize", light.LightSize);
    Put(out, "ShadowAmount", light.ShadowAmount);
    out << YAML::EndMap;
}

void ReadDirectionalLight(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    DirectionalLightComponent& light = entity.AddComponent<DirectionalLightComponent>();
    // Every key of this light has a fallback, which is used both for a missing key and for a value
    // that does not convert. An empty block therefore gives a white light of intensity 1 with
    // shadows on.
    light.Intensity = block["Intensity"].as<float>(1.0f);
    light.Radiance = block["Radiance"].as<glm::vec3>(glm::vec3(1.0f));
    light.CastShadows = block["CastShadows"].as<bool>(true);
    light.SoftShadows = block["SoftShadows"].as<bool>(true);
    light.LightSize = block["LightSize"].as<float>(0.5f);
    light.ShadowAmount = block["ShadowAmount"].as<float>(1.0f);
}

void WritePointLight(YAML::Emitter& out, Entity entity, Scene&)
{
    const PointLightComponent& light = entity.GetComponent<PointLightComponent>();
    out << YAML::BeginMap;
    Put(out, "Radiance", light.Radiance);
    Put(out, "Intensity", light.Intensity);
    Put(out, "CastShadows", light.CastShadows);
    Put(out, "SoftShadows", light.SoftShadows);
    Put(out, "MinRadius", light.MinRadius);
    Put(out, "Radius", light.Radius);
    Put(out, "LightSize", light.LightSize);
    Put(out, "Falloff", light.Falloff);
    out << YAML::EndMap;
}

void ReadPointLight(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    PointLightComponent& light = entity.AddComponent<PointLightComponent>();
    // Unlike the directional light, no key here has a fallback: the first one that is missing or
    // malformed throws and leaves the fields after it unread.
    light.Radiance = block["Radiance"].as<glm::vec3>();
    light.Intensity = block["Intensity"].as<float>();
    light.CastShadows = block["CastShadows"].as<bool>();
    light.SoftShadows = block["SoftShadows"].as<bool>();
    light.LightSize = block["LightSize"].as<float>();
    light.Radius = block["Radius"].as<float>();
    light.MinRadius = block["MinRadius"].as<float>();
    light.Falloff = block["Falloff"].as<float>();
}

void WriteSpotLight(YAML::Emitter& out, Entity entity, Scene&)
{
    const SpotLightComponent& light = entity.GetComponent<SpotLightComponent>();
    out << YAML::BeginMap;
    Put(out, "Radiance", light.Radiance);
    Put(out, "Angle", light.Angle);
    Put(out, "AngleAttenuation", light.AngleAttenuation);
    // Spelled "CastsShadows" here but "CastShadows" for the other two lights. The spelling is part
    // of the file format, so aligning the names would make existing spot light blocks unreadable.
    Put(out, "CastsShadows", light.CastsShadows);
    Put(out, "SoftShadows", light.SoftShadows);
    Put(out, "Falloff", light.Falloff);
    Put(out, "Intensity", light.Intensity);
    Put(out, "Range", light.Range);
    out << YAML::EndMap;
}

void ReadSpotLight(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    SpotLightComponent& light = entity.AddComponent<SpotLightComponent>();
    // All eight keys are needed, as for the point light.
    light.Radiance = block["Radiance"].as<glm::vec3>();
    light.Intensity = block["Intensity"].as<float>();
    light.CastsShadows = block["CastsShadows"].as<bool>();
    light.SoftShadows = block["SoftShadows"].as<bool>();
    light.Angle = block["Angle"].as<float>();
    light.Range = block["Range"].as<float>();
    light.Falloff = block["Falloff"].as<float>();
    light.AngleAttenuation = block["AngleAttenuation"].as<float>();
}

void WriteSkyLight(YAML::Emitter& out, Entity entity, Scene&)
{
    const SkyLightComponent& light = entity.GetComponent<SkyLightComponent>();
    out << YAML::BeginMap;
    Put(out, "EnvironmentMap", light.EnvironmentMap);
    Put(out, "Intensity", light.Intensity);
    Put(out, "Lod", light.Lod);
    Put(out, "DynamicSky", light.DynamicSky);
    // Written only for a dynamic sky. The reader asks for the key under the same condition, so the
    // two tests have to stay in step.
    if (light.DynamicSky)
        Put(out, "TurbidityAzimuthInclination", light.TurbidityAzimuthInclination);
    out << YAML::EndMap;
}

void ReadSkyLight(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    SkyLightComponent& light = entity.AddComponent<SkyLightComponent>();
    // A file's 0 or a refused handle stays 0; only a sky made in code starts with a fresh handle.
    if (YAML::Node map = block["EnvironmentMap"]; map.IsDefined()) {
        const AssetHandle handle = map.as<uint64_t>();
        // The zero test comes first, so the manager is asked only about real handles. If the key
        // is absent this block is skipped, and the component keeps the handle it was created with.
        light.EnvironmentMap = handle != 0 && AssetManager::IsAssetHandleValid(handle) ? handle : AssetHandle(0);
    }
    light.Intensity = block["Intensity"].as<float>();
    light.Lod = block["Lod"].as<float>(1.0f);
    if (YAML::Node dynamicSky = block["DynamicSky"]; dynamicSky.IsDefined()) {
        light.DynamicSky = dynamicSky.as<bool>();
        // Once "DynamicSky" is true the vector is required and its absence throws. For a false or
        // missing flag, the vector in the component is left alone.
        if (light.DynamicSky)
            light.TurbidityAzimuthInclination = block["TurbidityAzimuthInclination"].as<glm::vec3>();
    }
}

void WriteSpriteRenderer(YAML::Emitter& out, Entity entity, Scene&)
{
    const SpriteRendererComponent& sprite = entity.GetComponent<SpriteRendererComponent>();
    out << YAML::BeginMap;
    Put(out, "Color", sprite.Color);
    Put(out, "Texture", sprite.Texture);
    Put(out, "TilingFactor", sprite.TilingFactor);
    Put(out, "UVStart", sprite.UVStart);
    Put(out, "UVEnd", sprite.UVEnd);
    Put(out, "ScreenSpace", sprite.ScreenSpace);
    out << YAML::EndMap;
}

void ReadSpriteRenderer(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    SpriteRendererComponent& sprite = entity.AddComponent<SpriteRendererComponent>();
    sprite.Color = block["Color"].as<glm::vec4>();
    // A missing or unreadable texture becomes handle 0 before validation, so it does not stop the
    // read the way a missing "Color" does.
    sprite.Texture = AssetManager::GetValidatedHandle(AssetType::Texture, block["Texture"].as<UUID>(UUID(0)));
    sprite.TilingFactor = block["TilingFactor"].as<float>();
    // These three may be missing from a block, in which case the sprite keeps its defaults, while
    // "Color" and "TilingFactor" above are required.
    ReadIfPresent(block, "UVStart", sprite.UVStart);
    ReadIfPresent(block, "UVEnd", sprite.UVEnd);
    ReadIfPresent(block, "ScreenSpace", sprite.ScreenSpace);
}

void WriteTileRenderer(YAML::Emitter& out, Entity entity, Scene&)
{
    const TileRendererComponent& tiles = entity.GetComponent<TileRendererComponent>();
    out << YAML::BeginMap;
    Put(out, "StaticMesh", tiles.StaticMesh);
    Put(out, "Width", tiles.Width);
    Put(out, "Height", tiles.Height);
    // Gives the reader the length of the slot list before the entries themselves; ReadTileSizes
    // sizes the list from it.
    Put(out, "MaterialCount", uint32_t(tiles.Materials.size()));
    out << YAML::Key << "Materials" << YAML::Value << YAML::BeginSeq;
    for (size_t slot = 0; slot < tiles.Materials.size(); slot++) {
        out << YAML::BeginMap;
        Put(out, "MaterialIndex", uint64_t(slot));
        // A slot with no table, or with an empty one, is still written with its index but without
        // "MaterialTable", so the entries cover every slot from 0 upwards.
        if (const Ref<MaterialTable>& table = tiles.Materials[slot]; table && table->GetMaterialCount() > 0) {
            out << YAML::Key << "MaterialTable" << YAML::Value;
            WriteMaterialMap(out, *table);
        }
        out << YAML::EndMap;
    }
    out << YAML::EndSeq << YAML::EndMap;
}

void ReadTileRenderer(YAML::Node block, YAML::Node, Entity entity, Scene& scene)
{
    TileRendererComponent& tiles = entity.AddComponent<TileRendererComponent>();
    tiles.StaticMesh = AssetManager::GetValidatedHandle(AssetType::StaticMesh, block["StaticMesh"].as<UUID>(UUID(0)));
    // Has to run before the slot loop, because it sets the length of tiles.Materials that the
    // indices are checked against.
    ReadTileSizes(block, tiles, entity, scene);
    YAML::Node slots = block["Materials"];
    if (!slots.IsDefined())
        return;
    for (YAML::Node slot : slots) {
        const uint32_t index = slot["MaterialIndex"].as<uint32_t>();
        // With two slots, index 2 is already out of range. Such an entry is logged and passed
        // over, and the remaining entries are still read.
        if (index >= tiles.Materials.size()) {
            TV_CORE_ERROR_TAG("SceneSerializer", "Entity {}: TileRendererComponent MaterialIndex {} is not below "
                              "MaterialCount {}; slot skipped", EntityID(entity), index, tiles.Materials.size());
            continue;
        }
        // The slot gets a table even when the entry has no "MaterialTable", so a slot written as
        // empty comes back with a new table instead of a null one. If two entries name the same
        // index, the later one replaces the earlier.
        Ref<MaterialTable> table = Ref<MaterialTable>::Create(1);
        tiles.Materials[index] = table;
        if (YAML::Node map = slot["MaterialTable"]; map.IsDefined())
            ReadMaterialMap(map, *table, entity, true);
    }
}

// The default font is a memory-only asset of the active manager, so a text using it is written with 0.
AssetHandle DefaultFontHandle()
{
    Ref<Font> font = Font::GetDefaultFont();
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    // Registers the font once per manager: after a switch to another manager, the next call finds
    // it missing there and adds it. Without an active manager the handle is returned unregistered.
    if (manager && !manager->IsMemoryAsset(font->Handle))
        manager->AddMemoryOnlyAsset(font);
    return font->Handle;
}

void WriteText(YAML::Emitter& out, Entity entity, Scene&)
{
    const TextComponent& text = entity.GetComponent<TextComponent>();
    out << YAML::BeginMap;
    // TextHash is not written, as ReadText computes it again from the string.
    Put(out, "TextString", text.TextString);
    Put(out, "FontHandle", text.FontHandle);
    Put(out, "Color", text.Color);
    Put(out, "LineSpacing", text.LineSpacing);
    Put(out, "Kerning", text.Kerning);
    Put(out, "MaxWidth", text.MaxWidth);
    Put(out, "ScreenSpace", text.ScreenSpace);
    Put(out, "DropShadow", text.DropShadow);
    Put(out, "ShadowDistance", text.ShadowDistance);
    Put(out, "ShadowColor", text.ShadowColor);
    out << YAML::EndMap;
}

void ReadText(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    TextComponent& text = entity.AddComponent<TextComponent>();
    text.TextString = block["TextString"].as<std::string>();
    // Derived from the string just read, so the two have to be set together; changing TextString
    // alone would leave the hash describing the old text.
    text.TextHash = HashSceneText(text.TextString);
    text.FontHandle = AssetManager::GetValidatedHandle(AssetType::Font, block["FontHandle"].as<UUID>(UUID(0)));
    // A missing, unreadable or rejected font handle ends up as 0 and is replaced here, so the
    // component leaves the reader with the default font's handle in place of 0.
    if (text.FontHandle == 0)
        text.FontHandle = DefaultFontHandle();
    text.Color = block["Color"].as<glm::vec4>();
    text.LineSpacing = block["LineSpacing"].as<float>();
    text.Kerning = block["Kerning"].as<float>();
    text.MaxWidth = block["MaxWidth"].as<float>();
    // The last four keys are optional and keep the component's defaults when absent; the layout
    // keys above throw if they are missing.
    ReadIfPresent(block, "ScreenSpace", text.ScreenSpace);
    ReadIfPresent(block, "DropShadow", text.DropShadow);
    ReadIfPresent(block, "ShadowDistance", text.ShadowDistance);
    ReadIfPresent(block, "ShadowColor", text.ShadowColor);
}

} // namespace Tovin::ComponentKeys

/*
 * Converts the camera, light, sprite, tile and text components to and from the YAML blocks of a
 * scene file. Most blocks are driven by a table of key rows that WriteBlock and ReadBlock pass to
 * Keys::Write and Keys::Read, so one table describes both directions. Then steps on some rows
 * check asset handles or derive values after a key is read. The tile renderer is handled by hand,
 * since its sizes are limited and its slots form a nested list. Install registers the presence
 * test, writer and reader of each block.
 */
#include "Tovin/Renderer/RenderComponentKeys.h"

#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include <algorithm>

#include "Tovin/Renderer/Font.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Serialization/KeyTable.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin::ComponentKeys {

namespace {

// Used by the hand-written tile block; the caller must already have opened a map on the emitter.
template <typename T>
void Put(YAML::Emitter& out, const char* key, const T& value)
{
    out << YAML::Key << key << YAML::Value << value;
}

// Fills the tile grid and the slot list unless the file's sizes exceed what a scene may hold.
void ReadTileSizes(YAML::Node block, TileRendererComponent& tiles, Entity entity, Scene& scene)
{
    // as without a fallback throws when the key is missing or is not a number, so Width, Height
    // and MaterialCount have to be present in the block.
    const uint32_t width = block["Width"].as<uint32_t>();
    const uint32_t height = block["Height"].as<uint32_t>();
    // Widened before multiplying: 65536 x 65536 is 4294967296 cells, which would wrap to 0 in 32
    // bits and pass the limit check.
    const uint64_t cells = uint64_t(width) * height;
    // Two limits apply in turn: one on this grid alone, then the shared budget, which is asked
    // only for the cells the grid gains. Growing from 100 to 120 cells asks for 20; an equal or
    // smaller grid asks for none. When either limit refuses, Width, Height and MaterialIDs all
    // stay as they were, so they still agree with each other.
    if (cells > MaxTiles) {
        TV_CORE_ERROR_TAG("SceneSerializer", "Entity {}: TileRendererComponent of {} x {} tiles exceeds the limit of "
                          "{} tiles; size kept at {} x {}", EntityID(entity), width, height, MaxTiles, tiles.Width,
                          tiles.Height);
    } else if (cells > tiles.MaterialIDs.size() && !TileCellBudget::Take(cells - tiles.MaterialIDs.size())) {
        TV_CORE_ERROR_TAG("SceneSerializer", "Entity {}: TileRendererComponent of {} x {} tiles exceeds the limit of "
                          "{} tiles of scene '{}'; size kept at {} x {}", EntityID(entity), width, height, MaxTiles,
                          scene.GetName(), tiles.Width, tiles.Height);
    } else {
        tiles.Width = width;
        tiles.Height = height;
        // Cells already present keep their value in flat index order, and added cells start with
        // material 0.
        tiles.MaterialIDs.resize(size_t(width) * height, 0);
    }

    const uint32_t count = block["MaterialCount"].as<uint32_t>();
    // Checked apart from the grid, so a refused grid size does not stop the slots from being
    // sized. On refusal the old slot list remains, and ReadTileRenderer tests its indices against
    // that list rather than against the count in the file.
    if (count > MaxMaterialSlots) {
        TV_CORE_ERROR_TAG("SceneSerializer", "Entity {}: TileRendererComponent MaterialCount {} exceeds the limit of "
                          "{} slots; {} slots kept", EntityID(entity), count, MaxMaterialSlots, tiles.Materials.size());
        return;
    }
    tiles.Materials.resize(count);
}

using SkyLight = SkyLightComponent;
using Sprite = SpriteRendererComponent;

// The camera's own map: every key is optional.
const auto s_CameraKeys = std::make_tuple(
    Keys::Property<&SceneCamera::GetProjectionType, &SceneCamera::SetProjectionType>("ProjectionType").As<int32_t>(),
    Keys::Property<&SceneCamera::GetPerspectiveVerticalFOV, &SceneCamera::SetPerspectiveVerticalFOV>("PerspectiveFOV"),
    Keys::Property<&SceneCamera::GetPerspectiveNearClip, &SceneCamera::SetPerspectiveNearClip>("PerspectiveNear"),
    Keys::Property<&SceneCamera::GetPerspectiveFarClip, &SceneCamera::SetPerspectiveFarClip>("PerspectiveFar"),
    Keys::Property<&SceneCamera::GetOrthographicSize, &SceneCamera::SetOrthographicSize>("OrthographicSize"),
    Keys::Property<&SceneCamera::GetOrthographicNearClip, &SceneCamera::SetOrthographicNearClip>("OrthographicNear"),
    Keys::Property<&SceneCamera::GetOrthographicFarClip, &SceneCamera::SetOrthographicFarClip>("OrthographicFar"));

// The camera component's "Camera" key: a nested map, read only when it is one.
struct CameraMapKey {
    // Offers the same Write and Read pair that a table row needs, which lets this nested map stand
    // in the component's tuple next to a plain member row.
    void Write(YAML::Emitter& out, const CameraComponent& component) const
    {
        out << YAML::Key << "Camera" << YAML::Value << YAML::BeginMap;
        Keys::Write(out, component.Camera, s_CameraKeys);
        out << YAML::EndMap;
    }
    void Read(const Keys::MapKeys& block, CameraComponent& component) const
    {
        // Find gives a null pointer for an absent key, so it is tested before IsMap. In both
        // rejected cases the component's camera keeps the values it already had.
        if (const YAML::Node* node = block.Find("Camera"); node && node->IsMap())
            Keys::Read(*node, component.Camera, s_CameraKeys);
    }
};

const auto s_CameraComponentKeys =
    std::make_tuple(CameraMapKey {}, Keys::Member<&CameraComponent::Primary>("Primary").Required());

// Every row here carries a fallback value, unlike the point and spot light tables, whose rows are
// all marked Required.
const auto s_DirectionalLightKeys = std::make_tuple(
    Keys::Member<&DirectionalLightComponent::Intensity>("Intensity").Or(1.0f),
    Keys::Member<&DirectionalLightComponent::Radiance>("Radiance").Or(glm::vec3(1.0f)),
    Keys::Member<&DirectionalLightComponent::CastShadows>("CastShadows").Or(true),
    Keys::Member<&DirectionalLightComponent::SoftShadows>("SoftShadows").Or(true),
    Keys::Member<&DirectionalLightComponent::LightSize>("LightSize").Or(0.5f),
    Keys::Member<&DirectionalLightComponent::ShadowAmount>("ShadowAmount").Or(1.0f));

// Row positions matter: s_PointLightReadOrder names rows by index, so adding, removing or moving a
// row means renumbering it. Its fifth entry, 6, picks LightSize, and its seventh, 4, picks
// MinRadius.
const auto s_PointLightKeys = std::make_tuple(
    Keys::Member<&PointLightComponent::Radiance>("Radiance").Required(),
    Keys::Member<&PointLightComponent::Intensity>("Intensity").Required(),
    Keys::Member<&PointLightComponent::CastShadows>("CastShadows").Required(),
    Keys::Member<&PointLightComponent::SoftShadows>("SoftShadows").Required(),
    Keys::Member<&PointLightComponent::MinRadius>("MinRadius").Required(),
    Keys::Member<&PointLightComponent::Radius>("Radius").Required(),
    Keys::Member<&PointLightComponent::LightSize>("LightSize").Required(),
    Keys::Member<&PointLightComponent::Falloff>("Falloff").Required());
// Radiance, Intensity, CastShadows, SoftShadows, LightSize, Radius, MinRadius, Falloff.
const uint8_t s_PointLightReadOrder[] = {0, 1, 2, 3, 6, 5, 4, 7};

// s_SpotLightReadOrder indexes these rows, so both must change together; its second entry, 6,
// picks Intensity. The shadow key is spelled "CastsShadows" here but "CastShadows" for the other
// lights, and changing either spelling would stop it matching existing scene files.
const auto s_SpotLightKeys = std::make_tuple(
    Keys::Member<&SpotLightComponent::Radiance>("Radiance").Required(),
    Keys::Member<&SpotLightComponent::Angle>("Angle").Required(),
    Keys::Member<&SpotLightComponent::AngleAttenuation>("AngleAttenuation").Required(),
    Keys::Member<&SpotLightComponent::CastsShadows>("CastsShadows").Required(),
    Keys::Member<&SpotLightComponent::SoftShadows>("SoftShadows").Required(),
    Keys::Member<&SpotLightComponent::Falloff>("Falloff").Required(),
    Keys::Member<&SpotLightComponent::Intensity>("Intensity").Required(),
    Keys::Member<&SpotLightComponent::Range>("Range").Required());
// Radiance, Intensity, CastsShadows, SoftShadows, Angle, Range, Falloff, AngleAttenuation.
const uint8_t s_SpotLightReadOrder[] = {0, 6, 3, 4, 1, 7, 5, 2};

// DynamicSky stands before TurbidityAzimuthInclination because the latter's condition tests
// light.DynamicSky, which must already hold the file's value when that row is reached.
const auto s_SkyLightKeys = std::make_tuple(
    // A file's 0 or a refused handle stays 0; only a sky made in code starts with a fresh handle.
    Keys::Member<&SkyLight::EnvironmentMap>("EnvironmentMap").Then([](SkyLight& light) {
        const AssetHandle handle = light.EnvironmentMap;
        light.EnvironmentMap = handle != 0 && AssetManager::IsAssetHandleValid(handle) ? handle : AssetHandle(0);
    }),
    Keys::Member<&SkyLight::Intensity>("Intensity").Required(),
    Keys::Member<&SkyLight::Lod>("Lod").Or(1.0f),
    Keys::Member<&SkyLight::DynamicSky>("DynamicSky"),
    Keys::Member<&SkyLight::TurbidityAzimuthInclination>("TurbidityAzimuthInclination")
        .Required()
        .OnlyIf([](const SkyLight& light) { return light.DynamicSky; }));

const auto s_SpriteKeys = std::make_tuple(
    Keys::Member<&Sprite::Color>("Color").Required(),
    Keys::Member<&Sprite::Texture>("Texture").Or(UUID(0)).Then([](Sprite& sprite) {
        // The handle is checked against the Texture type, whereas the sky light's environment map
        // is checked for validity without naming a type.
        sprite.Texture = AssetManager::GetValidatedHandle(AssetType::Texture, sprite.Texture);
    }),
    Keys::Member<&Sprite::TilingFactor>("TilingFactor").Required(),
    Keys::Member<&Sprite::UVStart>("UVStart"),
    Keys::Member<&Sprite::UVEnd>("UVEnd"),
    Keys::Member<&Sprite::ScreenSpace>("ScreenSpace"));

// The default font is a memory-only asset of the active manager, so a text using it is written with 0.
AssetHandle DefaultFontHandle()
{
    Ref<Font> font = Font::GetDefaultFont();
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    // The membership test keeps repeated calls from adding the same font again, as each text
    // without a usable font comes through here. With no active manager the font is not registered,
    // but its handle is still returned.
    if (manager && !manager->IsMemoryAsset(font->Handle))
        manager->AddMemoryOnlyAsset(font);
    return font->Handle;
}

const auto s_TextKeys = std::make_tuple(
    Keys::Member<&TextComponent::TextString>("TextString").Required().Then([](TextComponent& text) {
        // The hash has no key of its own in this table, so it is rebuilt from the string on each
        // read; otherwise it could disagree with the text just loaded.
        text.TextHash = HashSceneText(text.TextString);
    }),
    Keys::Member<&TextComponent::FontHandle>("FontHandle").Or(UUID(0)).Then([](TextComponent& text) {
        text.FontHandle = AssetManager::GetValidatedHandle(AssetType::Font, text.FontHandle);
        // Tested after validation, so a missing key, a stored 0 and a handle that validation turns
        // into 0 all end with the default font.
        if (text.FontHandle == 0)
            text.FontHandle = DefaultFontHandle();
    }),
    Keys::Member<&TextComponent::Color>("Color").Required(),
    Keys::Member<&TextComponent::LineSpacing>("LineSpacing").Required(),
    Keys::Member<&TextComponent::Kerning>("Kerning").Required(),
    Keys::Member<&TextComponent::MaxWidth>("MaxWidth").Required(),
    Keys::Member<&TextComponent::ScreenSpace>("ScreenSpace"),
    Keys::Member<&TextComponent::DropShadow>("DropShadow"),
    Keys::Member<&TextComponent::ShadowDistance>("ShadowDistance"),
    Keys::Member<&TextComponent::ShadowColor>("ShadowColor"));

// A block that is one map of its component's keys.
template <typename T, typename Table>
void WriteBlock(YAML::Emitter& out, Entity entity, const Table& table)
{
    // T appears in no parameter, so callers have to name it. The entity must already have the
    // component, which is why the rows in Install pair each writer with a HasBlock test for the
    // same type.
    out << YAML::BeginMap;
    Keys::Write(out, entity.GetComponent<T>(), table);
    out << YAML::EndMap;
}

template <typename T, typename Table>
void ReadBlock(YAML::Node block, Entity entity, const Table& table, std::span<const uint8_t> order = {})
{
    // The component is added first and then filled in place. The order argument lists table row
    // indices; blocks that leave it empty have no separate read order.
    Keys::Read(block, entity.AddComponent<T>(), table, order);
}

} // namespace

// The unnamed Scene parameter is not needed here, but the signature has to match the other writers
// so that Install can list them in the same kind of row.
void WriteCamera(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock<CameraComponent>(out, entity, s_CameraComponentKeys);
}

// Readers likewise share one signature; the second node is ignored by all the readers in these
// blocks, and the scene is used by the tile renderer alone.
void ReadCamera(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    ReadBlock<CameraComponent>(block, entity, s_CameraComponentKeys);
}

void WriteDirectionalLight(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock<DirectionalLightComponent>(out, entity, s_DirectionalLightKeys);
}

void ReadDirectionalLight(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    ReadBlock<DirectionalLightComponent>(block, entity, s_DirectionalLightKeys);
}

void WritePointLight(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock<PointLightComponent>(out, entity, s_PointLightKeys);
}

void ReadPointLight(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    // Only reading uses the order array; WritePointLight emits the rows as the table lists them,
    // so MinRadius is written before LightSize but read after it.
    ReadBlock<PointLightComponent>(block, entity, s_PointLightKeys, s_PointLightReadOrder);
}

void WriteSpotLight(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock<SpotLightComponent>(out, entity, s_SpotLightKeys);
}

void ReadSpotLight(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    // As with the point light, the file is written in table order and read in the order of the
    // index array.
    ReadBlock<SpotLightComponent>(block, entity, s_SpotLightKeys, s_SpotLightReadOrder);
}

void WriteSkyLight(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock<SkyLightComponent>(out, entity, s_SkyLightKeys);
}

void ReadSkyLight(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    ReadBlock<SkyLightComponent>(block, entity, s_SkyLightKeys);
}

void WriteSpriteRenderer(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock<SpriteRendererComponent>(out, entity, s_SpriteKeys);
}

void ReadSpriteRenderer(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    ReadBlock<SpriteRendererComponent>(block, entity, s_SpriteKeys);
}

void WriteTileRenderer(YAML::Emitter& out, Entity entity, Scene&)
{
    const TileRendererComponent& tiles = entity.GetComponent<TileRendererComponent>();
    out << YAML::BeginMap;
    Put(out, "StaticMesh", tiles.StaticMesh);
    Put(out, "Width", tiles.Width);
    Put(out, "Height", tiles.Height);
    Put(out, "MaterialCount", uint32_t(tiles.Materials.size()));
    out << YAML::Key << "Materials" << YAML::Value << YAML::BeginSeq;
    // Each slot gets an entry, even one whose table is null or empty; such an entry holds just its
    // MaterialIndex. The null test comes before GetMaterialCount because the reference may be
    // empty.
    for (size_t slot = 0; slot < tiles.Materials.size(); slot++) {
        out << YAML::BeginMap;
        Put(out, "MaterialIndex", uint64_t(slot));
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
    // The fallback turns a missing StaticMesh key into handle 0 instead of an exception, and
    // validation then runs on whichever handle results.
    tiles.StaticMesh = AssetManager::GetValidatedHandle(AssetType::StaticMesh, block["StaticMesh"].as<UUID>(UUID(0)));
    // Must run before the slot loop, which assigns into tiles.Materials and bounds each index by
    // its size.
    ReadTileSizes(block, tiles, entity, scene);
    YAML::Node slots = block["Materials"];
    if (!slots.IsDefined())
        return;
    for (YAML::Node slot : slots) {
        const uint32_t index = slot["MaterialIndex"].as<uint32_t>();
        // With two slots, indices 0 and 1 are accepted and 2 is logged and skipped, while the
        // remaining entries are still read.
        if (index >= tiles.Materials.size()) {
            TV_CORE_ERROR_TAG("SceneSerializer", "Entity {}: TileRendererComponent MaterialIndex {} is not below "
                              "MaterialCount {}; slot skipped", EntityID(entity), index, tiles.Materials.size());
            continue;
        }
        // A listed slot receives a new table even when its entry has no MaterialTable key. If two
        // entries share an index, the later one replaces the earlier table; slots that no entry
        // names stay as ReadTileSizes left them.
        Ref<MaterialTable> table = Ref<MaterialTable>::Create(1);
        tiles.Materials[index] = table;
        if (YAML::Node map = slot["MaterialTable"]; map.IsDefined())
            ReadMaterialMap(map, *table, entity, true);
    }
}

void WriteText(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock<TextComponent>(out, entity, s_TextKeys);
}

void ReadText(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    // The Then steps of s_TextKeys run as part of this read, so the hash and the font handle are
    // settled by the time it returns.
    ReadBlock<TextComponent>(block, entity, s_TextKeys);
}

} // namespace Tovin::ComponentKeys

namespace Tovin {

void RenderComponentKeys::Install()
{
    using namespace ComponentKeys;
    // In each row the HasBlock type, the writer and the reader must belong to the same component,
    // because the writer fetches that component without checking for it. The quoted name is part
    // of the file format, so renaming one would leave blocks in existing scenes unmatched.
    AddBlockRows({
        {120, "CameraComponent", HasBlock<CameraComponent>, WriteCamera, ReadCamera},
        {130, "DirectionalLightComponent", HasBlock<DirectionalLightComponent>, WriteDirectionalLight,
         ReadDirectionalLight},
        {140, "PointLightComponent", HasBlock<PointLightComponent>, WritePointLight, ReadPointLight},
        {150, "SpotLightComponent", HasBlock<SpotLightComponent>, WriteSpotLight, ReadSpotLight},
        {160, "SkyLightComponent", HasBlock<SkyLightComponent>, WriteSkyLight, ReadSkyLight},
        {170, "SpriteRendererComponent", HasBlock<SpriteRendererComponent>, WriteSpriteRenderer, ReadSpriteRenderer},
        {180, "TileRendererComponent", HasBlock<TileRendererComponent>, WriteTileRenderer, ReadTileRenderer},
        {190, "TextComponent", HasBlock<TextComponent>, WriteText, ReadText},
    });
}

} // namespace Tovin

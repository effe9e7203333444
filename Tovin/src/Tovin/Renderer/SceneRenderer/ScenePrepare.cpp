/*
 * Turns a scene and a camera into one frame of work for the scene renderer. Lights and sky are
 * written into the scene first, then meshes, tiles and debug shapes are submitted between the
 * renderer's BeginScene and EndScene. Sprites, text and queued debug commands follow in up to two
 * 2D scenes, one in the world and one on screen, whose ending is handed to the renderer as a
 * callback. WorldPass carries what that callback and the screen pass need to know from the world
 * pass. Assets that are not available are skipped for the frame, and the sky falls back to black.
 */
#include "Tovin/Renderer/SceneRenderer/ScenePrepare.h"

#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Renderer2D.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/SceneRenderer/SceneDebugDraw.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/TransformHierarchy.h"

namespace Tovin {

namespace {

// Must not exceed the length of LightEnvironment's DirectionalLights, which the gather below
// indexes up to this limit.
constexpr size_t MaxDirectionalLights = 4;

// The list is built on the first call, so shapes can be registered from another file's static
// initialiser without depending on initialisation order. It is shared by all scenes and has no
// lock.
std::vector<ScenePrepare::DebugShapes>& DebugShapeList()
{
    static std::vector<ScenePrepare::DebugShapes> s_Shapes;
    return s_Shapes;
}

// The cast turns both a null pointer and an asset of another type into a null Ref, so callers need
// a single check.
template <typename T>
Ref<T> AssetOfType(const Ref<Asset>& asset)
{
    return Ref<T>(dynamic_cast<T*>(asset.Raw()));
}

// The asset of a finished load; null while it loads or when it is not a T.
template <typename T>
Ref<T> GetReadyAsset(AssetHandle handle)
{
    AsyncAssetResult result = AssetManager::GetAssetAsync(handle);
    return result.IsReady ? AssetOfType<T>(result.Asset) : nullptr;
}

// The matrix is put together from a world translation, rotation and scale, so it carries no shear.
glm::mat4 WorldMatrix(Scene& scene, EntityHandle entity)
{
    return TransformHierarchy::ToMatrix(TransformHierarchy::GetWorldTRS(scene, Entity(entity, &scene)));
}

// Lights ------------------------------------------------------------------------------------------

// Directional lights keep their local direction: the parent chain is not applied.
void GatherDirectionalLights(Scene& scene, LightEnvironment& lights)
{
    size_t directional = 0;
    bool reportedExtraLights = false;
    scene.GetRegistry().Group<DirectionalLightComponent, TransformComponent>().Each(
        [&](EntityHandle, DirectionalLightComponent& light, TransformComponent& transform) {
            // The return leaves only this callback, so the walk goes on over the remaining lights.
            // With six lights the first four visited fill slots 0 to 3, the fifth logs the error
            // and the sixth is dropped silently. The flag is local, so the error comes back each
            // frame.
            if (directional == MaxDirectionalLights) {
                if (!reportedExtraLights)
                    TV_CORE_ERROR_TAG("Scene", "More than {} directional lights in scene!", MaxDirectionalLights);
                reportedExtraLights = true;
                return;
            }
            DirectionalLight& slot = lights.DirectionalLights[directional++];
            // The mat3 drops the translation, leaving rotation and scale to turn the diagonal (1,
            // 1, 1). An identity transform gives about (-0.577, -0.577, -0.577). Scale takes part
            // before the normalise, so an uneven one tilts the direction.
            slot.Direction = -glm::normalize(glm::mat3(transform.GetTransform()) * glm::vec3(1.0f));
            slot.Radiance = light.Radiance;
            slot.Intensity = light.Intensity;
            slot.ShadowAmount = light.ShadowAmount;
            slot.CastShadows = light.CastShadows;
        });
}

void GatherPointLights(Scene& scene, LightEnvironment& lights)
{
    auto pointLights = scene.GetRegistry().Group<PointLightComponent, TransformComponent>();
    // Sized to the hint so that the walk can write records by index, which needs a hint no smaller
    // than the number of lights visited. The second resize cuts the list to those that were
    // written, dropping leftovers from the last frame.
    lights.PointLights.resize(pointLights.SizeHint());
    size_t count = 0;
    pointLights.Each([&](EntityHandle entity, PointLightComponent& light, TransformComponent& transform) {
        PointLight& record = lights.PointLights[count++];
        // Position alone follows the parent chain; the radii are taken from the component as they
        // are, unaffected by the entity's scale.
        record.Position = TransformHierarchy::GetWorldTRS(scene, Entity(entity, &scene), transform).Translation;
        record.Intensity = light.Intensity;
        record.Radiance = light.Radiance;
        record.MinRadius = light.MinRadius;
        record.Radius = light.Radius;
        record.Falloff = light.Falloff;
        record.SourceSize = light.LightSize;
        record.CastsShadows = light.CastShadows;
    });
    lights.PointLights.resize(count);
}

void GatherSpotLights(Scene& scene, LightEnvironment& lights)
{
    auto spotLights = scene.GetRegistry().Group<SpotLightComponent, TransformComponent>();
    lights.SpotLights.resize(spotLights.SizeHint());
    size_t count = 0;
    spotLights.Each([&](EntityHandle entity, SpotLightComponent& light, TransformComponent& transform) {
        const TransformTRS world = TransformHierarchy::GetWorldTRS(scene, Entity(entity, &scene), transform);
        SpotLight& record = lights.SpotLights[count++];
        record.Position = world.Translation;
        record.Intensity = light.Intensity;
        // A spot light shines along its local +X axis, so an unrotated one points at (1, 0, 0).
        // Only the rotation is applied, which keeps scale from bending the direction, unlike for
        // directional lights.
        record.Direction = glm::normalize(world.Rotation * glm::vec3(1.0f, 0.0f, 0.0f));
        record.AngleAttenuation = light.AngleAttenuation;
        record.Radiance = light.Radiance;
        record.Range = light.Range;
        record.Angle = light.Angle;
        record.Falloff = light.Falloff;
        record.CastsShadows = light.CastsShadows;
    });
    lights.SpotLights.resize(count);
}

// Reset in place: the lists keep their room and records from the last frame, and the gathers overwrite
// every field they fill (the others keep their defaults), so nothing is cleared first.
void GatherLights(Scene& scene)
{
    LightEnvironment& lights = scene.GetLightEnvironment();
    // This list has a fixed length and no count, so unused slots must go back to defaults;
    // otherwise a light deleted since the last frame would stay in its slot. The other two lists
    // are trimmed to their count instead.
    lights.DirectionalLights.fill(DirectionalLight());
    GatherDirectionalLights(scene, lights);
    GatherPointLights(scene, lights);
    GatherSpotLights(scene, lights);
}

// Sky ---------------------------------------------------------------------------------------------

// The sky light visited last (the first in pool order) decides; without one, or while its map does not
// load, the sky is black.
void GatherSky(Scene& scene)
{
    Registry& registry = scene.GetRegistry();
    const EntityHandle sceneEntity = scene.GetSceneEntity().GetHandle();
    // The result lives in a component on the scene's own entity, added the first time and updated
    // in place afterwards.
    SceneSkyComponent* sky = registry.TryGet<SceneSkyComponent>(sceneEntity);
    if (!sky)
        sky = &registry.Emplace<SceneSkyComponent>(sceneEntity);

    bool skyLight = false;
    registry.Group<SkyLightComponent, TransformComponent>().Each(
        [&](EntityHandle, SkyLightComponent& light, TransformComponent&) {
            skyLight = true;
            // The new sky's handle is stored in the component, so later frames find it valid and
            // do not build the sky again. A valid handle takes precedence over the DynamicSky
            // flag.
            if (!AssetManager::IsAssetHandleValid(light.EnvironmentMap) && light.DynamicSky) {
                const glm::vec3& turbidity = light.TurbidityAzimuthInclination;
                Ref<TextureCube> cube = Renderer::CreatePreethamSky(turbidity.x, turbidity.y, turbidity.z);
                light.EnvironmentMap = AssetManager::AddMemoryOnlyAsset(Ref<Environment>::Create(cube, cube));
            }
            // Each sky light overwrites the one before, even with a null environment, so a map
            // still loading on the last light visited gives black although an earlier light's map
            // was ready.
            sky->Environment = AssetOfType<Environment>(AssetManager::GetAssetAsync(light.EnvironmentMap).Asset);
            sky->Intensity = light.Intensity;
            sky->SkyboxLod = light.Lod;
        });
    // The flag is needed beside the null check: once the last sky light is gone, the component
    // still holds the environment of an earlier frame.
    if (!skyLight || !sky->Environment) {
        Ref<TextureCube> black = Renderer::GetBlackCubeTexture();
        sky->Environment = Ref<Environment>::Create(black, black);
        sky->Intensity = 0.0f;
        sky->SkyboxLod = 1.0f;
    }
}

// Meshes ------------------------------------------------------------------------------------------

void GatherStaticMeshes(Scene& scene, SceneRenderer& renderer)
{
    // The storage is null when the registry has no pool for this component, and then there is
    // nothing to submit.
    Pool<StaticMeshComponent>* staticMeshes = scene.GetRegistry().FindStorage<StaticMeshComponent>();
    if (!staticMeshes)
        return;
    // Many components share a mesh: each handle is looked up once per frame.
    struct LoadedMesh {
        Ref<StaticMesh> Mesh;
        Ref<MeshSource> Source;
    };
    std::unordered_map<AssetHandle, LoadedMesh> loaded;
    for (size_t i = staticMeshes->Size(); i > 0; i--) {
        const StaticMeshComponent& component = staticMeshes->RecordAt(i - 1);
        if (!component.Visible)
            continue;
        auto [entry, inserted] = loaded.try_emplace(component.AssetID);
        // Failed lookups stay in the map as null too, so a missing mesh shared by a hundred
        // components is asked for once a frame and not a hundred times. The source is looked up
        // only when its mesh was found.
        if (inserted) {
            entry->second.Mesh = AssetManager::GetAsset<StaticMesh>(component.AssetID);
            if (entry->second.Mesh)
                entry->second.Source = AssetManager::GetAsset<MeshSource>(entry->second.Mesh->GetMeshSource());
        }
        const LoadedMesh& mesh = entry->second;
        if (!mesh.Mesh || !mesh.Source)
            continue;
        renderer.SubmitStaticMesh(mesh.Mesh, mesh.Source, component.MaterialTable,
                                  WorldMatrix(scene, staticMeshes->At(i - 1)), nullptr, false);
    }
}

// A list shorter than the grid (the default holds one entry) gives the first table.
Ref<MaterialTable> TileMaterial(const TileRendererComponent& grid, uint32_t row, uint32_t column)
{
    // The ids are stored row by row: in a grid 4 wide, row 2, column 1 reads index 9. The cast
    // comes before the product, so a large grid does not wrap at 32 bits.
    const size_t index = size_t(row) * grid.Width + column;
    const size_t id = index < grid.MaterialIDs.size() ? grid.MaterialIDs[index] : 0;
    // An id past the tables falls back to the first table as well, and a grid without any tables
    // submits null.
    if (id < grid.Materials.size())
        return grid.Materials[id];
    return grid.Materials.empty() ? nullptr : grid.Materials[0];
}

void GatherTiles(Scene& scene, SceneRenderer& renderer)
{
    Pool<TileRendererComponent>* tiles = scene.GetRegistry().FindStorage<TileRendererComponent>();
    if (!tiles)
        return;
    for (size_t i = tiles->Size(); i > 0; i--) {
        const TileRendererComponent& grid = tiles->RecordAt(i - 1);
        // Tiles do not wait for a load: the grid stays out of the frame until the mesh is ready,
        // and only then is its source asked for, so it may appear some frames later.
        Ref<StaticMesh> staticMesh = GetReadyAsset<StaticMesh>(grid.StaticMesh);
        if (!staticMesh)
            continue;
        Ref<MeshSource> meshSource = GetReadyAsset<MeshSource>(staticMesh->GetMeshSource());
        if (!meshSource)
            continue;
        const glm::mat4 world = WorldMatrix(scene, tiles->At(i - 1));
        for (uint32_t r = 0; r < grid.Height; r++) {
            for (uint32_t c = 0; c < grid.Width; c++) {
                glm::mat4 tile = world;
                // Only the translation column changes, so the tiles share the grid's rotation and
                // scale. Columns step along local X and rows along local Z, one unit apart before
                // scaling: in an unrotated grid at the origin with scale 2, column 3 of row 1
                // lands at (6, 0, 2).
                tile[3] = world * glm::vec4(float(c), 0.0f, float(r), 1.0f);
                renderer.SubmitStaticMesh(staticMesh, meshSource, TileMaterial(grid, r, c), tile, nullptr, false);
            }
        }
    }
}

void GatherSkinnedMeshes(Scene& scene, SceneRenderer& renderer)
{
    Pool<SubmeshComponent>* submeshes = scene.GetRegistry().FindStorage<SubmeshComponent>();
    if (!submeshes)
        return;
    for (size_t i = submeshes->Size(); i > 0; i--) {
        // Taken as a copy, so it does not depend on the pool's storage staying in place during the
        // asset and scene calls below.
        const SubmeshComponent component = submeshes->RecordAt(i - 1);
        if (!component.Visible)
            continue;
        Ref<Mesh> mesh = AssetManager::GetAsset<Mesh>(component.AssetID);
        if (!mesh)
            continue;
        Ref<MeshSource> meshSource = AssetManager::GetAsset<MeshSource>(mesh->GetMeshSource());
        if (!meshSource)
            continue;
        // The bone transforms are in model space and the world matrix is passed separately, so the
        // entity's placement must not be worked into the bones.
        renderer.SubmitMesh(mesh, meshSource, component.SubmeshIndex, component.MaterialTable,
                            WorldMatrix(scene, submeshes->At(i - 1)),
                            scene.GetModelSpaceBoneTransforms(component.BoneEntityIds, meshSource), nullptr, false);
    }
}

// Debug shapes and MuJoCo visuals -----------------------------------------------------------------

void GatherDebugShapes(Scene& scene, const Ref<SceneRenderer>& renderer)
{
    SceneDebugDraw::DrawSelectedSkeletons(scene, renderer);
    // Runs the registered functions in the order they were added, inside the renderer's open
    // scene.
    for (ScenePrepare::DebugShapes shapes : DebugShapeList())
        shapes(scene, renderer);
}

// The call must stay even when no colliders are shown, since it also advances the scene's deferred
// asset releases.
void GatherMujocoVisuals(Scene& scene, const Ref<SceneRenderer>& renderer) { scene.DrawMujocoColliders(renderer, true); }

// Sprites and text --------------------------------------------------------------------------------

void DrawSprite(Scene& scene, Renderer2D& renderer2D, EntityHandle entity, const SpriteRendererComponent& sprite)
{
    const glm::mat4 transform = WorldMatrix(scene, entity);
    // A handle of 0 means a plain coloured quad. A nonzero handle that is invalid or gives no
    // texture draws nothing, so a lost texture does not turn into a solid block.
    if (sprite.Texture == 0) {
        renderer2D.DrawQuad(transform, sprite.Color);
        return;
    }
    if (!AssetManager::IsAssetHandleValid(sprite.Texture))
        return;
    if (Ref<Texture2D> texture = AssetManager::GetAsset<Texture2D>(sprite.Texture))
        renderer2D.DrawTexturedQuad(transform, texture, sprite.TilingFactor, sprite.Color, sprite.UVStart, sprite.UVEnd);
}

// What the world pass left to the screen pass, and the line width from before the debug commands.
struct WorldPass {
    // The two flags decide both whether the screen scene is begun and whether it is ended, which
    // keeps those calls paired.
    bool ScreenSpaceSprites = false;
    bool ScreenSpaceTexts = false;
    float LineWidth = 0.0f;
};

// World-space sprites and text, then the debug renderer's commands and the 2D collider outlines; the
// scene is ended by End2DScenes.
WorldPass DrawWorldPass(Scene& scene, const Ref<SceneRenderer>& renderer, const glm::mat4& viewProjection,
                        const glm::mat4& view)
{
    Registry& registry = scene.GetRegistry();
    const Ref<Renderer2D>& worldRenderer = renderer->GetRenderer2D();
    worldRenderer->ResetStats();
    worldRenderer->BeginScene(viewProjection, view, true);
    worldRenderer->SetTargetFramebuffer(renderer->GetExternalCompositeFramebuffer());

    WorldPass pass;
    // One walk serves both passes: world sprites are drawn at once, and screen-space ones only
    // raise the flag that makes DrawScreenPass walk the group again.
    registry.Group<SpriteRendererComponent, TransformComponent>().Each(
        [&](EntityHandle entity, SpriteRendererComponent& sprite, TransformComponent&) {
            if (sprite.ScreenSpace)
                pass.ScreenSpaceSprites = true;
            else
                DrawSprite(scene, *worldRenderer, entity, sprite);
        });
    registry.Group<TextComponent, TransformComponent>().Each([&](EntityHandle entity, TextComponent& text,
                                                                 TransformComponent&) {
        if (text.ScreenSpace) {
            pass.ScreenSpaceTexts = true;
            return;
        }
        worldRenderer->DrawString(text.TextString, Font::ResolveTextComponentFont(text), WorldMatrix(scene, entity),
                                  text.MaxWidth, text.Color, text.LineSpacing, text.Kerning);
    });

    // Read before the queue runs, because a debug command may change the width and End2DScenes has
    // to put this value back.
    pass.LineWidth = worldRenderer->GetLineWidth();
    DebugRenderer& debugRenderer = renderer->GetDebugRenderer();
    for (const auto& command : debugRenderer.GetRenderQueue())
        command(worldRenderer);
    // The commands have run and must not be replayed next frame.
    debugRenderer.ClearRenderQueue();
    SceneDebugDraw::DrawPhysics2DColliders(scene, renderer, worldRenderer);
    return pass;
}

// The shadow is offset on screen and drawn unrotated.
void DrawScreenText(Scene& scene, Renderer2D& renderer2D, EntityHandle entity, const TextComponent& text)
{
    const TransformTRS world = TransformHierarchy::GetWorldTRS(scene, Entity(entity, &scene));
    const Ref<Font> font = Font::ResolveTextComponentFont(text);
    if (text.DropShadow) {
        // The shadow moves by the same distance along +X and -Y: text at (10, 20, 0) with a
        // distance of 2 has its shadow at (12, 18, 0.01). It is submitted before the text itself.
        const glm::vec3 shadowPosition = world.Translation + glm::vec3(text.ShadowDistance, -text.ShadowDistance, 0.01f);
        const glm::mat4 shadow = glm::scale(glm::translate(glm::mat4(1.0f), shadowPosition), world.Scale);
        renderer2D.DrawString(text.TextString, font, shadow, text.MaxWidth, text.ShadowColor, text.LineSpacing,
                              text.Kerning);
    }
    renderer2D.DrawString(text.TextString, font, TransformHierarchy::ToMatrix(world), text.MaxWidth, text.Color,
                          text.LineSpacing, text.Kerning);
}

// Begun only when there are screen-space items; ended by End2DScenes.
void DrawScreenPass(Scene& scene, const Ref<SceneRenderer>& renderer, const WorldPass& pass)
{
    if (!pass.ScreenSpaceTexts && !pass.ScreenSpaceSprites)
        return;
    Registry& registry = scene.GetRegistry();
    const Ref<Renderer2D>& screenRenderer = renderer->GetScreenSpaceRenderer2D();
    screenRenderer->ResetStats();
    // With an identity view, an item's world transform is read directly in the coordinates of the
    // screen projection.
    screenRenderer->BeginScene(renderer->GetScreenSpaceProjectionMatrix(), glm::mat4(1.0f), true);
    screenRenderer->SetTargetFramebuffer(renderer->GetExternalCompositeFramebuffer());
    // Texts are submitted before sprites here, the reverse of the world pass.
    if (pass.ScreenSpaceTexts) {
        registry.Group<TextComponent, TransformComponent>().Each(
            [&](EntityHandle entity, TextComponent& text, TransformComponent&) {
                if (text.ScreenSpace)
                    DrawScreenText(scene, *screenRenderer, entity, text);
            });
    }
    if (pass.ScreenSpaceSprites) {
        registry.Group<SpriteRendererComponent, TransformComponent>().Each(
            [&](EntityHandle entity, SpriteRendererComponent& sprite, TransformComponent&) {
                if (sprite.ScreenSpace)
                    DrawSprite(scene, *screenRenderer, entity, sprite);
            });
    }
}

// Records the two 2D scenes onto the composite. Line-width changes made by the debug commands apply to
// the world scene's lines and do not outlive the frame.
void End2DScenes(Renderer2D& worldRenderer, Renderer2D& screenRenderer, const WorldPass& pass)
{
    // The widths are restored only after the scenes have ended, as resetting them earlier would
    // take the debug commands' width from the world scene's lines. The world scene ends first, so
    // the screen scene is recorded after it.
    worldRenderer.EndScene();
    if (pass.ScreenSpaceTexts || pass.ScreenSpaceSprites) {
        screenRenderer.EndScene();
        screenRenderer.SetLineWidth(pass.LineWidth);
    }
    worldRenderer.SetLineWidth(pass.LineWidth);
}

SceneRendererCamera MakeRendererCamera(const SceneCamera& camera, const glm::mat4& view)
{
    SceneRendererCamera rendererCamera;
    rendererCamera.Camera = camera;
    rendererCamera.ViewMatrix = view;
    rendererCamera.Near = camera.GetPerspectiveNearClip();
    rendererCamera.Far = camera.GetPerspectiveFarClip();
    // The factor is pi / 180, turning degrees into radians: 60 becomes about 1.047.
    rendererCamera.FOV = camera.GetPerspectiveVerticalFOV() * 0.017453292f;
    return rendererCamera;
}

} // namespace

void ScenePrepare::Prepare(Scene& scene, const Ref<SceneRenderer>& renderer, Entity cameraEntity, uint32_t left,
                           uint32_t top, uint32_t right, uint32_t bottom)
{
    const glm::mat4 view = glm::inverse(scene.GetWorldSpaceTransformMatrix(cameraEntity));
    SceneCamera& camera = cameraEntity.GetComponent<CameraComponent>().Camera;
    // The camera is a reference into the component, so the viewport stays set there. It has to be
    // set before the camera is copied for BeginScene and before its projection is read for the
    // world pass.
    camera.SetViewport(left, top, right, bottom);

    // Lights and sky are written into the scene before the renderer is given it, so BeginScene
    // starts with this frame's values.
    GatherLights(scene);
    GatherSky(scene);
    renderer->SetScene(Ref<Scene>(&scene));
    renderer->BeginScene(MakeRendererCamera(camera, view));
    GatherStaticMeshes(scene, *renderer);
    GatherTiles(scene, *renderer);
    GatherSkinnedMeshes(scene, *renderer);
    GatherDebugShapes(scene, renderer);
    GatherMujocoVisuals(scene, renderer);
    renderer->EndScene();

    // Without a final image there is nothing for the 2D scenes to be drawn over, so neither is
    // begun and no callback is handed over.
    if (!renderer->GetFinalPassImage())
        return;
    const WorldPass pass = DrawWorldPass(scene, renderer, camera.GetProjectionMatrix() * view, view);
    DrawScreenPass(scene, renderer, pass);
    // An immediate renderer records these after its owner's flush, so that they land on its composite.
    renderer->Record2DPasses([world = renderer->GetRenderer2D(), screen = renderer->GetScreenSpaceRenderer2D(), pass] {
        // The callback may run after Prepare has returned, so it holds its own references to both
        // renderers and a copy of the pass record, and captures neither the scene nor the camera.
        End2DScenes(*world, *screen, pass);
    });
}

// Nothing checks for duplicates: a function added twice runs twice a frame.
void ScenePrepare::AddDebugShapes(DebugShapes shapes) { DebugShapeList().push_back(shapes); }

Ref<MeshSource> ScenePrepare::LoadSubmeshSource(const SubmeshComponent& submesh)
{
    // Null comes back when either the mesh or its source is missing; SceneDebugDraw relies on this
    // to pass over such submeshes.
    Ref<Mesh> mesh = AssetManager::GetAsset<Mesh>(submesh.AssetID);
    return mesh ? AssetManager::GetAsset<MeshSource>(mesh->GetMeshSource()) : nullptr;
}

void Scene::DrawMujocoColliders(const Ref<SceneRenderer>& renderer, bool)
{
    // Comes before the option check, so the releases advance whether or not colliders are shown.
    AdvanceDeferredAssetReleases();
    if (!renderer->GetOptions().ShowMujocoColliders)
        return;
    // The MuJoCo debug geometry is drawn from the models' meshes, which are not built yet.
}

void Scene::OnRenderRuntime(const Ref<SceneRenderer>& renderer)
{
    Entity camera = GetMainCameraEntity();
    // Without a camera the frame submits nothing, and lights and sky are not gathered either; the
    // warning repeats on each such call.
    if (!camera.IsValid()) {
        TV_CORE_WARN_TAG("Scene", "Scene {} has no active camera", m_Name);
        return;
    }
    ScenePrepare::Prepare(*this, renderer, camera, m_ViewportLeft, m_ViewportTop, m_ViewportRight, m_ViewportBottom);
}

} // namespace Tovin

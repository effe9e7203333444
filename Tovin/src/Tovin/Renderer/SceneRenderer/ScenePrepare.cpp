#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Editor/SelectionManager.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Renderer2D.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/TransformHierarchy.h"

namespace Tovin {

namespace {

constexpr size_t MaxDirectionalLights = 4;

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

// The Jolt unit meshes (box of edge 1, sphere of radius 0.5, capsule of radius 0.5 and height 1); a host
// that shows Jolt colliders sets them. While they are 0 only mesh colliders are drawn.
AssetHandle s_JoltBoxMesh = 0;
AssetHandle s_JoltSphereMesh = 0;
AssetHandle s_JoltCapsuleMesh = 0;

struct DebugMeshAssets {
    Ref<StaticMesh> Mesh;
    Ref<MeshSource> Source;
    explicit operator bool() const { return Mesh && Source; }
};

DebugMeshAssets LoadDebugMesh(AssetHandle handle)
{
    DebugMeshAssets assets;
    if (handle == 0)
        return assets;
    assets.Mesh = AssetManager::GetAsset<StaticMesh>(handle);
    if (assets.Mesh)
        assets.Source = AssetManager::GetAsset<MeshSource>(assets.Mesh->GetMeshSource());
    return assets;
}

glm::mat4 ColliderMatrix(Scene& scene, Entity entity, const glm::vec3& offset, const glm::vec3& scale)
{
    const glm::mat4 world = TransformHierarchy::ToMatrix(TransformHierarchy::GetWorldTRS(scene, entity));
    return glm::scale(glm::translate(world, offset), scale);
}

glm::vec3 ColliderScale(const BoxColliderComponent& box) { return 2.0f * box.HalfSize; }
glm::vec3 ColliderScale(const SphereColliderComponent& sphere) { return glm::vec3(2.0f * sphere.Radius); }
glm::vec3 ColliderScale(const CapsuleColliderComponent& capsule)
{
    return {2.0f * capsule.Radius, 2.0f * capsule.HalfHeight, 2.0f * capsule.Radius};
}

template <typename Collider>
void DrawPrimitiveCollider(Scene& scene, SceneRenderer& renderer, const DebugMeshAssets& mesh, Entity entity,
                           const Collider& collider)
{
    renderer.SubmitPhysicsStaticDebugMesh(mesh.Mesh, mesh.Source,
                                          ColliderMatrix(scene, entity, collider.Offset, ColliderScale(collider)), true);
}

template <typename Collider>
void DrawPrimitiveColliderPool(Scene& scene, SceneRenderer& renderer, AssetHandle unitMesh)
{
    Pool<Collider>* pool = scene.GetRegistry().FindStorage<Collider>();
    if (!pool || pool->Size() == 0)
        return;
    const DebugMeshAssets mesh = LoadDebugMesh(unitMesh);
    if (!mesh)
        return;
    for (size_t i = pool->Size(); i > 0; i--)
        DrawPrimitiveCollider(scene, renderer, mesh, Entity(pool->At(i - 1), &scene), pool->RecordAt(i - 1));
}

// The cooked collider's debug meshes at the entity's world matrix (no offset, no scale).
void DrawMeshCollider(Scene& scene, SceneRenderer& renderer, Entity entity, const MeshColliderComponent& component)
{
    Ref<MeshColliderAsset> collider = AssetManager::GetAsset<MeshColliderAsset>(component.ColliderHandle);
    if (!collider)
        return;
    const bool flag = collider->CollisionComplexity != 1;
    const glm::mat4 world = TransformHierarchy::ToMatrix(TransformHierarchy::GetWorldTRS(scene, entity));
    const MeshColliderCache& cache = PhysicsSystem::GetMeshCache();
    if (Ref<Mesh> mesh = cache.GetDebugMesh(collider))
        if (Ref<MeshSource> source = AssetManager::GetAsset<MeshSource>(mesh->GetMeshSource()))
            renderer.SubmitPhysicsDebugMesh(mesh, source, component.SubmeshIndex, world, flag);
    if (Ref<StaticMesh> mesh = cache.GetDebugStaticMesh(collider))
        if (Ref<MeshSource> source = AssetManager::GetAsset<MeshSource>(mesh->GetMeshSource()))
            renderer.SubmitPhysicsStaticDebugMesh(mesh, source, world, flag);
}

template <typename Collider>
void DrawSelectedPrimitiveCollider(Scene& scene, SceneRenderer& renderer, AssetHandle unitMesh, Entity entity)
{
    const Collider* collider = entity.TryGetComponent<Collider>();
    if (!collider)
        return;
    if (const DebugMeshAssets mesh = LoadDebugMesh(unitMesh))
        DrawPrimitiveCollider(scene, renderer, mesh, entity, *collider);
}

} // namespace

void Scene::DrawPhysicsColliders(const Ref<SceneRenderer>& renderer)
{
    const SceneRenderer::Options& options = renderer->GetOptions();
    if (!options.ShowPhysicsColliders)
        return;
    if (options.PhysicsCollidersView != 0) {
        DrawPrimitiveColliderPool<BoxColliderComponent>(*this, *renderer, s_JoltBoxMesh);
        DrawPrimitiveColliderPool<SphereColliderComponent>(*this, *renderer, s_JoltSphereMesh);
        DrawPrimitiveColliderPool<CapsuleColliderComponent>(*this, *renderer, s_JoltCapsuleMesh);
        if (Pool<MeshColliderComponent>* meshColliders = m_Registry.FindStorage<MeshColliderComponent>())
            for (size_t i = meshColliders->Size(); i > 0; i--)
                DrawMeshCollider(*this, *renderer, Entity(meshColliders->At(i - 1), this), meshColliders->RecordAt(i - 1));
        return;
    }
    // A selected UUID that no longer names an entity of this scene is passed over.
    for (UUID id : SelectionManager::GetSelections(m_SceneID)) {
        Entity entity = TryGetEntityWithUUID(id);
        if (!entity.IsValid())
            continue;
        DrawSelectedPrimitiveCollider<BoxColliderComponent>(*this, *renderer, s_JoltBoxMesh, entity);
        DrawSelectedPrimitiveCollider<SphereColliderComponent>(*this, *renderer, s_JoltSphereMesh, entity);
        DrawSelectedPrimitiveCollider<CapsuleColliderComponent>(*this, *renderer, s_JoltCapsuleMesh, entity);
        if (const MeshColliderComponent* meshCollider = entity.TryGetComponent<MeshColliderComponent>())
            DrawMeshCollider(*this, *renderer, entity, *meshCollider);
    }
}

void Scene::DrawMujocoColliders(const Ref<SceneRenderer>& renderer, bool runtimeMode)
{
    AdvanceDeferredAssetReleases();
    if (!renderer->GetOptions().ShowMujocoColliders)
        return;
    // The MuJoCo debug geometry is drawn from the models' meshes, which are not built yet.
}

void Scene::OnRenderRuntime(const Ref<SceneRenderer>& renderer)
{
    Entity camera = GetMainCameraEntity();
    if (!camera.IsValid()) {
        TV_CORE_WARN_TAG("Scene", "Scene {} has no active camera", m_Name);
        return;
    }
    RenderScene(renderer, camera, m_ViewportLeft, m_ViewportTop, m_ViewportRight, m_ViewportBottom);
}

void Scene::RenderScene(const Ref<SceneRenderer>& renderer, Entity cameraEntity, uint32_t left, uint32_t top,
                        uint32_t right, uint32_t bottom)
{
    const glm::mat4 view = glm::inverse(GetWorldSpaceTransformMatrix(cameraEntity));
    SceneCamera& camera = cameraEntity.GetComponent<CameraComponent>().Camera;
    camera.SetViewport(left, top, right, bottom);

    // Reset in place: the lists keep their room and records from the last frame, and the gathers below
    // overwrite every field they fill (the others keep their defaults), so nothing is cleared first.
    m_LightEnvironment.DirectionalLights.fill(DirectionalLight());

    // Directional lights keep their local direction: the parent chain is not applied.
    size_t directional = 0;
    bool reportedExtraLights = false;
    m_Registry.Group<DirectionalLightComponent, TransformComponent>().Each(
        [&](EntityHandle, DirectionalLightComponent& light, TransformComponent& transform) {
            if (directional == MaxDirectionalLights) {
                if (!reportedExtraLights)
                    TV_CORE_ERROR_TAG("Scene", "More than {} directional lights in scene!", MaxDirectionalLights);
                reportedExtraLights = true;
                return;
            }
            DirectionalLight& slot = m_LightEnvironment.DirectionalLights[directional++];
            slot.Direction = -glm::normalize(glm::mat3(transform.GetTransform()) * glm::vec3(1.0f));
            slot.Radiance = light.Radiance;
            slot.Intensity = light.Intensity;
            slot.ShadowAmount = light.ShadowAmount;
            slot.CastShadows = light.CastShadows;
        });

    {
        auto pointLights = m_Registry.Group<PointLightComponent, TransformComponent>();
        m_LightEnvironment.PointLights.resize(pointLights.SizeHint());
        size_t count = 0;
        pointLights.Each([&](EntityHandle entity, PointLightComponent& light, TransformComponent& transform) {
            PointLight& record = m_LightEnvironment.PointLights[count++];
            record.Position = TransformHierarchy::GetWorldTRS(*this, Entity(entity, this), transform).Translation;
            record.Intensity = light.Intensity;
            record.Radiance = light.Radiance;
            record.MinRadius = light.MinRadius;
            record.Radius = light.Radius;
            record.Falloff = light.Falloff;
            record.SourceSize = light.LightSize;
            record.CastsShadows = light.CastShadows;
        });
        m_LightEnvironment.PointLights.resize(count);
    }
    {
        auto spotLights = m_Registry.Group<SpotLightComponent, TransformComponent>();
        m_LightEnvironment.SpotLights.resize(spotLights.SizeHint());
        size_t count = 0;
        spotLights.Each([&](EntityHandle entity, SpotLightComponent& light, TransformComponent& transform) {
            const TransformTRS world = TransformHierarchy::GetWorldTRS(*this, Entity(entity, this), transform);
            SpotLight& record = m_LightEnvironment.SpotLights[count++];
            record.Position = world.Translation;
            record.Intensity = light.Intensity;
            record.Direction = glm::normalize(world.Rotation * glm::vec3(1.0f, 0.0f, 0.0f));
            record.AngleAttenuation = light.AngleAttenuation;
            record.Radiance = light.Radiance;
            record.Range = light.Range;
            record.Angle = light.Angle;
            record.Falloff = light.Falloff;
            record.SoftShadows = light.SoftShadows ? 1u : 0u;
            record.CastsShadows = light.CastsShadows;
        });
        m_LightEnvironment.SpotLights.resize(count);
    }

    // The sky light visited last (the first in pool order) decides.
    bool skyLight = false;
    m_Registry.Group<SkyLightComponent, TransformComponent>().Each(
        [&](EntityHandle, SkyLightComponent& light, TransformComponent&) {
            skyLight = true;
            if (!AssetManager::IsAssetHandleValid(light.EnvironmentMap) && light.DynamicSky) {
                const glm::vec3& sky = light.TurbidityAzimuthInclination;
                Ref<TextureCube> cube = Renderer::CreatePreethamSky(sky.x, sky.y, sky.z);
                light.EnvironmentMap = AssetManager::AddMemoryOnlyAsset(Ref<Environment>::Create(cube, cube));
            }
            m_Environment = AssetOfType<Environment>(AssetManager::GetAssetAsync(light.EnvironmentMap).Asset);
            m_EnvironmentIntensity = light.Intensity;
            m_SkyboxLod = light.Lod;
        });
    if (!skyLight || !m_Environment) {
        Ref<TextureCube> black = Renderer::GetBlackCubeTexture();
        m_Environment = Ref<Environment>::Create(black, black);
        m_EnvironmentIntensity = 0.0f;
        m_SkyboxLod = 1.0f;
    }

    renderer->SetScene(Ref<Scene>(this));

    SceneRendererCamera rendererCamera;
    rendererCamera.Camera = camera;
    rendererCamera.ViewMatrix = view;
    rendererCamera.Near = camera.GetPerspectiveNearClip();
    rendererCamera.Far = camera.GetPerspectiveFarClip();
    rendererCamera.FOV = camera.GetPerspectiveVerticalFOV() * 0.017453292f;
    renderer->BeginScene(rendererCamera);

    if (Pool<StaticMeshComponent>* staticMeshes = m_Registry.FindStorage<StaticMeshComponent>()) {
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
            if (inserted) {
                entry->second.Mesh = AssetManager::GetAsset<StaticMesh>(component.AssetID);
                if (entry->second.Mesh)
                    entry->second.Source = AssetManager::GetAsset<MeshSource>(entry->second.Mesh->GetMeshSource());
            }
            const LoadedMesh& mesh = entry->second;
            if (!mesh.Mesh || !mesh.Source)
                continue;
            const Entity entity(staticMeshes->At(i - 1), this);
            const glm::mat4 transform = TransformHierarchy::ToMatrix(TransformHierarchy::GetWorldTRS(*this, entity));
            renderer->SubmitStaticMesh(mesh.Mesh, mesh.Source, component.MaterialTable, transform, nullptr, false);
        }
    }

    if (Pool<TileRendererComponent>* tiles = m_Registry.FindStorage<TileRendererComponent>()) {
        for (size_t i = tiles->Size(); i > 0; i--) {
            const TileRendererComponent& grid = tiles->RecordAt(i - 1);
            Ref<StaticMesh> staticMesh = GetReadyAsset<StaticMesh>(grid.StaticMesh);
            if (!staticMesh)
                continue;
            Ref<MeshSource> meshSource = GetReadyAsset<MeshSource>(staticMesh->GetMeshSource());
            if (!meshSource)
                continue;
            const glm::mat4 world =
                TransformHierarchy::ToMatrix(TransformHierarchy::GetWorldTRS(*this, Entity(tiles->At(i - 1), this)));
            for (uint32_t r = 0; r < grid.Height; r++) {
                for (uint32_t c = 0; c < grid.Width; c++) {
                    glm::mat4 tile = world;
                    tile[3] = world * glm::vec4(float(c), 0.0f, float(r), 1.0f);
                    // A list shorter than the grid (the default holds one entry) gives the first table.
                    const size_t index = size_t(r) * grid.Width + c;
                    const size_t id = index < grid.MaterialIDs.size() ? grid.MaterialIDs[index] : 0;
                    Ref<MaterialTable> table;
                    if (id < grid.Materials.size())
                        table = grid.Materials[id];
                    else if (!grid.Materials.empty())
                        table = grid.Materials[0];
                    renderer->SubmitStaticMesh(staticMesh, meshSource, table, tile, nullptr, false);
                }
            }
        }
    }

    if (Pool<SubmeshComponent>* submeshes = m_Registry.FindStorage<SubmeshComponent>()) {
        for (size_t i = submeshes->Size(); i > 0; i--) {
            const SubmeshComponent component = submeshes->RecordAt(i - 1);
            if (!component.Visible)
                continue;
            Ref<Mesh> mesh = AssetManager::GetAsset<Mesh>(component.AssetID);
            if (!mesh)
                continue;
            Ref<MeshSource> meshSource = AssetManager::GetAsset<MeshSource>(mesh->GetMeshSource());
            if (!meshSource)
                continue;
            const Entity entity(submeshes->At(i - 1), this);
            const glm::mat4 transform = TransformHierarchy::ToMatrix(TransformHierarchy::GetWorldTRS(*this, entity));
            renderer->SubmitMesh(mesh, meshSource, component.SubmeshIndex, component.MaterialTable, transform,
                                 GetModelSpaceBoneTransforms(component.BoneEntityIds, meshSource), nullptr, false);
        }
    }

    DrawSelectedSkeletons(renderer);
    DrawPhysicsColliders(renderer);
    DrawMujocoColliders(renderer, true);

    renderer->EndScene();

    if (!renderer->GetFinalPassImage())
        return;

    const Ref<Renderer2D>& worldRenderer = renderer->GetRenderer2D();
    const Ref<Renderer2D>& screenRenderer = renderer->GetScreenSpaceRenderer2D();
    const Ref<Framebuffer>& target = renderer->GetExternalCompositeFramebuffer();
    worldRenderer->ResetStats();
    worldRenderer->BeginScene(camera.GetProjectionMatrix() * view, view, true);
    worldRenderer->SetTargetFramebuffer(target);

    auto drawSprite = [&](const Ref<Renderer2D>& renderer2D, EntityHandle entity, const SpriteRendererComponent& sprite) {
        const glm::mat4 transform = TransformHierarchy::ToMatrix(TransformHierarchy::GetWorldTRS(*this, Entity(entity, this)));
        if (sprite.Texture == 0) {
            renderer2D->DrawQuad(transform, sprite.Color);
            return;
        }
        if (!AssetManager::IsAssetHandleValid(sprite.Texture))
            return;
        if (Ref<Texture2D> texture = AssetManager::GetAsset<Texture2D>(sprite.Texture))
            renderer2D->DrawTexturedQuad(transform, texture, sprite.TilingFactor, sprite.Color, sprite.UVStart, sprite.UVEnd);
    };

    bool screenSpaceSprites = false;
    auto sprites = m_Registry.Group<SpriteRendererComponent, TransformComponent>();
    sprites.Each([&](EntityHandle entity, SpriteRendererComponent& sprite, TransformComponent&) {
        if (sprite.ScreenSpace)
            screenSpaceSprites = true;
        else
            drawSprite(worldRenderer, entity, sprite);
    });

    bool screenSpaceTexts = false;
    auto texts = m_Registry.Group<TextComponent, TransformComponent>();
    texts.Each([&](EntityHandle entity, TextComponent& text, TransformComponent&) {
        if (text.ScreenSpace) {
            screenSpaceTexts = true;
            return;
        }
        const glm::mat4 transform = TransformHierarchy::ToMatrix(TransformHierarchy::GetWorldTRS(*this, Entity(entity, this)));
        worldRenderer->DrawString(text.TextString, Font::GetFontAssetForTextComponent(text), transform, text.MaxWidth,
                                  text.Color, text.LineSpacing, text.Kerning);
    });

    const float lineWidth = worldRenderer->GetLineWidth();
    DebugRenderer& debugRenderer = renderer->GetDebugRenderer();
    for (const DebugRenderer::Command& command : debugRenderer.GetCommands())
        command(worldRenderer);
    debugRenderer.ClearCommands();

    DrawPhysics2DColliders(renderer, worldRenderer);
    worldRenderer->EndScene();

    if (screenSpaceTexts || screenSpaceSprites) {
        screenRenderer->ResetStats();
        screenRenderer->BeginScene(renderer->GetScreenSpaceProjectionMatrix(), glm::mat4(1.0f), true);
        screenRenderer->SetTargetFramebuffer(target);
        if (screenSpaceTexts) {
            texts.Each([&](EntityHandle entity, TextComponent& text, TransformComponent&) {
                if (!text.ScreenSpace)
                    return;
                const TransformTRS world = TransformHierarchy::GetWorldTRS(*this, Entity(entity, this));
                const Ref<Font> font = Font::GetFontAssetForTextComponent(text);
                if (text.DropShadow) {
                    // The shadow is offset on screen and drawn unrotated.
                    const glm::vec3 shadowPosition = world.Translation +
                                                     glm::vec3(text.ShadowDistance, -text.ShadowDistance, 0.01f);
                    const glm::mat4 shadow = glm::scale(glm::translate(glm::mat4(1.0f), shadowPosition), world.Scale);
                    screenRenderer->DrawString(text.TextString, font, shadow, text.MaxWidth, text.ShadowColor,
                                               text.LineSpacing, text.Kerning);
                }
                screenRenderer->DrawString(text.TextString, font, TransformHierarchy::ToMatrix(world), text.MaxWidth,
                                           text.Color, text.LineSpacing, text.Kerning);
            });
        }
        if (screenSpaceSprites) {
            sprites.Each([&](EntityHandle entity, SpriteRendererComponent& sprite, TransformComponent&) {
                if (sprite.ScreenSpace)
                    drawSprite(screenRenderer, entity, sprite);
            });
        }
        screenRenderer->EndScene();
        screenRenderer->SetLineWidth(lineWidth);
    }
    // Line-width changes made by the debug commands do not outlive the frame.
    worldRenderer->SetLineWidth(lineWidth);
}

} // namespace Tovin

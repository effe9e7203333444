/*
 * Submits the shapes of a scene's colliders to the scene renderer for debug display.
 * InstallDebugShapes registers DrawColliders with the scene preparation, and that function
 * forwards to Scene::DrawPhysicsColliders, where the renderer's options decide between nothing,
 * every collider in the scene, or just the selected entities' colliders. Boxes, spheres and
 * capsules are shared unit meshes stretched to the collider's size. Mesh colliders use the debug
 * meshes held by the physics mesh cache. Whatever cannot be loaded is skipped without an error.
 */
#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/MeshColliderAsset.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Physics/ScenePhysicsHooks.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/SceneRenderer/ScenePrepare.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SelectionManager.h"
#include "Tovin/Scene/TransformHierarchy.h"

namespace Tovin {

namespace {

// The Jolt unit meshes (box of edge 1, sphere of radius 0.5, capsule of radius 0.5 and height 1); a host
// that shows Jolt colliders sets them. While they are 0 only mesh colliders are drawn.
AssetHandle s_JoltBoxMesh = 0;
AssetHandle s_JoltSphereMesh = 0;
AssetHandle s_JoltCapsuleMesh = 0;

// A mesh together with the source it refers to. It tests true only when both are loaded, which
// callers check before submitting.
struct DebugMeshAssets {
    Ref<StaticMesh> Mesh;
    Ref<MeshSource> Source;
    explicit operator bool() const { return Mesh && Source; }
};

// Handle 0 gives an empty pair. If the mesh loads but its source does not, the pair still tests
// false.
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

// Builds world * translate(offset) * scale(scale). The offset is therefore in the entity's local
// space and turns with it, while the collider's own size does not stretch the offset.
glm::mat4 ColliderMatrix(Scene& scene, Entity entity, const glm::vec3& offset, const glm::vec3& scale)
{
    const glm::mat4 world = TransformHierarchy::ToMatrix(TransformHierarchy::GetWorldTRS(scene, entity));
    return glm::scale(glm::translate(world, offset), scale);
}

// The unit box has edge 1, so the scale is the full size: a HalfSize of (0.5, 1, 2) gives (1, 2,
// 4).
glm::vec3 ColliderScale(const BoxColliderComponent& box) { return 2.0f * box.HalfSize; }
glm::vec3 ColliderScale(const SphereColliderComponent& sphere) { return glm::vec3(2.0f * sphere.Radius); }
// X and Z take the diameter and Y takes twice the half height: Radius 0.5 with HalfHeight 1 gives
// (1, 2, 1).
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

// Tests the pool before loading, so a scene without this collider type requests no asset, and
// loads the mesh once for the whole pool. Counting i down and reading i - 1 keeps the unsigned
// index from wrapping below 0.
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
    // False just for complexity 1; primitive colliders pass true in the same place.
    const bool flag = collider->CollisionComplexity != 1;
    const glm::mat4 world = TransformHierarchy::ToMatrix(TransformHierarchy::GetWorldTRS(scene, entity));
    const MeshColliderCache& cache = PhysicsSystem::GetMeshCache();
    // The two lookups are independent, so a collider with both kinds of debug mesh submits both.
    // The submesh index goes along with the first kind only.
    if (Ref<Mesh> mesh = cache.GetDebugMesh(collider))
        if (Ref<MeshSource> source = AssetManager::GetAsset<MeshSource>(mesh->GetMeshSource()))
            renderer.SubmitPhysicsDebugMesh(mesh, source, component.SubmeshIndex, world, flag);
    if (Ref<StaticMesh> mesh = cache.GetDebugStaticMesh(collider))
        if (Ref<MeshSource> source = AssetManager::GetAsset<MeshSource>(mesh->GetMeshSource()))
            renderer.SubmitPhysicsStaticDebugMesh(mesh, source, world, flag);
}

// The component is looked up before the mesh, so a selected entity without this collider costs no
// asset request.
template <typename Collider>
void DrawSelectedPrimitiveCollider(Scene& scene, SceneRenderer& renderer, AssetHandle unitMesh, Entity entity)
{
    const Collider* collider = entity.TryGetComponent<Collider>();
    if (!collider)
        return;
    if (const DebugMeshAssets mesh = LoadDebugMesh(unitMesh))
        DrawPrimitiveCollider(scene, renderer, mesh, entity, *collider);
}

void DrawColliders(Scene& scene, const Ref<SceneRenderer>& renderer) { scene.DrawPhysicsColliders(renderer); }

} // namespace

void Scene::DrawPhysicsColliders(const Ref<SceneRenderer>& renderer)
{
    const SceneRendererOptions& options = renderer->GetOptions();
    if (!options.ShowPhysicsColliders)
        return;
    // Any non-zero view draws the whole scene, selected or not. The return at the end of this
    // branch keeps selected colliders from being submitted a second time by the loop below.
    if (options.PhysicsColliderView != 0) {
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
        // The four checks are separate, so an entity carrying, say, a box and a sphere shows both.
        DrawSelectedPrimitiveCollider<BoxColliderComponent>(*this, *renderer, s_JoltBoxMesh, entity);
        DrawSelectedPrimitiveCollider<SphereColliderComponent>(*this, *renderer, s_JoltSphereMesh, entity);
        DrawSelectedPrimitiveCollider<CapsuleColliderComponent>(*this, *renderer, s_JoltCapsuleMesh, entity);
        if (const MeshColliderComponent* meshCollider = entity.TryGetComponent<MeshColliderComponent>())
            DrawMeshCollider(*this, *renderer, entity, *meshCollider);
    }
}

void ScenePhysicsHooks::InstallDebugShapes() { ScenePrepare::AddDebugShapes(DrawColliders); }

} // namespace Tovin

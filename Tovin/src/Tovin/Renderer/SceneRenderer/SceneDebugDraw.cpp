/*
 * Draws bone lines for the selected entities and outlines for 2D colliders, both at world poses.
 * Bone lines go to the scene renderer's debug renderer, while outlines go straight to the
 * Renderer2D passed in, which therefore needs its scene begun. The skeleton search climbs from a
 * selected entity towards the root and, at each step, descends through the whole subtree until a
 * loaded submesh turns up. The Scene members at the end only forward here.
 */
#include "Tovin/Renderer/SceneRenderer/SceneDebugDraw.h"

#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/Renderer2D.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/SceneRenderer/ScenePrepare.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SelectionManager.h"
#include "Tovin/Scene/TransformHierarchy.h"

namespace Tovin {

namespace {

constexpr glm::vec4 SkeletonColor = {0.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 ColliderColor = {0.25f, 0.6f, 1.0f, 1.0f};

// Collider outlines at the entity's world pose, the Offset added unrotated.
void DrawBoxOutline(Renderer2D& renderer2D, const TransformComponent& world, const BoxCollider2DComponent& box)
{
    // Size holds half extents, hence the doubling: a Size.x of 0.5 under a Scale.x of 3 gives a
    // width of 3. The position is two-dimensional, so the entity's depth is dropped, and of its
    // rotation only the z angle counts.
    renderer2D.DrawRect(glm::vec2(world.Translation.x + box.Offset.x, world.Translation.y + box.Offset.y),
                        glm::vec2(2.0f * box.Size.x * world.Scale.x, 2.0f * box.Size.y * world.Scale.y),
                        world.RotationEuler.z, ColliderColor);
}

void DrawCircleOutline(Renderer2D& renderer2D, const TransformComponent& world, const CircleCollider2DComponent& circle)
{
    // Only Scale.x reaches the radius, so an uneven scale still draws a circle: a Radius of 0.5
    // under a scale of (3, 1) gives 1.5. The outline lies at z = 0 whatever the entity's depth.
    renderer2D.DrawCircle(glm::vec3(world.Translation.x + circle.Offset.x, world.Translation.y + circle.Offset.y, 0.0f),
                          glm::vec3(0.0f), world.Scale.x * circle.Radius, ColliderColor);
}

} // namespace

void SceneDebugDraw::DrawSelectedSkeletons(Scene& scene, const Ref<SceneRenderer>& renderer)
{
    if (!renderer->GetOptions().ShowAnimationDebug)
        return;
    const std::vector<UUID> selections = SelectionManager::GetSelections(scene.GetUUID());
    for (UUID id : selections) {
        // A selected bone usually holds no submesh itself, so the climb goes on until an
        // ancestor's subtree holds one. It ends there, or past the root, where GetParent gives an
        // invalid entity.
        for (Entity entity = scene.GetEntityWithUUID(id); entity.IsValid(); entity = entity.GetParent())
            if (DrawSkeletonBones(scene, renderer, entity, {}))
                break;
    }
}

bool SceneDebugDraw::DrawSkeletonBones(Scene& scene, const Ref<SceneRenderer>& renderer, Entity entity,
                                       std::unordered_set<UUID> visited)
{
    const UUID id = entity.GetUUID();
    if (visited.contains(id))
        return true;

    bool drew = false;
    if (const SubmeshComponent* submesh = entity.TryGetComponent<SubmeshComponent>()) {
        if (Ref<MeshSource> source = ScenePrepare::LoadSubmeshSource(*submesh)) {
            // Set before the skeleton is looked at, so a submesh without bones also ends the climb
            // in DrawSelectedSkeletons.
            drew = true;
            const std::vector<UUID> bones = submesh->BoneEntityIds;
            const Skeleton* skeleton = source->GetSkeleton();
            const uint32_t boneCount = skeleton ? skeleton->GetBoneCount() : 0;
            // Gives an invalid entity for an index outside the id list and for an id of 0. With
            // three ids, bone 2 is looked up and bone 3 is not. The signed 64-bit parameter holds
            // any uint32_t index without wrapping to a negative one.
            auto resolve = [&](int64_t bone) {
                return bone >= 0 && size_t(bone) < bones.size() && bones[bone] != 0
                           ? scene.TryGetEntityWithUUID(bones[bone])
                           : Entity();
            };
            for (uint32_t i = 0; i < boneCount; i++) {
                const uint32_t parentBone = skeleton->GetParentBoneIndex(i);
                Entity bone = resolve(i);
                // A root bone has no parent to draw a line to, so a chain of four bones gives
                // three lines.
                Entity parent = parentBone == Skeleton::NullIndex ? Entity() : resolve(parentBone);
                if (!bone.IsValid() || !parent.IsValid())
                    continue;
                renderer->GetDebugRenderer().DrawLine(TransformHierarchy::GetWorldTRS(scene, bone).Translation,
                                                      TransformHierarchy::GetWorldTRS(scene, parent).Translation,
                                                      SkeletonColor);
            }
        }
    }

    // The component is fetched again for each child, so no reference into it is held across the
    // recursion. The loop does not stop at the first child that drew: the siblings' skeletons are
    // wanted too.
    for (size_t i = 0; i < entity.GetComponent<RelationshipComponent>().Children.size(); i++) {
        Entity child = scene.TryGetEntityWithUUID(entity.GetComponent<RelationshipComponent>().Children[i]);
        if (child.IsValid() && DrawSkeletonBones(scene, renderer, child, visited))
            drew = true;
    }
    if (drew)
        visited.insert(id);
    return drew;
}

void SceneDebugDraw::DrawPhysics2DColliders(Scene& scene, const Ref<SceneRenderer>& renderer,
                                            const Ref<Renderer2D>& renderer2D)
{
    const SceneRendererOptions& options = renderer->GetOptions();
    if (!options.ShowPhysicsColliders)
        return;
    Registry& registry = scene.GetRegistry();
    // A nonzero view outlines the colliders of the whole scene and returns; zero falls through to
    // the selection below.
    if (options.PhysicsColliderView != 0) {
        if (Pool<BoxCollider2DComponent>* boxes = registry.FindStorage<BoxCollider2DComponent>()) {
            for (size_t i = boxes->Size(); i > 0; i--) {
                Entity entity(boxes->At(i - 1), &scene);
                DrawBoxOutline(*renderer2D, scene.GetWorldSpaceTransform(entity),
                               entity.GetComponent<BoxCollider2DComponent>());
            }
        }
        if (Pool<CircleCollider2DComponent>* circles = registry.FindStorage<CircleCollider2DComponent>()) {
            for (size_t i = circles->Size(); i > 0; i--) {
                Entity entity(circles->At(i - 1), &scene);
                DrawCircleOutline(*renderer2D, scene.GetWorldSpaceTransform(entity),
                                  entity.GetComponent<CircleCollider2DComponent>());
            }
        }
        return;
    }
    if (SelectionManager::GetSelectionCount(scene.GetUUID()) == 0)
        return;
    for (UUID id : SelectionManager::GetSelections(scene.GetUUID())) {
        Entity entity = scene.GetEntityWithUUID(id);
        const BoxCollider2DComponent* box = entity.TryGetComponent<BoxCollider2DComponent>();
        const CircleCollider2DComponent* circle = entity.TryGetComponent<CircleCollider2DComponent>();
        // An entity may hold both kinds, and then gets both outlines from the one world pose
        // computed below.
        if (!box && !circle)
            continue;
        const TransformComponent world = scene.GetWorldSpaceTransform(entity);
        if (box)
            DrawBoxOutline(*renderer2D, world, *box);
        if (circle)
            DrawCircleOutline(*renderer2D, world, *circle);
    }
}

void Scene::DrawSelectedSkeletons(const Ref<SceneRenderer>& renderer)
{
    SceneDebugDraw::DrawSelectedSkeletons(*this, renderer);
}

bool Scene::DrawSkeletonBones(const Ref<SceneRenderer>& renderer, Entity entity, std::unordered_set<UUID> visited)
{
    return SceneDebugDraw::DrawSkeletonBones(*this, renderer, entity, std::move(visited));
}

void Scene::DrawPhysics2DColliders(const Ref<SceneRenderer>& renderer, const Ref<Renderer2D>& renderer2D)
{
    SceneDebugDraw::DrawPhysics2DColliders(*this, renderer, renderer2D);
}

} // namespace Tovin

/*
 * Matches skeleton bones to scene entities by name, stores the resulting UUID lists in submesh and
 * animation components, and turns such lists back into matrices. BuildBoneEntityIds drives two
 * recursive walks, one for meshes and one for animations, and both get their lists from
 * FindBoneEntityIds. A list runs parallel to the skeleton's bones, so its index is the bone index
 * that GetModelSpaceBoneTransforms relies on. The hooks added by Install start a rebuild after a
 * scene file read or a prefab copy, and the Scene members at the end only forward.
 */
#include "Tovin/Renderer/SceneBones.h"

#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/SceneRenderer/ScenePrepare.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneHooks.h"

namespace Tovin {

namespace {

// Scale acts on a point first, then rotation, then translation.
glm::mat4 BindPoseMatrix(const BoneTransform& bone)
{
    return glm::translate(glm::mat4(1.0f), bone.Translation) * glm::mat4_cast(bone.Rotation) *
           glm::scale(glm::mat4(1.0f), glm::vec3(bone.Scale));
}

} // namespace

void SceneBones::BuildBoneEntityIds(Scene& scene, Entity entity)
{
    // Only submeshes and animations take bone lists: a scene holding neither has nothing to walk.
    const Registry& registry = scene.GetRegistry();
    const Pool<SubmeshComponent>* submeshes = registry.FindStorage<SubmeshComponent>();
    const Pool<AnimationComponent>* animations = registry.FindStorage<AnimationComponent>();
    // A pool may be absent (null) or present but empty; both count as holding nothing.
    if ((!submeshes || submeshes->Empty()) && (!animations || animations->Empty()))
        return;
    BuildMeshBoneEntityIds(scene, entity, entity);
    // The loop overwrites top at each animated ancestor, so the highest one wins: with Animation
    // on A and C in A > B > C > entity, top ends as A. With none animated it stays entity.
    // Starting there also refreshes animations above entity, whose bones may lie in the tree at
    // entity.
    Entity top = entity;
    for (Entity ancestor = entity; ancestor.IsValid(); ancestor = ancestor.GetParent())
        if (ancestor.HasComponent<AnimationComponent>())
            top = ancestor;
    BuildAnimationBoneEntityIds(scene, top, top);
}

void SceneBones::BuildMeshBoneEntityIds(Scene& scene, Entity entity, Entity root)
{
    if (const SubmeshComponent* submesh = entity.TryGetComponent<SubmeshComponent>()) {
        if (Ref<MeshSource> source = ScenePrepare::LoadSubmeshSource(*submesh)) {
            // An empty result is stored too and clears stale links, whereas a submesh whose source
            // doesn't load keeps its old list.
            std::vector<UUID> ids = FindBoneEntityIds(scene, entity, root, source->GetSkeleton());
            entity.GetComponent<SubmeshComponent>().BoneEntityIds = std::move(ids);
        }
    }
    // The child list is fetched anew at each step, so no reference into component storage is held
    // across the recursion. Children whose id resolves to no entity are skipped.
    for (size_t i = 0; i < entity.GetComponent<RelationshipComponent>().Children.size(); i++) {
        if (Entity child = scene.TryGetEntityWithUUID(entity.GetComponent<RelationshipComponent>().Children[i]); child.IsValid())
            BuildMeshBoneEntityIds(scene, child, root);
    }
}

namespace {

SceneBones::AnimationSkeletonFn s_AnimationSkeleton = nullptr;

} // namespace

void SceneBones::SetAnimationSkeleton(AnimationSkeletonFn skeleton) { s_AnimationSkeleton = skeleton; }

void SceneBones::BuildAnimationBoneEntityIds(Scene& scene, Entity entity, Entity root)
{
    // A component without an Instance, or any component before the skeleton function is set, keeps
    // its list and RootTransform; its children are still visited.
    if (const AnimationComponent* animation = entity.TryGetComponent<AnimationComponent>();
        animation && animation->Instance && s_AnimationSkeleton) {
        const Skeleton* skeleton = s_AnimationSkeleton(*animation);
        std::vector<UUID> ids = FindBoneEntityIds(scene, entity, root, skeleton);
        // Must run before ids is moved into the component below.
        const glm::mat3 rootTransform = GetBonesRootRotationScale(scene, entity, ids);
        AnimationComponent& component = entity.GetComponent<AnimationComponent>();
        component.BoneEntityIds = std::move(ids);
        component.RootTransform = rootTransform;
    }
    for (size_t i = 0; i < entity.GetComponent<RelationshipComponent>().Children.size(); i++) {
        if (Entity child = scene.TryGetEntityWithUUID(entity.GetComponent<RelationshipComponent>().Children[i]); child.IsValid())
            BuildAnimationBoneEntityIds(scene, child, root);
    }
}

std::vector<glm::mat4> SceneBones::GetModelSpaceBoneTransforms(Scene& scene, const std::vector<UUID>& boneEntityIds,
                                                               const Ref<MeshSource>& meshSource)
{
    // The result always has one matrix per id, even without a skeleton. With 5 ids and 3 bones,
    // slots 3 and 4 stay zero.
    std::vector<glm::mat4> result(boneEntityIds.size(), glm::mat4(0.0f));
    const Skeleton* skeleton = meshSource ? meshSource->GetSkeleton() : nullptr;
    if (!skeleton)
        return result;
    const size_t count = std::min<size_t>(boneEntityIds.size(), skeleton->GetBoneCount());
    bool reported = false;
    for (size_t i = 0; i < count; i++) {
        Entity bone = scene.TryGetEntityWithUUID(boneEntityIds[i]);
        const glm::mat4 local = bone.IsValid() ? bone.GetComponent<TransformComponent>().GetTransform()
                                               : BindPoseMatrix(skeleton->GetBoneTransform(uint32_t(i)));
        const uint32_t parent = skeleton->GetParentBoneIndex(uint32_t(i));
        if (parent == Skeleton::NullIndex) {
            // Transforms of entities above the root bone are not included here;
            // GetBonesRootRotationScale gathers their rotation and scale.
            result[i] = local;
        } else if (parent < i) {
            // The parent's matrix is final only because its index is lower. With parents {none, 0,
            // 1}, bone 2 becomes L0 * L1 * L2. Descendants of a bone left at zero come out zero as
            // well.
            result[i] = result[parent] * local;
        } else if (!reported) {
            reported = true;
            TV_CORE_ERROR_TAG("Scene", "Skeleton bone {} has parent index {}, which does not come before it; its matrix stays zero",
                              i, parent);
        }
    }
    return result;
}

// The search for a bone stops below the root's parent, so a same-named entity above the root (in an
// enclosing model) is never taken.
std::vector<UUID> SceneBones::FindBoneEntityIds(Scene& scene, Entity start, Entity root, const Skeleton* skeleton)
{
    if (!skeleton)
        return {};
    // If root is invalid or has no parent, stop is invalid and the search runs up to the top of
    // the tree.
    const Entity stop = root.IsValid() ? root.GetParent() : root;
    std::vector<UUID> ids;
    ids.reserve(skeleton->GetBoneCount());
    bool anyFound = false;
    for (const std::string& name : skeleton->GetBoneNames()) {
        UUID found = 0;
        // Starts at the nearest entity, so a match found from start wins over one found from an
        // ancestor.
        for (Entity e = start; e.IsValid() && e != stop; e = e.GetParent()) {
            Entity match = scene.FindChildEntityWithName(e, name);
            if (match.IsValid()) {
                found = std::as_const(match).GetComponent<IDComponent>().ID;
                anyFound = true;
                break;
            }
        }
        // Unmatched bones push 0 to keep later ids at their bone index.
        ids.push_back(found);
    }
    return anyFound ? ids : std::vector<UUID>();
}

glm::mat3 SceneBones::GetBonesRootRotationScale(Scene& scene, Entity top, const std::vector<UUID>& boneEntityIds)
{
    if (boneEntityIds.empty())
        return glm::mat3(1.0f);
    glm::mat4 accumulated(1.0f);
    // Only the first bone's entity is used; if it can't be found, the result is the identity.
    Entity boneRoot = scene.TryGetEntityWithUUID(boneEntityIds.front());
    if (boneRoot.IsValid()) {
        // Each parent multiplies from the left: for top > A > B > bone the product is A * B,
        // without the transforms of top or the bone. The mat3 conversion then drops the
        // translation.
        for (Entity e = boneRoot.GetParent(); e.IsValid() && e != top; e = e.GetParent())
            accumulated = e.GetComponent<TransformComponent>().GetTransform() * accumulated;
    }
    return glm::mat3(accumulated);
}

namespace {

// Bone links are rebuilt from each root once the whole hierarchy exists (a root without a name too).
void BuildRootBoneEntityIds(Scene& scene)
{
    // Roots are collected first so that the rebuild, which writes components, doesn't run inside
    // the iteration.
    std::vector<Entity> roots;
    scene.GetAllEntitiesWith<IDComponent>().Each([&](EntityHandle handle) {
        Entity entity(handle, &scene);
        if (!entity.GetParent().IsValid())
            roots.push_back(entity);
    });
    for (Entity root : roots)
        SceneBones::BuildBoneEntityIds(scene, root);
}

void BuildCopyBoneEntityIds(Scene& scene, Entity entity, Entity) { SceneBones::BuildBoneEntityIds(scene, entity); }

} // namespace

void SceneBones::Install()
{
    SceneHooks::AddSceneFileRead(BuildRootBoneEntityIds);
    SceneHooks::AddPrefabCopy(BuildCopyBoneEntityIds);
}

void Scene::BuildBoneEntityIds(Entity entity) { SceneBones::BuildBoneEntityIds(*this, entity); }
void Scene::BuildMeshBoneEntityIds(Entity entity, Entity root) { SceneBones::BuildMeshBoneEntityIds(*this, entity, root); }
void Scene::BuildAnimationBoneEntityIds(Entity entity, Entity root)
{
    SceneBones::BuildAnimationBoneEntityIds(*this, entity, root);
}
std::vector<glm::mat4> Scene::GetModelSpaceBoneTransforms(const std::vector<UUID>& boneEntityIds,
                                                          const Ref<MeshSource>& meshSource)
{
    return SceneBones::GetModelSpaceBoneTransforms(*this, boneEntityIds, meshSource);
}
std::vector<UUID> Scene::FindBoneEntityIds(Entity start, Entity root, const Skeleton* skeleton)
{
    return SceneBones::FindBoneEntityIds(*this, start, root, skeleton);
}
glm::mat3 Scene::GetBonesRootRotationScale(Entity top, const std::vector<UUID>& boneEntityIds)
{
    return SceneBones::GetBonesRootRotationScale(*this, top, boneEntityIds);
}

} // namespace Tovin

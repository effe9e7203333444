/*
 * Ties a skeleton's bones to scene entities by name, then uses those links for pose matrices and a
 * debug drawing. The build passes walk entity subtrees and store lists of entity UUIDs on submesh
 * and animation components. A non-empty list runs parallel to the skeleton's bone order, with 0
 * for a bone that has no entity, so a bone index serves the list and the skeleton alike. Pose
 * reads and drawing resolve the UUIDs through the scene on each call, so moved bones show at once,
 * but they see new or renamed bone entities only after the lists are built again.
 */
#include "Tovin/Scene/SceneBones.h"

#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Editor/SelectionManager.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Scene/TransformHierarchy.h"

namespace Tovin {

namespace {

// The mesh source of a submesh whose mesh and source both load, else null.
Ref<MeshSource> LoadSubmeshSource(const SubmeshComponent& submesh)
{
    Ref<Mesh> mesh = AssetManager::GetAsset<Mesh>(submesh.AssetID);
    return mesh ? AssetManager::GetAsset<MeshSource>(mesh->GetMeshSource()) : nullptr;
}

// Translation times rotation times scale: a point is scaled first, then rotated, then moved.
glm::mat4 BindPoseMatrix(const BoneTransform& bone)
{
    return glm::translate(glm::mat4(1.0f), bone.Translation) * glm::mat4_cast(bone.Rotation) *
           glm::scale(glm::mat4(1.0f), glm::vec3(bone.Scale));
}

} // namespace

// Two passes with different reach: submeshes are linked only within the given entity's subtree,
// while animation components are linked again from the outermost animated ancestor down, since
// their bones may lie in any branch below it.
void SceneBones::BuildBoneEntityIds(Scene& scene, Entity entity)
{
    BuildMeshBoneEntityIds(scene, entity, entity);
    Entity top = entity;
    // No break on a match, so the outermost holder wins: with animation components on the entity
    // and its grandparent, top is the grandparent. Without any, top stays the entity itself.
    for (Entity ancestor = entity; ancestor.IsValid(); ancestor = ancestor.GetParent())
        if (ancestor.HasComponent<AnimationComponent>())
            top = ancestor;
    BuildAnimationBoneEntityIds(scene, top, top);
}

// Root stays the same through the recursion and limits how far up each submesh may look for bones.
// A submesh whose source does not load keeps its previous list; one whose source has no skeleton
// gets an empty list.
void SceneBones::BuildMeshBoneEntityIds(Scene& scene, Entity entity, Entity root)
{
    if (const SubmeshComponent* submesh = entity.TryGetComponent<SubmeshComponent>()) {
        if (Ref<MeshSource> source = LoadSubmeshSource(*submesh)) {
            std::vector<UUID> ids = FindBoneEntityIds(scene, entity, root, source->GetSkeleton());
            entity.GetComponent<SubmeshComponent>().BoneEntityIds = std::move(ids);
        }
    }
    // The child list is fetched afresh on each turn, so no reference into component storage is
    // held across the recursive call.
    for (size_t i = 0; i < entity.GetComponent<RelationshipComponent>().Children.size(); i++) {
        if (Entity child = scene.TryGetEntityWithUUID(entity.GetComponent<RelationshipComponent>().Children[i]); child.IsValid())
            BuildMeshBoneEntityIds(scene, child, root);
    }
}

void SceneBones::BuildAnimationBoneEntityIds(Scene& scene, Entity entity, Entity root)
{
    if (const AnimationComponent* animation = entity.TryGetComponent<AnimationComponent>(); animation && animation->Instance) {
        const Skeleton* skeleton = animation->Instance->GetSkeleton();
        std::vector<UUID> ids = FindBoneEntityIds(scene, entity, root, skeleton);
        // Must come before the move below, which empties ids; an empty list would give the
        // identity here.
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

// Returns one matrix per id, each relative to the skeleton's root. Entries beyond the skeleton's
// bone count stay zero, as do all of them when there is no skeleton.
std::vector<glm::mat4> SceneBones::GetModelSpaceBoneTransforms(Scene& scene, const std::vector<UUID>& boneEntityIds,
                                                               const Ref<MeshSource>& meshSource)
{
    std::vector<glm::mat4> result(boneEntityIds.size(), glm::mat4(0.0f));
    const Skeleton* skeleton = meshSource ? meshSource->GetSkeleton() : nullptr;
    if (!skeleton)
        return result;
    const size_t count = std::min<size_t>(boneEntityIds.size(), skeleton->GetBoneCount());
    bool reported = false;
    for (size_t i = 0; i < count; i++) {
        Entity bone = scene.TryGetEntityWithUUID(boneEntityIds[i]);
        // Only the bone's own local transform counts: a non-bone entity between two bones adds
        // nothing. A bone without an entity falls back to its bind pose, so the bones below it
        // still get usable matrices.
        const glm::mat4 local = bone.IsValid() ? bone.GetComponent<TransformComponent>().GetTransform()
                                               : BindPoseMatrix(skeleton->GetBoneTransform(uint32_t(i)));
        const int32_t parent = skeleton->GetParentBoneIndex(uint32_t(i));
        if (parent == -1) {
            result[i] = local;
        } else if (parent >= 0 && size_t(parent) < i) {
            // The parent's matrix is already final because its index is lower. With parents -1, 0,
            // 1, the third result is local0 * local1 * local2.
            result[i] = result[parent] * local;
        } else if (!reported) {
            // Reported once per call. Bones below the skipped one multiply by its zero matrix and
            // become zero too, without a message of their own.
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
    // With an invalid root the stop is invalid as well, so the climb runs to the top of the
    // hierarchy.
    const Entity stop = root.IsValid() ? root.GetParent() : root;
    std::vector<UUID> ids;
    ids.reserve(skeleton->GetBoneCount());
    bool anyFound = false;
    for (const std::string& name : skeleton->BoneNames) {
        UUID found = 0;
        // Each step up searches that ancestor's whole subtree, so the match under the nearest
        // ancestor wins when names repeat.
        for (Entity e = start; e.IsValid() && e != stop; e = e.GetParent()) {
            Entity match = scene.FindChildEntityWithName(e, name);
            if (match.IsValid()) {
                found = std::as_const(match).GetComponent<IDComponent>().ID;
                anyFound = true;
                break;
            }
        }
        ids.push_back(found);
    }
    // Names hip, knee, toe with only knee present give {0, knee's UUID, 0}; with none present the
    // list is empty, which callers can test with empty().
    return anyFound ? ids : std::vector<UUID>();
}

// Combines the transforms strictly between top and the first bone, leaving out both ends: for top
// > A > B > bone the result is the 3x3 part of A * B, without translation. Identity when the first
// id does not resolve. Top must be above the bone, otherwise the climb goes on to the end of the
// parent chain.
glm::mat3 SceneBones::GetBonesRootRotationScale(Scene& scene, Entity top, const std::vector<UUID>& boneEntityIds)
{
    if (boneEntityIds.empty())
        return glm::mat3(1.0f);
    glm::mat4 accumulated(1.0f);
    Entity boneRoot = scene.TryGetEntityWithUUID(boneEntityIds.front());
    if (boneRoot.IsValid()) {
        for (Entity e = boneRoot.GetParent(); e.IsValid() && e != top; e = e.GetParent())
            accumulated = e.GetComponent<TransformComponent>().GetTransform() * accumulated;
    }
    return glm::mat3(accumulated);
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

void Scene::DrawSelectedSkeletons(const Ref<SceneRenderer>& renderer)
{
    if (!renderer->GetOptions().ShowSelectionSkeleton)
        return;
    const std::vector<UUID> selections = SelectionManager::GetSelections(m_SceneID);
    for (UUID id : selections) {
        // Selecting a lone bone still shows its skeleton: the climb goes on until some ancestor's
        // subtree holds a submesh that loads. A selected UUID unknown to the scene is fatal here.
        for (Entity entity = GetEntityWithUUID(id); entity.IsValid(); entity = entity.GetParent())
            if (DrawSkeletonBones(renderer, entity, {}))
                break;
    }
}

// A bone past the id list, a bone without an entity and a bone whose parent bone does not resolve
// draw no line.
bool Scene::DrawSkeletonBones(const Ref<SceneRenderer>& renderer, Entity entity,
                              std::unordered_set<UUID> visited)
{
    const UUID id = entity.GetUUID();
    if (visited.contains(id))
        return true;

    bool drew = false;
    if (const SubmeshComponent* submesh = entity.TryGetComponent<SubmeshComponent>()) {
        if (Ref<MeshSource> source = LoadSubmeshSource(*submesh)) {
            // Set as soon as the source loads, even if no line follows, so such a submesh also
            // ends the caller's climb.
            drew = true;
            const std::vector<UUID> bones = submesh->BoneEntityIds;
            const Skeleton* skeleton = source->GetSkeleton();
            const uint32_t boneCount = skeleton ? skeleton->GetBoneCount() : 0;
            // The signed 64-bit parameter takes both the unsigned loop index and a negative parent
            // index, which is rejected before the list is read.
            auto resolve = [&](int64_t bone) {
                return bone >= 0 && size_t(bone) < bones.size() && bones[bone] != 0 ? TryGetEntityWithUUID(bones[bone])
                                                                                     : Entity();
            };
            for (uint32_t i = 0; i < boneCount; i++) {
                const int32_t parentBone = skeleton->GetParentBoneIndex(i);
                Entity bone = resolve(i);
                Entity parent = parentBone == -1 ? Entity() : resolve(parentBone);
                if (!bone.IsValid() || !parent.IsValid())
                    continue;
                renderer->GetDebugRenderer().DrawLine(TransformHierarchy::GetWorldTRS(*this, bone).Translation,
                                                      TransformHierarchy::GetWorldTRS(*this, parent).Translation,
                                                      {0.0f, 1.0f, 1.0f, 1.0f});
            }
        }
    }

    for (size_t i = 0; i < entity.GetComponent<RelationshipComponent>().Children.size(); i++) {
        Entity child = TryGetEntityWithUUID(entity.GetComponent<RelationshipComponent>().Children[i]);
        if (child.IsValid() && DrawSkeletonBones(renderer, child, visited))
            drew = true;
    }
    if (drew)
        visited.insert(id);
    return drew;
}

} // namespace Tovin

/*
 * Gathers the collision shapes of a rigid body and keeps its axis-lock mask. CreateCollisionShape
 * starts a recursive walk in which GatherShapes turns an entity's plain colliders into shapes, or
 * builds one compound out of the entities its component lists; mesh colliders go through
 * GatherMeshColliderShapes, which may cook the asset first. A shape that is made lands both in
 * m_Shapes, by kind, and in the caller's list, from which the enclosing compound is filled.
 */
#include "Tovin/Physics/PhysicsBody.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

void ShapeCollection::Add(const Ref<PhysicsShape>& shape)
{
    for (auto& [type, shapes] : m_Entries) {
        if (type == shape->GetType()) {
            shapes.push_back(shape);
            return;
        }
    }
    // A new kind goes to the end, which keeps first-added order: box, sphere, box gives a box
    // entry with two shapes, then a sphere entry with one.
    m_Entries.push_back({shape->GetType(), {shape}});
}

const std::vector<Ref<PhysicsShape>>* ShapeCollection::Find(ShapeType type) const
{
    for (const auto& [entryType, shapes] : m_Entries) {
        if (entryType == type)
            return &shapes;
    }
    return nullptr;
}

const std::vector<Ref<PhysicsShape>>& ShapeCollection::Get(ShapeType type) const
{
    // Get returns a reference, so the empty list for a missing kind has to outlive the call.
    static const std::vector<Ref<PhysicsShape>> s_None;
    const std::vector<Ref<PhysicsShape>>* shapes = Find(type);
    return shapes ? *shapes : s_None;
}

size_t ShapeCollection::GetShapeCount() const
{
    size_t count = 0;
    for (const auto& entry : m_Entries)
        count += entry.second.size();
    return count;
}

void PhysicsBody::SetAxisLock(uint32_t axes, bool locked, bool forceWake)
{
    if (locked)
        m_LockedAxes |= axes;
    else
        m_LockedAxes &= ~axes;
    // Called once the mask is updated, so the derived body reads the new locks. Locking 33
    // (TranslationX and RotationZ) over 4 gives 37; unlocking 1 then leaves 36.
    OnAxisLockUpdated(forceWake);
}

void PhysicsBody::CreateCollisionShape(Entity entity, bool ignoreCompound)
{
    // Not used after the call: no compound encloses the top level, and the shapes are already in
    // m_Shapes.
    std::vector<Ref<PhysicsShape>> made;
    std::unordered_set<UUID> gathering;
    GatherShapes(entity, ignoreCompound, made, gathering);
}

// made receives the shapes this call made for the entity itself (a compound, or its plain colliders):
// the caller's compound takes exactly those, so nested members stay inside their own compound.
void PhysicsBody::GatherShapes(Entity entity, bool ignoreCompound, std::vector<Ref<PhysicsShape>>& made,
                               std::unordered_set<UUID>& gathering)
{
    Scene* scene = entity.GetScene();
    if (entity.HasComponent<CompoundColliderComponent>() && !ignoreCompound) {
        const UUID id = entity.GetUUID();
        // The set holds the compounds on the current recursion path. If A lists B and B lists A,
        // the inner A fails to insert and is skipped, which ends the recursion.
        if (!gathering.insert(id).second) {
            TV_CORE_ERROR_TAG("Physics", "Compound collider cycle: entity '{}' ({}) is already being gathered; skipped",
                              entity.Name(), uint64_t(id));
            return;
        }
        const CompoundColliderComponent collider = entity.GetComponent<CompoundColliderComponent>();
        Ref<CompoundShape> compound;
        if (collider.IsImmutable)
            compound = PhysicsShapes::CreateImmutableCompound(entity);
        else
            compound = PhysicsShapes::CreateMutableCompound(entity);

        std::vector<Ref<PhysicsShape>> members;
        for (const UUID memberID : collider.CompoundedColliderEntities) {
            Entity member = scene->TryGetEntityWithUUID(memberID);
            if (!member.IsValid())
                continue;
            // An entity may list itself, or the body's entity, to contribute plain colliders.
            // Without the flag such a member would enter the compound branch again instead.
            const bool ignore = member == m_Entity || member == entity;
            GatherShapes(member, ignore, members, gathering);
        }
        for (const Ref<PhysicsShape>& member : members)
            compound->AddShape(member);
        // Nested compounds have already been through their own Create here, because the recursion
        // finishes a member before it is added.
        compound->Create();
        m_Shapes.Add(compound);
        made.push_back(compound);
        // Leaving the path allows the same compound to be gathered again from a sibling branch;
        // only re-entry counts as a cycle.
        gathering.erase(id);
        return;
    }

    // The mass comes from the body's own entity, not from the entity that carries the collider, so
    // m_Entity must have a RigidBodyComponent.
    const float mass = m_Entity.GetComponent<RigidBodyComponent>().Mass;
    auto append = [&](Ref<PhysicsShape> shape) {
        m_Shapes.Add(shape);
        made.push_back(std::move(shape));
    };
    if (entity.HasComponent<BoxColliderComponent>())
        append(PhysicsShapes::CreateBox(entity, mass));
    if (entity.HasComponent<SphereColliderComponent>())
        append(PhysicsShapes::CreateSphere(entity, mass));
    if (entity.HasComponent<CapsuleColliderComponent>())
        append(PhysicsShapes::CreateCapsule(entity, mass));
    if (entity.HasComponent<MeshColliderComponent>())
        GatherMeshColliderShapes(entity, mass, append);
}

// A collider missing from the cache is cooked first; which cooked forms become shapes follows the asset's
// complexity and the body type.
void PhysicsBody::GatherMeshColliderShapes(Entity entity, float mass, const std::function<void(Ref<PhysicsShape>)>& append)
{
    Ref<Asset> found = AssetManager::GetAsset<Asset>(entity.GetComponent<MeshColliderComponent>().ColliderHandle);
    // The type is checked before the cast; a handle that names another kind of asset becomes null
    // and ends in the warning below.
    Ref<MeshColliderAsset> asset = found && found->GetAssetType() == AssetType::MeshCollider ? found.As<MeshColliderAsset>() : nullptr;
    MeshColliderCache& cache = PhysicsSystem::GetMeshCache();
    bool cooked = asset && cache.Exists(asset);
    if (asset && !cooked) {
        if (MeshCookingFactory* factory = PhysicsSystem::GetMeshCookingFactory()) {
            const auto [simple, complex] = factory->CookMesh(asset, false);
            // One successful form is enough to go on; the emptiness checks below leave out a form
            // without submeshes.
            cooked = simple == CookingResult::Success || complex == CookingResult::Success;
        }
    }
    if (!cooked) {
        TV_CORE_WARN_TAG("Physics", "Tried to add an Mesh Collider with an invalid collider asset. Please make sure "
                                    "your collider has been cooked.");
        return;
    }
    const CachedColliderData& data = cache.GetColliderData(asset);
    const uint8_t complexity = asset->CollisionComplexity;
    if (complexity == 1 && m_Entity.GetComponent<RigidBodyComponent>().BodyType == 1) {
        const std::string& name = m_Entity.Name();
        TV_CONSOLE_LOG_ERROR("Entity '{0}' ({1}) has a dynamic RigidBodyComponent along with a Complex MeshColliderComponent! "
                             "This isn't allowed.",
                             name.empty() ? std::string("Unnamed") : name, uint64_t(m_Entity.GetUUID()));
        return;
    }
    // Complexity 1 allows only the triangle mesh and 2 only the convex one; with 0 both are
    // appended when both have submeshes.
    if (!data.SimpleColliderData.Submeshes.empty() && complexity != 1)
        append(PhysicsShapes::CreateConvexMesh(entity, mass));
    if (!data.ComplexColliderData.Submeshes.empty() && complexity != 2)
        append(PhysicsShapes::CreateTriangleMesh(entity));
}

} // namespace Tovin

namespace Tovin {

void AnimationComponent::ApplyEntityRotationChange(Entity entity, const glm::quat& oldRotation, const glm::quat& newRotation)
{
    AnimationComponent* animation = entity.TryGetComponent<AnimationComponent>();
    if (!animation)
        return;
    // Conjugate over squared length is the inverse even for a quaternion that is not unit length.
    // Inverse times new is the turn in the old rotation's local frame: from 30 to 50 degrees about
    // one axis it is 20 degrees.
    const glm::quat inverse = glm::conjugate(oldRotation) / glm::dot(oldRotation, oldRotation);
    animation->RootTransform = animation->RootTransform * glm::mat3_cast(inverse * newRotation);
}

} // namespace Tovin

/*
 * Holds the part of a running scene's physics that does not depend on the concrete world: creating
 * bodies from components, exchanging poses around a step, radial impulses and the delivery of
 * contact events. CreateRigidBodies and CreateCharacterControllers go through the virtual creation
 * calls. Each tick, PreSimulate brings poses up to date, the step records contacts, and
 * PostSimulate hands them to the scripts. Contacts arrive in two stores, one for the scene's own
 * thread and one, under a mutex, for other threads, and both share one capacity.
 */
#include "Tovin/Physics/PhysicsScene.h"

#include <algorithm>
#include <cmath>

#include "Tovin/Core/LiveReferences.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Physics/PhysicsBody.h"
#include "Tovin/Physics/PhysicsScriptHooks.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {

// Ids listed by any compound, in pool order (duplicates kept).
std::vector<UUID> CollectCompoundMembers(Registry& registry)
{
    // Duplicates do no harm, because CreateRigidBodies uses the list only to test membership.
    std::vector<UUID> members;
    if (Pool<CompoundColliderComponent>* compounds = registry.FindStorage<CompoundColliderComponent>()) {
        for (size_t i = compounds->Size(); i > 0; i--) {
            const CompoundColliderComponent& compound = compounds->Get(compounds->At(i - 1));
            members.insert(members.end(), compound.CompoundedColliderEntities.begin(),
                           compound.CompoundedColliderEntities.end());
        }
    }
    return members;
}

// Returns a copy of the pool's handles, so callers can add or remove components while they walk it
// without disturbing the iteration.
template <typename T>
std::vector<EntityHandle> HandlesWith(Registry& registry)
{
    std::vector<EntityHandle> handles;
    if (Pool<T>* pool = registry.FindStorage<T>()) {
        for (size_t i = pool->Size(); i > 0; i--)
            handles.push_back(pool->At(i - 1));
    }
    return handles;
}

} // namespace

// The foreign list gets its full size here, because RecordForeignContact writes by index and never
// grows it.
PhysicsScene::PhysicsScene(Scene* scene) : m_Scene(scene), m_ForeignEvents(MaxContactEvents) {}

PhysicsScene::~PhysicsScene() = default;

Ref<PhysicsBody> PhysicsScene::GetEntityBodyByID(UUID entityID) const
{
    // Uses find, not operator[], which would insert a null entry that the loop in PreSimulate
    // would then dereference.
    auto it = m_BodyMap.find(entityID);
    return it != m_BodyMap.end() ? it->second : nullptr;
}

Ref<CharacterController> PhysicsScene::GetCharacterControllerByID(UUID entityID) const
{
    auto it = m_ControllerMap.find(entityID);
    return it != m_ControllerMap.end() ? it->second : nullptr;
}

// The order of the passes matters: self-compounds first, then the member list that includes them,
// then static bodies for bare colliders, and last the bodies themselves.
void PhysicsScene::CreateRigidBodies()
{
    Registry& registry = m_Scene->GetRegistry();

    // Mesh colliders of the simple-and-complex kind without a compound become compounds of themselves.
    for (EntityHandle handle : HandlesWith<MeshColliderComponent>(registry)) {
        Entity entity(handle, m_Scene);
        if (entity.GetComponent<MeshColliderComponent>().CollisionComplexity != 0 ||
            entity.HasComponent<CompoundColliderComponent>())
            continue;
        CompoundColliderComponent compound;
        compound.IncludeStaticChildColliders = false;
        compound.IsImmutable = true;
        compound.CompoundedColliderEntities = {entity.GetComponent<IDComponent>().ID};
        entity.AddComponent<CompoundColliderComponent>(compound);
    }

    const std::vector<UUID> members = CollectCompoundMembers(registry);
    // An entity with its own compound is never member-only, even when listed. If a car's compound
    // lists the car and a wheel without a compound, the car gets a body and the wheel does not.
    auto isMemberOnly = [&](Entity entity) {
        return !entity.HasComponent<CompoundColliderComponent>() &&
               std::find(members.begin(), members.end(), entity.GetUUID()) != members.end();
    };

    for (EntityHandle handle : HandlesWith<TransformComponent>(registry)) {
        Entity entity(handle, m_Scene);
        if (entity.HasComponent<RigidBodyComponent>() || entity.HasComponent<CharacterControllerComponent>())
            continue;
        if (!entity.HasComponent<BoxColliderComponent>() && !entity.HasComponent<SphereColliderComponent>() &&
            !entity.HasComponent<CapsuleColliderComponent>() && !entity.HasComponent<MeshColliderComponent>())
            continue;
        if (isMemberOnly(entity))
            continue;
        // Type 0 is static. The loop below takes its handles after this one ends, so these new
        // components get bodies too.
        entity.AddComponent<RigidBodyComponent>().BodyType = 0;
    }

    for (EntityHandle handle : HandlesWith<RigidBodyComponent>(registry)) {
        Entity entity(handle, m_Scene);
        if (isMemberOnly(entity))
            continue;
        CreateBody(entity, 1);
    }
}

void PhysicsScene::CreateCharacterControllers()
{
    for (EntityHandle handle : HandlesWith<CharacterControllerComponent>(m_Scene->GetRegistry()))
        CreateCharacterController(Entity(handle, m_Scene));
}

// Keeps a plain pointer, not a reference, so the body may be gone before the next PreSimulate,
// which checks for that.
void PhysicsScene::QueueTransformSync(PhysicsBody* body) { m_PendingTransformSyncs.push_back(body); }

void PhysicsScene::PreSimulate(float ts)
{
    for (const auto& [id, controller] : m_ControllerMap)
        controller->PreSimulate(ts);
    // The liveness check comes before any use of the pointer. Nothing called in this loop may
    // queue another body, since growing the vector would invalidate the iteration. Syncing before
    // the kinematic pass matters as well: a queued kinematic body would otherwise be compared with
    // its entity's old pose and moved back to it.
    for (PhysicsBody* body : m_PendingTransformSyncs) {
        if (body && LiveReferences::Contains(body))
            SyncBodyTransform(body);
    }
    m_PendingTransformSyncs.clear();

    for (const auto& [id, body] : m_BodyMap) {
        if (!body->IsKinematic())
            continue;
        Entity entity = m_Scene->GetEntityWithUUID(id);
        const TransformComponent world = m_Scene->GetWorldSpaceTransform(entity);
        const glm::vec3 translation = body->GetTranslation();
        const glm::vec3 delta = glm::abs(world.Translation - translation);
        bool changed = delta.x >= 1e-5f || delta.y >= 1e-5f || delta.z >= 1e-5f;
        // The dot product of two unit quaternions is the cosine of half the angle between them,
        // and the absolute value treats q and -q as the same rotation. A 90 degree turn gives
        // 0.707, which differs from 1 by 0.293 and counts as changed; the threshold lies near half
        // a degree. Smaller turns add up, as the comparison is with the body's own pose.
        if (!changed)
            changed = std::abs(std::abs(glm::dot(world.Rotation, body->GetRotation())) - 1.0f) >= 1e-5f;
        if (!changed)
            continue;
        if (body->IsSleeping())
            body->SetSleepState(false);
        body->MoveKinematic(world.Translation, world.Rotation, ts);
    }
}

void PhysicsScene::PostSimulate()
{
    // Controllers go first so that the events they record here are delivered in this tick.
    for (const auto& [id, controller] : m_ControllerMap)
        controller->PostSimulate();
    DeliverContacts();
}

void PhysicsScene::AddRadialImpulse(const glm::vec3& origin, float radius, float strength, FalloffMode falloff, bool velocityChange)
{
    ShapeOverlapInfo overlap;
    overlap.Origin = origin;
    overlap.Type = ShapeType::Sphere;
    overlap.Radius = radius;
    SceneQueryHit* hits = nullptr;
    // The hits stay in the scene's own list, so nothing in the loop below may run another overlap.
    const uint32_t count = OverlapShape(overlap, &hits);
    std::vector<UUID> pushed;
    for (uint32_t i = 0; i < count; i++) {
        const UUID id = hits[i].HitEntity;
        // A body with three touched child shapes appears as three hits; the first one pushes it
        // and the other two are skipped.
        if (std::find(pushed.begin(), pushed.end(), id) != pushed.end())
            continue;
        pushed.push_back(id);
        Ref<PhysicsBody> body = GetEntityBodyByID(id);
        if (body && body->IsDynamic())
            body->AddRadialImpulse(origin, radius, strength, falloff, velocityChange);
    }
}

void PhysicsScene::RecordForeignContact(ContactType type, UUID first, UUID second)
{
    std::lock_guard lock(m_ContactMutex);
    const size_t foreign = m_ForeignCount.load(std::memory_order_relaxed);
    // The scene's thread can raise its count without this mutex, so the limit is approximate
    // across threads. The index stays in range regardless: a sum below the maximum means the
    // foreign count is below it too.
    if (m_ContactCount.load(std::memory_order_relaxed) + foreign >= MaxContactEvents) {
        m_DroppedContacts.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    m_ForeignEvents[foreign] = {type, first, second};
    m_ForeignCount.store(foreign + 1, std::memory_order_relaxed);
}

size_t PhysicsScene::GetContactCount() const
{
    std::lock_guard lock(m_ContactMutex);
    return m_ContactCount.load(std::memory_order_relaxed) + m_ForeignCount.load(std::memory_order_relaxed);
}

// Main thread, after every recording of the tick. A callback may destroy either entity: each call looks
// its entity up again, and later events naming a destroyed entity are dropped.
void PhysicsScene::DeliverContacts()
{
    const size_t count = m_ContactCount.load(std::memory_order_relaxed);
    std::vector<ContactEvent> foreign;
    {
        std::lock_guard lock(m_ContactMutex);
        // Copied under the lock and delivered after releasing it, because a callback that reaches
        // GetContactCount would otherwise lock the same non-recursive mutex twice. Resetting the
        // count leaves the list at full size.
        foreign.assign(m_ForeignEvents.begin(), m_ForeignEvents.begin() + long(m_ForeignCount.load(std::memory_order_relaxed)));
        m_ForeignCount.store(0, std::memory_order_relaxed);
    }
    // Reads and clears in one atomic operation, so a drop counted meanwhile by another thread is
    // kept for the next report.
    const uint64_t dropped = m_DroppedContacts.exchange(0, std::memory_order_relaxed);
    if (dropped > 0)
        TV_CORE_WARN_TAG("Physics", "Contact queue full: {} contact events dropped this tick", dropped);

    // Indexed by the value of ContactType, so the order must match the enum: CollisionEnd is 1 and
    // selects OnCollisionEndInternal.
    static constexpr const char* Methods[] = {"OnCollisionBeginInternal", "OnCollisionEndInternal",
                                              "OnTriggerBeginInternal", "OnTriggerEndInternal"};
    const PhysicsScriptHooks::ScriptSide& scripts = PhysicsScriptHooks::GetScriptSide();
    auto invoke = [&](UUID self, UUID other, const char* method) {
        Entity entity = m_Scene->TryGetEntityWithUUID(self);
        if (!entity.IsValid() || !m_Scene->TryGetEntityWithUUID(other).IsValid())
            return;
        scripts.Contact(entity, other, method);
    };
    auto deliver = [&](const ContactEvent& event) {
        // Skips None (255), which would index past the four names.
        if (uint8_t(event.Type) > uint8_t(ContactType::TriggerEnd))
            return;
        if (!m_Scene->TryGetEntityWithUUID(event.First).IsValid() || !m_Scene->TryGetEntityWithUUID(event.Second).IsValid())
            return;
        const char* method = Methods[uint8_t(event.Type)];
        // Both sides are told, each with the other's id. If the first call destroys either entity,
        // the lookup in the second finds it missing and the call is dropped.
        invoke(event.First, event.Second, method);
        invoke(event.Second, event.First, method);
    };
    // The scene thread's events come before the foreign ones, so the order of recording holds
    // within each store but not between them.
    for (size_t i = 0; i < count; i++)
        deliver(m_ContactEvents[i]);
    for (const ContactEvent& event : foreign)
        deliver(event);
    m_ContactCount.store(0, std::memory_order_relaxed);
}

} // namespace Tovin

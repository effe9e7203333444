#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/Core/TimeTypes.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/Physics/CharacterController.h"
#include "Tovin/Physics/PhysicsBody.h"

namespace Tovin {

class Entity;
class PhysicsBody;
class Scene;

enum class ContactType : uint8_t {
    CollisionBegin = 0,
    CollisionEnd = 1,
    TriggerBegin = 2,
    TriggerEnd = 3,
    None = 255, // a queue slot that never held an event
};

// One hit of a scene query; HitEntity 0 for none.
struct SceneQueryHit {
    UUID HitEntity = 0;
    glm::vec3 Position = {0.0f, 0.0f, 0.0f};
    glm::vec3 Normal = {0.0f, 0.0f, 0.0f};
    float Distance = 0.0f;
    Ref<PhysicsShape> HitCollider;
};

// A ray from Origin along Direction (any length; it is normalised) for MaxDistance.
struct RayCastInfo {
    glm::vec3 Origin = {0.0f, 0.0f, 0.0f};
    glm::vec3 Direction = {0.0f, 0.0f, 0.0f};
    float MaxDistance = 0.0f;
    std::vector<UUID> ExcludedEntities;
};

// A query shape placed at Origin without rotation: a box (HalfExtent), a sphere (Radius) or a capsule
// (HalfHeight of its cylinder along Y, Radius). Other shape types are not allowed.
struct ShapeOverlapInfo {
    glm::vec3 Origin = {0.0f, 0.0f, 0.0f};
    std::vector<UUID> ExcludedEntities;
    ShapeType Type = ShapeType::Box;
    glm::vec3 HalfExtent = {0.5f, 0.5f, 0.5f};
    float Radius = 0.5f;
    float HalfHeight = 0.5f;
};

// The query shape swept from Origin along Direction for MaxDistance.
struct ShapeCastInfo : ShapeOverlapInfo {
    glm::vec3 Direction = {0.0f, 0.0f, 0.0f};
    float MaxDistance = 0.0f;
};

// One contact event: its kind and the entities of the two bodies, as the world reported them.
struct ContactEvent {
    ContactType Type = ContactType::None;
    UUID First = 0;
    UUID Second = 0;
};

// The physics world of one running scene: created at scene start (owned by the scene entity's
// PhysicsSceneComponent), destroyed at scene stop. It keeps the scene as a plain pointer, as the scene
// outlives it. Bodies and controllers live in maps keyed by entity UUID; erasing an entry releases it.
// Main thread.
class PhysicsScene : public RefCounted {
public:
    explicit PhysicsScene(Scene* scene = nullptr);
    virtual ~PhysicsScene();

    // Releases the world once; later calls do nothing.
    virtual void Destroy() = 0;
    // One step of ts seconds.
    virtual void Simulate(float ts) = 0;
    virtual glm::vec3 GetGravity() const = 0;
    virtual void SetGravity(const glm::vec3& gravity) = 0;
    // The entity's body, made when missing; null (nothing stored) when none can be made.
    virtual Ref<PhysicsBody> CreateBody(Entity entity, uint32_t mode) = 0;
    virtual void DestroyBody(Entity entity) = 0;
    // 0 static, 1 dynamic, 2 kinematic (any other value static); the body is not woken.
    virtual void SetBodyType(Entity entity, int32_t type) = 0;
    virtual Ref<CharacterController> CreateCharacterController(Entity entity) = 0;
    virtual void DestroyCharacterController(Entity entity) = 0;
    // Adds the bodies queued for a batched add in one go.
    virtual void AddBodiesInBulk() = 0;
    virtual void Teleport(Entity entity, const glm::vec3& position, const glm::quat& rotation, bool force) = 0;

    // Scene queries; main thread, outside a step. Triggers and the excluded entities' bodies are never hit.
    // The closest hit along the ray; a miss resets the hit (entity 0, every float the largest float).
    virtual bool CastRay(const RayCastInfo& info, SceneQueryHit& hit) = 0;
    // The closest hit of the swept shape; a miss leaves the hit as it was. Position is the shape's origin
    // at the contact.
    virtual bool CastShape(const ShapeCastInfo& info, SceneQueryHit& hit) = 0;
    // Every (body, child shape) the placed shape touches, its deepest point each; hits points at the
    // scene's list, valid until the next overlap or the scene's end.
    virtual uint32_t OverlapShape(const ShapeOverlapInfo& info, SceneQueryHit** hits) = 0;

    // The scene's bound tasks, once per step of their runner: bodies queued since the last call go in
    // as one batch (also once at scene start), then the four stages of a step.
    virtual void AddBodiesInBulk(const StepContext& context) = 0;
    virtual void PreSimulate(const StepContext& context) = 0;
    virtual void Simulate(const StepContext& context) = 0;
    virtual void StepEnd(const StepContext& context) = 0;
    virtual void PostSimulate(const StepContext& context) = 0;

    // Copies one body's pose to its entity; a pointer that is no longer a live body is ignored.
    virtual void SyncBodyTransform(PhysicsBody* body) = 0;

    // Map lookups: a new reference, or null.
    Ref<PhysicsBody> GetEntityBodyByID(UUID entityID) const;
    Ref<CharacterController> GetCharacterControllerByID(UUID entityID) const;

    // Every dynamic body the sphere of the radius at origin touches takes the body's radial impulse, once
    // per body (a body of several touched children is not pushed several times).
    void AddRadialImpulse(const glm::vec3& origin, float radius, float strength, FalloffMode falloff, bool velocityChange);

    // Gives bare collider entities a static RigidBodyComponent, then a body to every RigidBodyComponent
    // entity that is not only a compound's member.
    void CreateRigidBodies();
    void CreateCharacterControllers();
    // The body's pose reaches its entity at the next PreSimulate.
    void QueueTransformSync(PhysicsBody* body);
    // The characters' PreSimulate, pending transform syncs, then kinematic bodies follow their entities'
    // poses over ts.
    void PreSimulate(float ts);
    // The characters' PostSimulate (their end events), then delivers the tick's contact events to the
    // scripts of both entities and empties the queue.
    void PostSimulate();

    // Appends one contact event; any thread. The thread that made the scene (the one that steps it) writes
    // straight into the queue; other threads append under the queue mutex to a list of their own, delivered
    // after the queue. A full queue (both together; racing threads may each add one more) keeps its events
    // and counts the ones it drops.
    void RecordContact(ContactType type, UUID first, UUID second)
    {
        if (&t_ThreadMarker != m_OwnerThread) [[unlikely]] {
            RecordForeignContact(type, first, second);
            return;
        }
        const size_t count = m_ContactCount.load(std::memory_order_relaxed);
        if (count + m_ForeignCount.load(std::memory_order_relaxed) >= MaxContactEvents) [[unlikely]] {
            m_DroppedContacts.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        m_ContactEvents[count] = {type, first, second};
        m_ContactCount.store(count + 1, std::memory_order_relaxed);
    }
    static constexpr size_t MaxContactEvents = 10000;
    // The events recorded since the last delivery.
    size_t GetContactCount() const;

    Scene* GetScene() const { return m_Scene; }
    size_t GetBodyCount() const { return m_BodyMap.size(); }
    size_t GetCharacterCount() const { return m_ControllerMap.size(); }

protected:
    Scene* m_Scene;
    std::unordered_map<UUID, Ref<PhysicsBody>> m_BodyMap;
    std::unordered_map<UUID, Ref<CharacterController>> m_ControllerMap;
    std::vector<PhysicsBody*> m_PendingTransformSyncs;

private:
    // Each thread's own address: tells the scene's thread from the others without a call.
    static inline thread_local char t_ThreadMarker = 0;

    void RecordForeignContact(ContactType type, UUID first, UUID second);
    void DeliverContacts();

    const char* m_OwnerThread = &t_ThreadMarker;
    std::array<ContactEvent, MaxContactEvents> m_ContactEvents;
    std::atomic<size_t> m_ContactCount = 0; // written by the scene's thread only
    mutable std::mutex m_ContactMutex;      // guards the other threads' list
    std::vector<ContactEvent> m_ForeignEvents;
    std::atomic<size_t> m_ForeignCount = 0;
    std::atomic<uint64_t> m_DroppedContacts = 0;
};

} // namespace Tovin

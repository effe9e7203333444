#pragma once

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/Physics/PhysicsShapes.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

enum class ForceMode : uint8_t { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 3 };
enum class FalloffMode : uint8_t { Constant = 0, Linear = 1 };

// Axis-lock bits of a rigid body (RigidBodyComponent::LockedAxes).
namespace LockedAxes {
    constexpr uint32_t TranslationX = 1;
    constexpr uint32_t TranslationY = 2;
    constexpr uint32_t TranslationZ = 4;
    constexpr uint32_t RotationX = 8;
    constexpr uint32_t RotationY = 16;
    constexpr uint32_t RotationZ = 32;
    constexpr uint32_t Rotation = RotationX | RotationY | RotationZ;
    constexpr uint32_t All = 63;
}

// The shapes a body gathered, by kind; kinds iterate in the order each was first added.
class ShapeCollection {
public:
    void Add(const Ref<PhysicsShape>& shape);
    void Clear() { m_Entries.clear(); }
    bool IsEmpty() const { return m_Entries.empty(); }
    bool Contains(ShapeType type) const { return Find(type) != nullptr; }
    // The shapes of one kind in the order they were added; empty when there are none.
    const std::vector<Ref<PhysicsShape>>& Get(ShapeType type) const;
    const std::vector<std::pair<ShapeType, std::vector<Ref<PhysicsShape>>>>& GetEntries() const { return m_Entries; }
    size_t GetShapeCount() const;

private:
    const std::vector<Ref<PhysicsShape>>* Find(ShapeType type) const;
    std::vector<std::pair<ShapeType, std::vector<Ref<PhysicsShape>>>> m_Entries;
};

// One rigid body of a running scene: the entity with the RigidBodyComponent, the shapes gathered from its
// colliders and the operations scripts and the physics scene call. Usage errors (an operation that does not
// fit the motion type) go to the console at error level and change nothing. Main thread.
class PhysicsBody : public RefCounted {
public:
    explicit PhysicsBody(Entity entity) : m_Entity(entity) {}
    virtual ~PhysicsBody() = default;

    virtual void SetLayer(uint32_t layerID) = 0;
    virtual bool IsStatic() const = 0;
    virtual bool IsDynamic() const = 0;
    virtual bool IsKinematic() const = 0;
    virtual void MoveKinematic(const glm::vec3& targetPosition, const glm::quat& targetRotation, float deltaSeconds) = 0;
    virtual void Rotate(const glm::vec3& rotationTimesDeltaTime) = 0;
    virtual bool IsGravityEnabled() const = 0;
    virtual void SetGravityEnabled(bool enabled) = 0;
    virtual void AddForceAtLocation(const glm::vec3& force, const glm::vec3& location, ForceMode mode, bool forceWake) = 0;
    virtual void AddForce(const glm::vec3& force, ForceMode mode, bool forceWake) = 0;
    virtual void AddTorque(const glm::vec3& torque, bool forceWake) = 0;
    virtual void AddRadialImpulse(const glm::vec3& origin, float radius, float strength, FalloffMode falloff, bool velocityChange) = 0;
    virtual void SetTrigger(bool isTrigger) = 0;
    virtual bool IsTrigger() const = 0;
    virtual float GetMass() const = 0;
    virtual void SetMass(float mass) = 0;
    virtual void SetLinearDrag(float drag) = 0;
    virtual void SetAngularDrag(float drag) = 0;
    virtual glm::vec3 GetLinearVelocity() const = 0;
    virtual void SetLinearVelocity(const glm::vec3& velocity) = 0;
    virtual glm::vec3 GetAngularVelocity() const = 0;
    virtual void SetAngularVelocity(const glm::vec3& velocity) = 0;
    virtual float GetMaxLinearVelocity() const = 0;
    virtual void SetMaxLinearVelocity(float maxVelocity) = 0;
    virtual float GetMaxAngularVelocity() const = 0;
    virtual void SetMaxAngularVelocity(float maxVelocity) = 0;
    virtual bool IsSleeping() const = 0;
    virtual void SetSleepState(bool sleep) = 0;
    virtual void SetCollisionDetectionMode(uint32_t mode) = 0;
    virtual glm::vec3 GetTranslation() const = 0;
    virtual glm::quat GetRotation() const = 0;
    virtual void SetTranslation(const glm::vec3& translation) = 0;
    virtual void SetRotation(const glm::quat& rotation) = 0;
    virtual void OnAxisLockUpdated(bool forceWake) = 0;

    bool IsAxisLocked(uint32_t axes) const { return (m_LockedAxes & axes) != 0; }
    void SetAxisLock(uint32_t axes, bool locked, bool forceWake);
    uint32_t GetLockedAxes() const { return m_LockedAxes; }

    Entity GetEntity() const { return m_Entity; }
    const ShapeCollection& GetShapes() const { return m_Shapes; }

    // Adds the shapes the entity contributes to this body: its box, sphere and capsule colliders, or, when
    // it has a CompoundColliderComponent (and ignoreCompound is false), one compound of the shapes its
    // listed entities contribute. Each shape sits in exactly one compound; a compound met again while it
    // is still being gathered is skipped with an error.
    void CreateCollisionShape(Entity entity, bool ignoreCompound);

protected:
    Entity m_Entity;
    ShapeCollection m_Shapes;
    uint32_t m_LockedAxes = 0;

private:
    void GatherShapes(Entity entity, bool ignoreCompound, std::vector<Ref<PhysicsShape>>& made,
                      std::unordered_set<UUID>& gathering);
    void GatherMeshColliderShapes(Entity entity, float mass, const std::function<void(Ref<PhysicsShape>)>& append);
};

} // namespace Tovin

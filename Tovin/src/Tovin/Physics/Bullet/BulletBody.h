#pragma once

#include <memory>

#include <LinearMath/btTransform.h>

#include "Tovin/Physics/PhysicsBody.h"

class btRigidBody;

namespace Tovin {

class BulletScene;

// A rigid body in the current Bullet world. Motion types: static = mass 0; kinematic = mass 0 with
// Bullet's kinematic flag (its computed mass kept for GetMass); dynamic = the RigidBodyComponent's Mass,
// spread over the shapes by volume. Bullet's body transform is the centre-of-mass frame: the body's own
// pose is that frame times the inverse of m_CenterOfMass. Damping and the velocity limits are applied by
// the world around each step, Bullet's own damping stays 0.
class BulletBody final : public PhysicsBody {
public:
    BulletBody(BulletScene& scene, Entity entity);
    ~BulletBody() override;

    bool HasNativeBody() const { return m_Body != nullptr; }
    btRigidBody* GetNativeBody() const { return m_Body.get(); }

    void SetLayer(uint32_t layerID) override;
    bool IsStatic() const override { return !m_Body || m_MotionType == Static; }
    bool IsDynamic() const override { return m_Body && m_MotionType == Dynamic; }
    bool IsKinematic() const override { return m_Body && m_MotionType == Kinematic; }
    void MoveKinematic(const glm::vec3& targetPosition, const glm::quat& targetRotation, float deltaSeconds) override;
    void Rotate(const glm::vec3& rotationTimesDeltaTime) override;
    bool IsGravityEnabled() const override;
    void SetGravityEnabled(bool enabled) override;
    void AddForceAtLocation(const glm::vec3& force, const glm::vec3& location, ForceMode mode, bool forceWake) override;
    void AddForce(const glm::vec3& force, ForceMode mode, bool forceWake) override;
    void AddTorque(const glm::vec3& torque, bool forceWake) override;
    void AddRadialImpulse(const glm::vec3& origin, float radius, float strength, FalloffMode falloff, bool velocityChange) override;
    void SetTrigger(bool isTrigger) override;
    bool IsTrigger() const override;
    float GetMass() const override;
    void SetMass(float mass) override;
    void SetLinearDrag(float drag) override;
    void SetAngularDrag(float drag) override;
    glm::vec3 GetLinearVelocity() const override;
    void SetLinearVelocity(const glm::vec3& velocity) override;
    glm::vec3 GetAngularVelocity() const override;
    void SetAngularVelocity(const glm::vec3& velocity) override;
    float GetMaxLinearVelocity() const override;
    void SetMaxLinearVelocity(float maxVelocity) override;
    float GetMaxAngularVelocity() const override;
    void SetMaxAngularVelocity(float maxVelocity) override;
    bool IsSleeping() const override;
    void SetSleepState(bool sleep) override;
    void SetCollisionDetectionMode(uint32_t mode) override;
    glm::vec3 GetTranslation() const override;
    glm::quat GetRotation() const override;
    void SetTranslation(const glm::vec3& translation) override;
    void SetRotation(const glm::quat& rotation) override;
    void OnAxisLockUpdated(bool forceWake) override;

    // Adds the body to the world, awake.
    void AddToWorld();
    // Removes the body from the world and deletes it; operations are no longer valid afterwards.
    void DestroyNativeBody();
    // 0 static, 1 dynamic, 2 kinematic (others static); re-adds the body, does not wake it.
    void SetMotionType(int32_t type);
    // Sets the body's pose (its origin, not the centre of mass) and wakes it.
    void Teleport(const glm::vec3& position, const glm::quat& rotation);
    // The world's gravity changed: a dynamic body with gravity takes it even while asleep.
    void OnWorldGravityChanged(const glm::vec3& gravity);

    // Around each world step: damping as v *= max(0, 1 - c * dt) before it, the velocity limits after it.
    void ApplyDamping(float timeStep);
    void ClampVelocities();

private:
    enum MotionType : int32_t { Static = 0, Dynamic = 1, Kinematic = 2 };

    void Build();
    bool RequireDynamic(const char* error) const;
    bool RequireMovable(const char* error) const;
    btTransform ToCenterOfMass(const glm::vec3& position, const glm::quat& rotation) const;
    btTransform GetBodyTransform() const;
    void ApplyMotionType(MotionType type);
    void WriteLinearVelocity(const glm::vec3& velocity);
    void WriteAngularVelocity(const glm::vec3& velocity);
    void Wake();
    void ReAdd();
    void ApplyContinuousCollision(uint32_t mode);

    BulletScene& m_Scene;
    std::unique_ptr<btRigidBody> m_Body;
    btTransform m_CenterOfMass;     // the shape's centre-of-mass frame in body space
    MotionType m_MotionType = Static;
    float m_Mass = 0.0f;            // of dynamic and kinematic bodies
    btVector3 m_LocalInertia;       // for m_Mass
    float m_LinearDrag = 0.0f;
    float m_AngularDrag = 0.0f;
    float m_MaxLinearVelocity = 0.0f;
    float m_MaxAngularVelocity = 0.0f;
    bool m_GravityEnabled = true;
    bool m_InWorld = false;
};

} // namespace Tovin

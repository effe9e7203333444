#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <LinearMath/btTransform.h>

#include "Tovin/Physics/CharacterController.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Physics/PhysicsShapes.h"
#include "Tovin/Scene/Entity.h"

class btCollisionObject;
class btConvexShape;
class btRigidBody;

namespace Tovin {

class BulletScene;

// A character of the current Bullet world, moved by its own sweeps of its collider's primitive (box, capsule
// before sphere) at the collider's offset: collide-and-slide, a ground probe, sticking to the floor after
// leaving walkable ground and walking up stairs. Its inner body is a kinematic body of the world under the
// entity's UUID and the character's layer: queries and contact reports see it as the entity, and the world
// pushes the dynamic bodies in its way. The character's sweeps pass through dynamic bodies for that reason;
// its ground probe stands on them. The velocity is the requested one: contacts shape the motion, not it.
class BulletCharacterController final : public CharacterController {
public:
    // (kind, this entity, the other entity), recorded for the scripts.
    using ContactCallback = std::function<void(ContactType, UUID, UUID)>;
    enum class GroundState : uint8_t { OnGround, OnSteepGround, NotSupported, InAir };

    BulletCharacterController(BulletScene& scene, Entity entity, ContactCallback callback);
    ~BulletCharacterController() override;

    void SetGravityEnabled(bool enabled) override { m_GravityEnabled = enabled; }
    bool IsGravityEnabled() const override { return m_GravityEnabled; }
    void SetSlopeLimit(float degrees) override;
    void SetStepOffset(float offset) override { m_StepOffset = offset; }
    void SetTranslation(const glm::vec3& translation) override;
    void SetRotation(const glm::quat& rotation) override;
    bool IsGrounded() const override;
    void SetControlMovementInAir(bool enabled) override { m_ControlMovementInAir = enabled; }
    bool GetControlMovementInAir() const override { return m_ControlMovementInAir; }
    void SetControlRotationInAir(bool enabled) override { m_ControlRotationInAir = enabled; }
    bool GetControlRotationInAir() const override { return m_ControlRotationInAir; }
    uint8_t GetCollisionFlags() const override { return m_CollisionFlags; }
    void Move(const glm::vec3& displacement) override;
    void Rotate(const glm::quat& rotation) override;
    void Jump(float jumpPower) override { m_JumpPower = jumpPower; }
    glm::vec3 GetLinearVelocity() const override { return m_LinearVelocity; }
    void SetLinearVelocity(const glm::vec3& velocity) override { m_RequestedLinearVelocity = velocity; }
    glm::vec3 GetAngularVelocity() const override { return m_MeasuredAngularVelocity; }
    void SetAngularVelocity(const glm::vec3& velocity) override { m_RequestedAngularVelocity = velocity; }
    void PreSimulate(float deltaSeconds) override;
    void Simulate(float deltaSeconds) override;
    void PostSimulate() override;

    // False when the collider's shape could not be built: the character does not exist then.
    bool HasShape() const { return m_Primitive != nullptr; }
    glm::vec3 GetPosition() const { return m_Position; }
    glm::quat GetCharacterRotation() const { return m_Rotation; }
    GroundState GetGroundState() const { return m_GroundState; }
    const btCollisionObject* GetInnerBody() const;
    // Takes the inner body out of the world, without end events; the world calls it before it goes.
    void RemoveInnerBody();

    // One hit of a sweep: the fraction of the motion and the surface normal towards the character.
    struct SweepHit {
        const btCollisionObject* Object = nullptr;
        float Fraction = 1.0f;
        glm::vec3 Normal = {0.0f, 0.0f, 0.0f};
        glm::vec3 Point = {0.0f, 0.0f, 0.0f};
    };
    // The first body the primitive meets from position along motion (walkable and steep ones alike), for
    // the character's own filter; dynamic bodies only with includeDynamic.
    bool Sweep(const glm::vec3& position, const glm::vec3& motion, bool includeDynamic, SweepHit& hit) const;
    // The character's layer rule and its own body: whether a contact with the object counts.
    bool ValidateContact(const btCollisionObject* object) const;

private:
    void BuildCharacter();
    bool IsSlopeTooSteep(const glm::vec3& normal) const;
    bool IsSupported() const;
    bool IsPlaying() const;
    btTransform PrimitivePose(const glm::vec3& position) const;
    void PlaceInnerBody(bool teleport);

    // The movement passes; each hit is registered when record is set.
    void MoveAndSlide(glm::vec3& position, glm::vec3 velocity, float deltaSeconds, bool record);
    // The ground below the position by a short probe.
    void UpdateGround(const glm::vec3& position, bool record);
    void StickToFloor(glm::vec3& position);
    bool CanWalkStairs(const glm::vec3& velocity) const;
    bool WalkStairs(glm::vec3& position, float deltaSeconds, const glm::vec3& stepForward, const glm::vec3& stepForwardTest);
    void TouchSensors();

    void RegisterContact(const SweepHit& hit);
    bool SolveContact(const SweepHit& hit) const;
    void RecordBodyContact(UUID other);
    void RecordSensorContact(UUID other);
    glm::vec3 PointVelocity(const btCollisionObject* object, const glm::vec3& point) const;

    std::vector<UUID> m_PreviousTriggerContacts;
    std::vector<UUID> m_CurrentTriggerContacts;
    std::vector<UUID> m_PreviousCollisionContacts;
    std::vector<UUID> m_CurrentCollisionContacts;
    glm::quat m_PendingRotation = {1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_PendingDisplacement = {0.0f, 0.0f, 0.0f};
    glm::vec3 m_RequestedLinearVelocity = {0.0f, 0.0f, 0.0f};
    glm::vec3 m_RequestedAngularVelocity = {0.0f, 0.0f, 0.0f};
    glm::vec3 m_MeasuredAngularVelocity = {0.0f, 0.0f, 0.0f};
    glm::quat m_PreviousRotation = {1.0f, 0.0f, 0.0f, 0.0f};
    Entity m_Entity;
    ContactCallback m_ContactCallback;
    BulletScene& m_Scene;
    Ref<PhysicsShape> m_Shape;
    float m_JumpPower = 0.0f;
    float m_StepOffset = 0.0f;
    float m_LastStepTime = 0.0f;
    uint32_t m_CollisionLayer = 0;
    uint8_t m_CollisionFlags = 0;
    bool m_GravityEnabled = true;
    bool m_ControlMovementInAir = false;
    bool m_ControlRotationInAir = false;
    bool m_AllowSliding = false;

    // The moving character itself.
    glm::vec3 m_Position = {0.0f, 0.0f, 0.0f};
    glm::quat m_Rotation = {1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_LinearVelocity = {0.0f, 0.0f, 0.0f};
    float m_CosMaxSlope = 1.0f;
    float m_InnerRadius = 0.0f;
    const btConvexShape* m_Primitive = nullptr;
    btTransform m_Offset;
    std::unique_ptr<btRigidBody> m_InnerBody;
    bool m_InWorld = false;
    GroundState m_GroundState = GroundState::InAir;
    glm::vec3 m_GroundNormal = {0.0f, 0.0f, 0.0f};
    glm::vec3 m_GroundPoint = {0.0f, 0.0f, 0.0f};
    glm::vec3 m_GroundVelocity = {0.0f, 0.0f, 0.0f};
    UUID m_GroundEntity = 0;
    // This step: the bodies touched once each, whether anything was hit and whether a steep surface
    // blocked the motion.
    std::vector<UUID> m_Touched;
    std::vector<UUID> m_TouchedSensors;
    bool m_HitSomething = false;
    bool m_BlockedBySteep = false;
    glm::vec3 m_DesiredHorizontal = {0.0f, 0.0f, 0.0f};
};

} // namespace Tovin

#pragma once

#include <memory>
#include <string>

#include "Tovin/Physics/MeshCookingFactory.h"
#include "Tovin/Physics/PhysicsAPI.h"
#include "Tovin/Physics/PhysicsBody.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin::Testing {

// Moves nothing: Move, Rotate, SetTranslation and SetRotation are recorded as "CharacterController::Move
// <x> <y> <z>", "CharacterController::Rotate <w> <x> <y> <z>" and the same for the two setters; the other
// setters keep their values.
class RecordingCharacterController final : public CharacterController {
public:
    void SetGravityEnabled(bool enabled) override { m_GravityEnabled = enabled; }
    bool IsGravityEnabled() const override { return m_GravityEnabled; }
    void SetSlopeLimit(float) override {}
    void SetStepOffset(float) override {}
    void SetTranslation(const glm::vec3& translation) override;
    void SetRotation(const glm::quat& rotation) override;
    bool IsGrounded() const override { return false; }
    void SetControlMovementInAir(bool enabled) override { m_ControlMovementInAir = enabled; }
    bool GetControlMovementInAir() const override { return m_ControlMovementInAir; }
    void SetControlRotationInAir(bool enabled) override { m_ControlRotationInAir = enabled; }
    bool GetControlRotationInAir() const override { return m_ControlRotationInAir; }
    uint8_t GetCollisionFlags() const override { return 0; }
    void Move(const glm::vec3& displacement) override;
    void Rotate(const glm::quat& rotation) override;
    void Jump(float) override {}
    glm::vec3 GetLinearVelocity() const override { return m_LinearVelocity; }
    void SetLinearVelocity(const glm::vec3& velocity) override { m_LinearVelocity = velocity; }
    glm::vec3 GetAngularVelocity() const override { return m_AngularVelocity; }
    void SetAngularVelocity(const glm::vec3& velocity) override { m_AngularVelocity = velocity; }
    void PreSimulate(float) override {}
    void Simulate(float) override {}
    void PostSimulate() override {}

private:
    glm::vec3 m_LinearVelocity = {0.0f, 0.0f, 0.0f};
    glm::vec3 m_AngularVelocity = {0.0f, 0.0f, 0.0f};
    bool m_GravityEnabled = true;
    bool m_ControlMovementInAir = false;
    bool m_ControlRotationInAir = false;
};

// A physics world that simulates nothing and records each call (StandInRecorder) as
// "PhysicsScene::<call> <entity handle>", CreateBody followed by its mode; the step tasks as
// "PhysicsScene::<call> <step ns>", Destroy as "PhysicsScene::Destroy". Character controllers are kept by
// entity UUID as RecordingCharacterControllers.
class RecordingPhysicsScene final : public PhysicsScene {
public:
    using PhysicsScene::PhysicsScene;
    using PhysicsScene::AddBodiesInBulk;
    using PhysicsScene::PostSimulate;
    using PhysicsScene::PreSimulate;
    using PhysicsScene::Simulate;

    void Destroy() override;
    void Simulate(float) override {}
    glm::vec3 GetGravity() const override { return glm::vec3(0.0f); }
    void SetGravity(const glm::vec3&) override {}
    Ref<PhysicsBody> CreateBody(Entity entity, uint32_t mode) override;
    void DestroyBody(Entity entity) override;
    void SetBodyType(Entity, int32_t) override {}
    Ref<CharacterController> CreateCharacterController(Entity entity) override;
    void DestroyCharacterController(Entity entity) override;
    void AddBodiesInBulk() override {}
    // "PhysicsScene::Teleport <entity handle> <x> <y> <z> <qw> <qx> <qy> <qz>"
    void Teleport(Entity entity, const glm::vec3& position, const glm::quat& rotation, bool) override;
    void AddBodiesInBulk(const StepContext& context) override;
    void PreSimulate(const StepContext& context) override;
    void Simulate(const StepContext& context) override;
    void StepEnd(const StepContext& context) override;
    void PostSimulate(const StepContext& context) override;
    void SyncBodyTransform(PhysicsBody*) override {}
    bool CastRay(const RayCastInfo&, SceneQueryHit&) override { return false; }
    bool CastShape(const ShapeCastInfo&, SceneQueryHit&) override { return false; }
    uint32_t OverlapShape(const ShapeOverlapInfo&, SceneQueryHit**) override { return 0; }

    // Stores a RecordingPhysicsBody as the entity's body (CreateBody stores none).
    Ref<PhysicsBody> AddRecordingBody(Entity entity);
};

// A body that does nothing and records "PhysicsBody::SetTranslation <x> <y> <z>" and
// "PhysicsBody::SetRotation <w> <x> <y> <z>".
class RecordingPhysicsBody final : public PhysicsBody {
public:
    using PhysicsBody::PhysicsBody;
    void SetLayer(uint32_t) override {}
    bool IsStatic() const override { return true; }
    bool IsDynamic() const override { return false; }
    bool IsKinematic() const override { return false; }
    void MoveKinematic(const glm::vec3&, const glm::quat&, float) override {}
    void Rotate(const glm::vec3&) override {}
    bool IsGravityEnabled() const override { return false; }
    void SetGravityEnabled(bool) override {}
    void AddForceAtLocation(const glm::vec3&, const glm::vec3&, ForceMode, bool) override {}
    void AddForce(const glm::vec3&, ForceMode, bool) override {}
    void AddTorque(const glm::vec3&, bool) override {}
    void AddRadialImpulse(const glm::vec3&, float, float, FalloffMode, bool) override {}
    void SetTrigger(bool) override {}
    bool IsTrigger() const override { return false; }
    float GetMass() const override { return 0.0f; }
    void SetMass(float) override {}
    void SetLinearDrag(float) override {}
    void SetAngularDrag(float) override {}
    glm::vec3 GetLinearVelocity() const override { return glm::vec3(0.0f); }
    void SetLinearVelocity(const glm::vec3&) override {}
    glm::vec3 GetAngularVelocity() const override { return glm::vec3(0.0f); }
    void SetAngularVelocity(const glm::vec3&) override {}
    float GetMaxLinearVelocity() const override { return 0.0f; }
    void SetMaxLinearVelocity(float) override {}
    float GetMaxAngularVelocity() const override { return 0.0f; }
    void SetMaxAngularVelocity(float) override {}
    bool IsSleeping() const override { return false; }
    void SetSleepState(bool) override {}
    void SetCollisionDetectionMode(uint32_t) override {}
    glm::vec3 GetTranslation() const override { return glm::vec3(0.0f); }
    glm::quat GetRotation() const override { return glm::quat(1.0f, 0.0f, 0.0f, 0.0f); }
    void SetTranslation(const glm::vec3& translation) override;
    void SetRotation(const glm::quat& rotation) override;
    void OnAxisLockUpdated(bool) override {}
};

// Cooks nothing: each request is recorded as "MeshCookingFactory::CookMesh <collider handle> <invalidateOld>"
// and fails.
class RecordingCookingFactory final : public MeshCookingFactory {
public:
    std::pair<CookingResult, CookingResult> CookMesh(const Ref<MeshColliderAsset>& asset, bool invalidateOld) override;

protected:
    CookingResult CookConvexMesh(const MeshColliderAsset&, const MeshSource&, const std::vector<uint32_t>&,
                                 MeshColliderData&) override { return CookingResult::Failure; }
    CookingResult CookTriangleMesh(const MeshColliderAsset&, const MeshSource&, const std::vector<uint32_t>&,
                                   MeshColliderData&) override { return CookingResult::Failure; }
};

// A back end that records "PhysicsAPI::Init", "PhysicsAPI::Shutdown" and "PhysicsAPI::CreateScene",
// hands out RecordingPhysicsScenes and a RecordingCookingFactory.
class RecordingPhysicsAPI final : public PhysicsAPI {
public:
    void Init() override;
    void Shutdown() override;
    Ref<MeshCookingFactory> GetMeshCookingFactory() override { return m_CookingFactory; }
    Ref<PhysicsScene> CreateScene(Scene* scene) override;
    Ref<PhysicsCaptureManager> GetCaptureManager() override { return nullptr; }
    std::string GetLastErrorMessage() override { return {}; }

private:
    Ref<RecordingCookingFactory> m_CookingFactory = Ref<RecordingCookingFactory>::Create();
};

// For its lifetime PhysicsSystem::Init creates RecordingPhysicsAPIs. With start, the back end is started at
// once; the back end running at the end is shut down.
class ScopedRecordingPhysics {
public:
    explicit ScopedRecordingPhysics(bool start = false);
    ~ScopedRecordingPhysics();
    ScopedRecordingPhysics(const ScopedRecordingPhysics&) = delete;
    ScopedRecordingPhysics& operator=(const ScopedRecordingPhysics&) = delete;
};

} // namespace Tovin::Testing

#pragma once

#include <unordered_map>

#include "Tovin/Physics/PhysicsScene.h"

namespace Tovin::StandIns {

// Stands in for the physics world until the physics subsystem exists: creates nothing and records each
// call (StandInRecorder) as "PhysicsScene::<call> <entity handle>", CreateBody followed by its mode;
// the step operations as "PhysicsScene::<call> <step ns>", Destroy as "PhysicsScene::Destroy". Character
// controllers are kept by entity UUID and record "CharacterController::Move <x> <y> <z>" and
// "CharacterController::Rotate <w> <x> <y> <z>".
class NullPhysicsScene final : public PhysicsScene {
public:
    Ref<PhysicsBody> CreateBody(Entity entity, uint32_t mode) override;
    void DestroyBody(Entity entity) override;
    Ref<CharacterController> CreateCharacterController(Entity entity) override;
    void DestroyCharacterController(Entity entity) override;
    Ref<CharacterController> GetCharacterControllerByID(UUID entityID) override;
    void AddBodiesInBulk(const StepContext& context) override;
    void PreSimulate(const StepContext& context) override;
    void Simulate(const StepContext& context) override;
    void StepEnd(const StepContext& context) override;
    void PostSimulate(const StepContext& context) override;
    void Destroy() override;

private:
    std::unordered_map<UUID, Ref<CharacterController>> m_Controllers;
};

} // namespace Tovin::StandIns

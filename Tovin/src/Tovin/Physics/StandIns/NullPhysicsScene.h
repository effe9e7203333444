#pragma once

#include "Tovin/Physics/PhysicsScene.h"

namespace Tovin::StandIns {

// Stands in for the physics world until the physics subsystem exists: creates nothing and records each
// call (StandInRecorder) as "PhysicsScene::<call> <entity handle>", CreateBody followed by its mode.
class NullPhysicsScene final : public PhysicsScene {
public:
    Ref<PhysicsBody> CreateBody(Entity entity, uint32_t mode) override;
    void DestroyBody(Entity entity) override;
    Ref<CharacterController> CreateCharacterController(Entity entity) override;
    void DestroyCharacterController(Entity entity) override;
};

} // namespace Tovin::StandIns

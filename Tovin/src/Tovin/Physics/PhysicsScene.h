#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/Core/TimeTypes.h"
#include "Tovin/Core/UUID.h"

namespace Tovin {

class Entity;
class PhysicsBody : public RefCounted {};

// A kinematic capsule that moves by request (scripts, animation root motion) instead of by forces.
class CharacterController : public RefCounted {
public:
    virtual ~CharacterController() = default;
    // Adds to the movement of the next step.
    virtual void Move(const glm::vec3& displacement);
    // Turns by the rotation in the next step.
    virtual void Rotate(const glm::quat& rotation);
};

// The per-scene physics world, as far as the component listeners call it.
class PhysicsScene : public RefCounted {
public:
    virtual ~PhysicsScene() = default;
    virtual Ref<PhysicsBody> CreateBody(Entity entity, uint32_t mode) = 0;
    virtual void DestroyBody(Entity entity) = 0;
    virtual Ref<CharacterController> CreateCharacterController(Entity entity) = 0;
    virtual void DestroyCharacterController(Entity entity) = 0;
    // Null when the entity has no controller.
    virtual Ref<CharacterController> GetCharacterControllerByID(UUID entityID) = 0;

    // The scene's bound tasks, once per step of their runner: bodies queued since the last call go in
    // as one batch (also once at scene start), then the four stages of a step.
    virtual void AddBodiesInBulk(const StepContext& context) = 0;
    virtual void PreSimulate(const StepContext& context) = 0;
    virtual void Simulate(const StepContext& context) = 0;
    virtual void StepEnd(const StepContext& context) = 0;
    virtual void PostSimulate(const StepContext& context) = 0;
    // Releases the world at scene stop; nothing is called afterwards.
    virtual void Destroy() = 0;
};

} // namespace Tovin

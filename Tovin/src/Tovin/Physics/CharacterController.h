#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "Tovin/Core/Ref.h"

namespace Tovin {

// Which sides of the character touched something in the last step (bits).
enum class CollisionFlags : uint8_t {
    None = 0,
    Sides = 1,
    Below = 2,
    Above = 4,
};

// A kinematic character that moves by request (scripts, animation root motion) instead of by forces: the
// requests, gravity, the ground it stands on and its slope and stair limits become its velocity and
// orientation each physics step. The physics scene runs PreSimulate, Simulate and PostSimulate once per
// step, in that order. Main thread.
class CharacterController : public RefCounted {
public:
    virtual ~CharacterController() = default;

    virtual void SetGravityEnabled(bool enabled) = 0;
    virtual bool IsGravityEnabled() const = 0;
    virtual void SetSlopeLimit(float degrees) = 0;
    // Stair height, from the next step on.
    virtual void SetStepOffset(float offset) = 0;
    // Both place the character (and its inner body) at once.
    virtual void SetTranslation(const glm::vec3& translation) = 0;
    virtual void SetRotation(const glm::quat& rotation) = 0;
    // On walkable or on steep ground.
    virtual bool IsGrounded() const = 0;
    virtual void SetControlMovementInAir(bool enabled) = 0;
    virtual bool GetControlMovementInAir() const = 0;
    virtual void SetControlRotationInAir(bool enabled) = 0;
    virtual bool GetControlRotationInAir() const = 0;
    // CollisionFlags bits of the last step's contacts.
    virtual uint8_t GetCollisionFlags() const = 0;
    // Adds to the movement of the next step; ignored in the air without movement control.
    virtual void Move(const glm::vec3& displacement) = 0;
    // Adds to the turn of the next step; ignored in the air without rotation control.
    virtual void Rotate(const glm::quat& rotation) = 0;
    // A speed along +Y, taken by the next step on the ground that is not already rising.
    virtual void Jump(float jumpPower) = 0;
    virtual glm::vec3 GetLinearVelocity() const = 0;
    // Kept until set again.
    virtual void SetLinearVelocity(const glm::vec3& velocity) = 0;
    // Measured over the last step, radians per second.
    virtual glm::vec3 GetAngularVelocity() const = 0;
    // Kept until set again, radians per second.
    virtual void SetAngularVelocity(const glm::vec3& velocity) = 0;

    virtual void PreSimulate(float deltaSeconds) = 0;
    virtual void Simulate(float deltaSeconds) = 0;
    virtual void PostSimulate() = 0;
};

} // namespace Tovin

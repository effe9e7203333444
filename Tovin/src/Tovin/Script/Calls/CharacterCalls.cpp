/*
 * Lets scripts steer and query an entity's live character controller. Each call opens a ScriptCall
 * under its own name, looks the controller up afresh by entity ID and forwards one operation to
 * it, so nothing is cached between calls. Setters that take a vector or quaternion go through one
 * helper that combines lookup, null test and finite test; the two velocity getters share another
 * that writes through the caller's pointer. The slope limit and step offset also exist in the
 * component, and their setters change both copies or neither.
 */
#include <algorithm>

#include "InternalCalls.g.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Script/Calls/PhysicsBodyTarget.h"
#include "Tovin/Script/ScriptCall.h"

// The character controller rows. Without a controller (the scene is not playing) a call does nothing and a
// getter returns zero, silently; so does a null vector or quaternion. Values that are not finite are
// refused before they reach the controller.
namespace Tovin::InternalCalls {

namespace {

// The controller and the argument it is to take: null when there is none, the pointer is null or the value
// is refused.
template <typename T>
Ref<CharacterController> ControllerTaking(ScriptCall& call, uint64_t entityID, const T* value, const char* role)
{
    // The order of the tests matters: the pointer must be known to be non-null before it is
    // dereferenced for the finite test. The role names the argument to that test.
    Ref<CharacterController> controller = FindController(call, entityID);
    if (!controller || !value || !call.Finite(*value, role))
        return nullptr;
    return controller;
}

// Writes through out only when both the controller and the pointer exist. Otherwise the caller's
// vector keeps what it held before the call, so a script sees zero only if the vector started as
// zero.
template <typename Read>
void GetOut(const char* name, uint64_t entityID, glm::vec3* out, Read read)
{
    ScriptCall call(name);
    Ref<CharacterController> controller = FindController(call, entityID);
    if (controller && out)
        *out = read(*controller);
}

} // namespace

int32_t CharacterControllerComponent_GetIsGravityEnabled(uint64_t entityID)
{
    ScriptCall call("CharacterControllerComponent_GetIsGravityEnabled");
    Ref<CharacterController> controller = FindController(call, entityID);
    // The controller test comes first, so a null reference is never followed; the resulting bool
    // converts to 1 or 0.
    return controller && controller->IsGravityEnabled();
}

void CharacterControllerComponent_SetIsGravityEnabled(uint64_t entityID, int32_t enabled)
{
    ScriptCall call("CharacterControllerComponent_SetIsGravityEnabled");
    if (Ref<CharacterController> controller = FindController(call, entityID))
        controller->SetGravityEnabled(enabled != 0);
}

// Degrees, kept within [0, 90] in the component and the controller alike.
void CharacterControllerComponent_SetSlopeLimit(uint64_t entityID, float degrees)
{
    ScriptCall call("CharacterControllerComponent_SetSlopeLimit");
    Ref<CharacterController> controller = FindController(call, entityID);
    // The finite test has to precede the clamp: NaN fails both comparisons inside std::clamp and
    // would come out unchanged.
    if (!controller || !call.Finite(degrees, "degrees"))
        return;
    // The component is looked up before anything is written. If it is missing, the controller
    // keeps its old limit too, and the two cannot drift apart here.
    auto* component = call.Component<CharacterControllerComponent>(entityID);
    if (!component)
        return;
    // For example, 120 becomes 90 and -5 becomes 0; 45 passes unchanged.
    const float limit = std::clamp(degrees, 0.0f, 90.0f);
    component->SlopeLimit = limit;
    controller->SetSlopeLimit(limit);
}

void CharacterControllerComponent_SetStepOffset(uint64_t entityID, float offset)
{
    ScriptCall call("CharacterControllerComponent_SetStepOffset");
    Ref<CharacterController> controller = FindController(call, entityID);
    if (!controller || !call.Finite(offset, "offset"))
        return;
    auto* component = call.Component<CharacterControllerComponent>(entityID);
    if (!component)
        return;
    // Unlike the slope limit, the offset is stored and forwarded as given, with no range applied
    // here.
    component->StepOffset = offset;
    controller->SetStepOffset(offset);
}

void CharacterControllerComponent_SetTranslation(uint64_t entityID, glm::vec3* position)
{
    ScriptCall call("CharacterControllerComponent_SetTranslation");
    if (auto controller = ControllerTaking(call, entityID, position, "position"))
        controller->SetTranslation(*position);
}

void CharacterControllerComponent_SetRotation(uint64_t entityID, glm::quat* rotation)
{
    ScriptCall call("CharacterControllerComponent_SetRotation");
    if (auto controller = ControllerTaking(call, entityID, rotation, "rotation"))
        controller->SetRotation(*rotation);
}

// The displacement is handed over as it is: no time step is multiplied in here, so a script that
// thinks in speeds has to scale by its own frame time first.
void CharacterControllerComponent_Move(uint64_t entityID, glm::vec3* displacement)
{
    ScriptCall call("CharacterControllerComponent_Move");
    if (auto controller = ControllerTaking(call, entityID, displacement, "displacement"))
        controller->Move(*displacement);
}

void CharacterControllerComponent_Rotate(uint64_t entityID, glm::quat* rotation)
{
    ScriptCall call("CharacterControllerComponent_Rotate");
    if (auto controller = ControllerTaking(call, entityID, rotation, "rotation"))
        controller->Rotate(*rotation);
}

void CharacterControllerComponent_Jump(uint64_t entityID, float jumpPower)
{
    ScriptCall call("CharacterControllerComponent_Jump");
    Ref<CharacterController> controller = FindController(call, entityID);
    // The power arrives by value, so there is no pointer to test and the shared helper for pointer
    // arguments is not needed.
    if (controller && call.Finite(jumpPower, "jumpPower"))
        controller->Jump(jumpPower);
}

void CharacterControllerComponent_GetLinearVelocity(uint64_t entityID, glm::vec3* velocity)
{
    GetOut("CharacterControllerComponent_GetLinearVelocity", entityID, velocity,
           [](CharacterController& controller) { return controller.GetLinearVelocity(); });
}

void CharacterControllerComponent_SetLinearVelocity(uint64_t entityID, glm::vec3* velocity)
{
    ScriptCall call("CharacterControllerComponent_SetLinearVelocity");
    if (auto controller = ControllerTaking(call, entityID, velocity, "velocity"))
        controller->SetLinearVelocity(*velocity);
}

void CharacterControllerComponent_GetAngularVelocity(uint64_t entityID, glm::vec3* velocity)
{
    GetOut("CharacterControllerComponent_GetAngularVelocity", entityID, velocity,
           [](CharacterController& controller) { return controller.GetAngularVelocity(); });
}

void CharacterControllerComponent_SetAngularVelocity(uint64_t entityID, glm::vec3* velocity)
{
    ScriptCall call("CharacterControllerComponent_SetAngularVelocity");
    if (auto controller = ControllerTaking(call, entityID, velocity, "velocity"))
        controller->SetAngularVelocity(*velocity);
}

int32_t CharacterControllerComponent_IsGrounded(uint64_t entityID)
{
    ScriptCall call("CharacterControllerComponent_IsGrounded");
    Ref<CharacterController> controller = FindController(call, entityID);
    return controller && controller->IsGrounded();
}

uint8_t CharacterControllerComponent_GetCollisionFlags(uint64_t entityID)
{
    ScriptCall call("CharacterControllerComponent_GetCollisionFlags");
    Ref<CharacterController> controller = FindController(call, entityID);
    // Zero also stands for a missing controller, so a caller cannot tell that case from a
    // controller that reports no flags.
    return controller ? controller->GetCollisionFlags() : 0;
}

} // namespace Tovin::InternalCalls

/*
 * Carries script calls over to the live 3D physics body of an entity. A typical row opens a
 * ScriptCall under its own name, gets the body from FindBody on that call and acts only when there
 * is one; the templates at the top hold this path for plain getters, for getters that write
 * through a pointer and for setters that also update the component. The layer name and the body
 * type start from RigidBodyComponent instead, so these two work without a live body. Nothing is
 * kept between calls.
 */
#include <cmath>
#include <string>

#include "InternalCalls.g.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Project/PhysicsLayer.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Script/Calls/PhysicsBodyTarget.h"
#include "Tovin/Script/ScriptCall.h"

// The rigid body rows that talk to the live body. Without a body (the scene is not playing) a call does
// nothing and a getter returns zero, silently; a value that is not finite is refused before it reaches the
// physics world. The drag and maximum-velocity setters write the component after the body.
namespace Tovin::InternalCalls {

namespace {

// The return type of read becomes the result type, and without a body that type is
// value-initialized: a float row gives 0.0f, an int32_t row 0. The 0 of a flag row can therefore
// mean either false or no body.
template <typename Read>
auto GetFromBody(const char* name, uint64_t entityID, Read read) -> decltype(read(std::declval<PhysicsBody&>()))
{
    ScriptCall call(name);
    Ref<PhysicsBody> body = FindBody(call, entityID);
    return body ? read(*body) : decltype(read(*body)){};
}

// Unlike GetFromBody, this writes nothing when there is no body: *out keeps what the caller had in
// it, so a caller who needs a zero there has to set it first.
template <typename Read>
void GetOutFromBody(const char* name, uint64_t entityID, glm::vec3* out, const char* role, Read read)
{
    ScriptCall call(name);
    Ref<PhysicsBody> body = FindBody(call, entityID);
    // The pointer is looked at only once there is a body, so a null one goes unreported while the
    // scene is not playing.
    if (body && call.NotNull(out, role))
        *out = read(*body);
}

// The body's setter, then the component's field, for the values a script may tune while playing.
template <typename Write>
void SetOnBodyAndComponent(const char* name, uint64_t entityID, float value, float RigidBodyComponent::*field,
                           Write write)
{
    ScriptCall call(name);
    Ref<PhysicsBody> body = FindBody(call, entityID);
    // Without a live body the component is left alone too, so these setters cannot prepare a value
    // before the scene plays.
    if (!body)
        return;
    write(*body, value);
    // The component is taken from the body's entity, and field picks which of its floats to write.
    // SetLinearDrag with 0.5 calls the body's SetLinearDrag(0.5) and then stores 0.5 in
    // LinearDrag; if the component is missing, the body has already been given the new value.
    if (auto* component = call.Component<RigidBodyComponent>(body->GetEntity()))
        component->*field = value;
}

// Euler angles in radians, X then Y then Z, as the kinematic target takes them.
glm::quat QuaternionOfEuler(const glm::vec3& euler)
{
    // A unit quaternion is built from half of each rotation angle, hence the 0.5 in both lines.
    const glm::vec3 c = glm::cos(euler * 0.5f);
    const glm::vec3 s = glm::sin(euler * 0.5f);
    // glm::quat takes w first here, then x, y and z. For a quarter turn about Z, euler (0, 0,
    // 1.5708), c is (1, 1, 0.7071) and s is (0, 0, 0.7071), which gives w 0.7071, x 0, y 0 and z
    // 0.7071. Zero angles give the identity (1, 0, 0, 0). The signs belong to this axis order;
    // another order needs other signs.
    return glm::quat(c.x * c.y * c.z + s.x * s.y * s.z, s.x * c.y * c.z - c.x * s.y * s.z,
                     c.x * s.y * c.z + s.x * c.y * s.z, c.x * c.y * s.z - s.x * s.y * c.z);
}

// The layer goes to the body and the component together.
void MoveToLayer(ScriptCall& call, PhysicsBody& body, uint32_t layerID)
{
    // The caller has to have checked the layer, as both rows using this do. GetLayerName reads
    // LayerID from the component, so a body moved without its component would go on reporting the
    // old layer name.
    body.SetLayer(layerID);
    if (auto* component = call.Component<RigidBodyComponent>(body.GetEntity()))
        component->LayerID = layerID;
}

} // namespace

void RigidBodyComponent_AddForce(uint64_t entityID, glm::vec3* force, uint8_t mode)
{
    ScriptCall call("RigidBodyComponent_AddForce");
    Ref<PhysicsBody> body = FindBody(call, entityID);
    // The body comes first in the test, so a null or non-finite force is reported only when there
    // is a body to push.
    if (body && ReadsFinite(call, force, "force"))
        body->AddForce(*force, ForceMode(mode), true);
}

void RigidBodyComponent_AddForceAtLocation(uint64_t entityID, glm::vec3* force, glm::vec3* location, uint8_t mode)
{
    ScriptCall call("RigidBodyComponent_AddForceAtLocation");
    Ref<PhysicsBody> body = FindBody(call, entityID);
    // The force is checked before the location and a failure ends the test, so a call with both
    // bad reports just the force.
    if (body && ReadsFinite(call, force, "force") && ReadsFinite(call, location, "location"))
        body->AddForceAtLocation(*force, *location, ForceMode(mode), true);
}

void RigidBodyComponent_AddTorque(uint64_t entityID, glm::vec3* torque)
{
    ScriptCall call("RigidBodyComponent_AddTorque");
    Ref<PhysicsBody> body = FindBody(call, entityID);
    if (body && ReadsFinite(call, torque, "torque"))
        body->AddTorque(*torque, true);
}

// Only a falloff of 1 is linear; any other number, 0 and 2 alike, is taken as constant. The
// impulse goes to this entity's body alone, whereas Physics_AddRadialImpulse hands it to the
// physics scene.
void RigidBodyComponent_AddRadialImpulse(uint64_t entityID, glm::vec3* origin, float radius, float strength,
                                         int32_t falloff, int32_t velocityChange)
{
    ScriptCall call("RigidBodyComponent_AddRadialImpulse");
    Ref<PhysicsBody> body = FindBody(call, entityID);
    if (body && ReadsFinite(call, origin, "origin") && call.Finite(radius, "radius") &&
        call.Finite(strength, "strength"))
        body->AddRadialImpulse(*origin, radius, strength, falloff == 1 ? FalloffMode::Linear : FalloffMode::Constant,
                               velocityChange != 0);
}

void RigidBodyComponent_GetLinearVelocity(uint64_t entityID, glm::vec3* velocity)
{
    GetOutFromBody("RigidBodyComponent_GetLinearVelocity", entityID, velocity, "velocity",
                   [](PhysicsBody& body) { return body.GetLinearVelocity(); });
}

void RigidBodyComponent_SetLinearVelocity(uint64_t entityID, glm::vec3* velocity)
{
    ScriptCall call("RigidBodyComponent_SetLinearVelocity");
    Ref<PhysicsBody> body = FindBody(call, entityID);
    // A null velocity is dropped without a report, unlike a null force above. The angular velocity
    // setter and Rotate treat their pointer the same way.
    if (body && velocity && call.Finite(*velocity, "velocity"))
        body->SetLinearVelocity(*velocity);
}

void RigidBodyComponent_GetAngularVelocity(uint64_t entityID, glm::vec3* velocity)
{
    GetOutFromBody("RigidBodyComponent_GetAngularVelocity", entityID, velocity, "velocity",
                   [](PhysicsBody& body) { return body.GetAngularVelocity(); });
}

void RigidBodyComponent_SetAngularVelocity(uint64_t entityID, glm::vec3* velocity)
{
    ScriptCall call("RigidBodyComponent_SetAngularVelocity");
    Ref<PhysicsBody> body = FindBody(call, entityID);
    if (body && velocity && call.Finite(*velocity, "velocity"))
        body->SetAngularVelocity(*velocity);
}

// The limit comes from the body, not from the component's MaxLinearVelocity, so it reads 0 while
// the scene is not playing, whatever the component holds.
float RigidBodyComponent_GetMaxLinearVelocity(uint64_t entityID)
{
    return GetFromBody("RigidBodyComponent_GetMaxLinearVelocity", entityID,
                       [](PhysicsBody& body) { return body.GetMaxLinearVelocity(); });
}

void RigidBodyComponent_SetMaxLinearVelocity(uint64_t entityID, float maximum)
{
    SetOnBodyAndComponent("RigidBodyComponent_SetMaxLinearVelocity", entityID, maximum,
                          &RigidBodyComponent::MaxLinearVelocity,
                          [](PhysicsBody& body, float value) { body.SetMaxLinearVelocity(value); });
}

float RigidBodyComponent_GetMaxAngularVelocity(uint64_t entityID)
{
    return GetFromBody("RigidBodyComponent_GetMaxAngularVelocity", entityID,
                       [](PhysicsBody& body) { return body.GetMaxAngularVelocity(); });
}

void RigidBodyComponent_SetMaxAngularVelocity(uint64_t entityID, float maximum)
{
    SetOnBodyAndComponent("RigidBodyComponent_SetMaxAngularVelocity", entityID, maximum,
                          &RigidBodyComponent::MaxAngularVelocity,
                          [](PhysicsBody& body, float value) { body.SetMaxAngularVelocity(value); });
}

void RigidBodyComponent_SetLinearDrag(uint64_t entityID, float drag)
{
    SetOnBodyAndComponent("RigidBodyComponent_SetLinearDrag", entityID, drag, &RigidBodyComponent::LinearDrag,
                          [](PhysicsBody& body, float value) { body.SetLinearDrag(value); });
}

void RigidBodyComponent_SetAngularDrag(uint64_t entityID, float drag)
{
    SetOnBodyAndComponent("RigidBodyComponent_SetAngularDrag", entityID, drag, &RigidBodyComponent::AngularDrag,
                          [](PhysicsBody& body, float value) { body.SetAngularDrag(value); });
}

void RigidBodyComponent_Rotate(uint64_t entityID, glm::vec3* rotation)
{
    ScriptCall call("RigidBodyComponent_Rotate");
    Ref<PhysicsBody> body = FindBody(call, entityID);
    if (body && rotation && call.Finite(*rotation, "rotation"))
        body->Rotate(*rotation);
}

void RigidBodyComponent_SetLayer(uint64_t entityID, uint32_t layer)
{
    ScriptCall call("RigidBodyComponent_SetLayer");
    Ref<PhysicsBody> body = FindBody(call, entityID);
    // An invalid layer ID is ignored without a report and leaves body and component as they were;
    // MoveToLayer relies on this check.
    if (body && PhysicsLayerManager::IsLayerValid(layer))
        MoveToLayer(call, *body, layer);
}

Brenn::String RigidBodyComponent_GetLayerName(uint64_t entityID)
{
    ScriptCall call("RigidBodyComponent_GetLayerName");
    auto* component = call.Component<RigidBodyComponent>(entityID);
    // A missing component or an invalid layer gives a default String, and GetLayer is asked only
    // for an ID that passed the check. No body is needed, so the name can be read while the scene
    // is not playing.
    if (!component || !PhysicsLayerManager::IsLayerValid(component->LayerID))
        return Brenn::String{};
    return Brenn::String::New(PhysicsLayerManager::GetLayer(component->LayerID).Name);
}

void RigidBodyComponent_SetLayerByName(uint64_t entityID, Brenn::String name)
{
    ScriptCall call("RigidBodyComponent_SetLayerByName");
    Ref<PhysicsBody> body = FindBody(call, entityID);
    // A null name is dropped silently, before the std::string below is built from it.
    if (!body || name.IsNull())
        return;
    const std::string layerName(name);
    // The name is turned into an ID only once it is known to be valid; an unknown name changes
    // nothing.
    if (PhysicsLayerManager::IsLayerValidByName(layerName))
        MoveToLayer(call, *body, PhysicsLayerManager::GetLayerByName(layerName).LayerID);
}

float RigidBodyComponent_GetMass(uint64_t entityID)
{
    return GetFromBody("RigidBodyComponent_GetMass", entityID, [](PhysicsBody& body) { return body.GetMass(); });
}

// The body's mass only: the component keeps the mass the scene was saved with.
void RigidBodyComponent_SetMass(uint64_t entityID, float mass)
{
    ScriptCall call("RigidBodyComponent_SetMass");
    Ref<PhysicsBody> body = FindBody(call, entityID);
    if (body && call.Finite(mass, "mass"))
        body->SetMass(mass);
}

// Only a component that allows it changes type while playing; the live body follows when the entity's
// scene has a physics scene.
void RigidBodyComponent_SetBodyType(uint64_t entityID, int32_t type)
{
    ScriptCall call("RigidBodyComponent_SetBodyType");
    Entity entity = call.Entity(entityID);
    auto* component = call.Component<RigidBodyComponent>(entity);
    // A type equal to the current one ends here, so repeating a call does not reach the physics
    // scene again.
    if (!component || component->BodyType == type || !component->EnableDynamicTypeChange)
        return;
    // The component takes the type first and keeps it even when no physics scene is found below.
    component->BodyType = type;
    // The scene is looked up by the entity's own scene ID. When none is found, physics stays null
    // and the live body step is skipped.
    Ref<Scene> scene = Scene::GetScene(entity.GetSceneUUID());
    if (Ref<PhysicsScene> physics = scene ? scene->GetPhysicsScene() : nullptr)
        physics->SetBodyType(entity, type);
}

int32_t RigidBodyComponent_IsTrigger(uint64_t entityID)
{
    return GetFromBody("RigidBodyComponent_IsTrigger", entityID,
                       [](PhysicsBody& body) { return int32_t(body.IsTrigger()); });
}

void RigidBodyComponent_SetTrigger(uint64_t entityID, int32_t isTrigger)
{
    ScriptCall call("RigidBodyComponent_SetTrigger");
    if (Ref<PhysicsBody> body = FindBody(call, entityID))
        body->SetTrigger(isTrigger != 0);
}

void RigidBodyComponent_MoveKinematic(uint64_t entityID, glm::vec3* targetPosition, glm::vec3* targetRotation,
                                      float deltaSeconds)
{
    ScriptCall call("RigidBodyComponent_MoveKinematic");
    Ref<PhysicsBody> body = FindBody(call, entityID);
    // A missing pointer ends the call without a report, before anything is read through either
    // one.
    if (!body || !targetPosition || !targetRotation)
        return;
    // All three values have to pass before the body is touched, so a bad rotation cannot leave a
    // move half done.
    if (call.Finite(*targetPosition, "targetPosition") && call.Finite(*targetRotation, "targetRotation") &&
        call.Finite(deltaSeconds, "deltaSeconds"))
        body->MoveKinematic(*targetPosition, QuaternionOfEuler(*targetRotation), deltaSeconds);
}

void RigidBodyComponent_SetAxisLock(uint64_t entityID, uint32_t axis, int32_t locked, int32_t forceWake)
{
    ScriptCall call("RigidBodyComponent_SetAxisLock");
    // The axis is passed on as the script gave it; locked and forceWake count as true for any
    // nonzero value.
    if (Ref<PhysicsBody> body = FindBody(call, entityID))
        body->SetAxisLock(axis, locked != 0, forceWake != 0);
}

int32_t RigidBodyComponent_IsAxisLocked(uint64_t entityID, uint32_t axis)
{
    // The axis is captured because GetFromBody hands its lambda nothing but the body.
    return GetFromBody("RigidBodyComponent_IsAxisLocked", entityID,
                       [axis](PhysicsBody& body) { return int32_t(body.IsAxisLocked(axis)); });
}

uint32_t RigidBodyComponent_GetLockedAxes(uint64_t entityID)
{
    return GetFromBody("RigidBodyComponent_GetLockedAxes", entityID,
                       [](PhysicsBody& body) { return body.GetLockedAxes(); });
}

int32_t RigidBodyComponent_IsSleeping(uint64_t entityID)
{
    return GetFromBody("RigidBodyComponent_IsSleeping", entityID,
                       [](PhysicsBody& body) { return int32_t(body.IsSleeping()); });
}

void RigidBodyComponent_SetIsSleeping(uint64_t entityID, int32_t sleeping)
{
    ScriptCall call("RigidBodyComponent_SetIsSleeping");
    if (Ref<PhysicsBody> body = FindBody(call, entityID))
        body->SetSleepState(sleeping != 0);
}

int32_t RigidBodyComponent_IsGravityEnabled(uint64_t entityID)
{
    // A script cannot tell from a 0 whether gravity is off or the entity has no live body.
    return GetFromBody("RigidBodyComponent_IsGravityEnabled", entityID,
                       [](PhysicsBody& body) { return int32_t(body.IsGravityEnabled()); });
}

void RigidBodyComponent_SetIsGravityEnabled(uint64_t entityID, int32_t enabled)
{
    ScriptCall call("RigidBodyComponent_SetIsGravityEnabled");
    if (Ref<PhysicsBody> body = FindBody(call, entityID))
        body->SetGravityEnabled(enabled != 0);
}

} // namespace Tovin::InternalCalls

#include <cmath>

#include <fmt/format.h>
#include <box2d/b2_body.h>

#include "InternalCalls.g.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Script/Calls/PhysicsBodyTarget.h"
#include "Tovin/Script/ScriptCall.h"

// The 2D rigid body rows, over the Box2D body the component holds while the scene plays. Without a body
// a call does nothing and a getter returns zero, silently. Pushes act only on dynamic bodies that are
// awake (or woken by the call); values that are not finite are refused.
namespace Tovin::InternalCalls {

namespace {

b2Vec2 ToBox2D(const glm::vec2& v) { return {v.x, v.y}; }
glm::vec2 FromBox2D(const b2Vec2& v) { return {v.x, v.y}; }

// The entity's component and its live body; null body without one (the component is reported missing).
struct Target {
    RigidBody2DComponent* Component = nullptr;
    b2Body* Body = nullptr;
};

Target FindTarget(ScriptCall& call, uint64_t entityID)
{
    auto* component = call.Component<RigidBody2DComponent>(entityID);
    return {component, component ? component->RuntimeBody : nullptr};
}

// The body a push may act on: a dynamic one, woken when asked, and awake.
b2Body* PushTarget(ScriptCall& call, uint64_t entityID, bool wake)
{
    Target target = FindTarget(call, entityID);
    if (!target.Body || target.Component->BodyType != RigidBody2DComponent::Type::Dynamic ||
        target.Body->GetType() != b2_dynamicBody)
        return nullptr;
    if (wake && !target.Body->IsAwake())
        target.Body->SetAwake(true);
    return target.Body->IsAwake() ? target.Body : nullptr;
}

template <typename Read>
auto Get(const char* name, uint64_t entityID, Read read) -> decltype(read(std::declval<b2Body&>()))
{
    ScriptCall call(name);
    b2Body* body = FindTarget(call, entityID).Body;
    return body ? read(*body) : decltype(read(*body)){};
}

} // namespace

void RigidBody2DComponent_GetTranslation(uint64_t entityID, glm::vec2* position)
{
    ScriptCall call("RigidBody2DComponent_GetTranslation");
    Target target = FindTarget(call, entityID);
    if (target.Component && call.NotNull(position, "position"))
        *position = target.Body ? FromBox2D(target.Body->GetPosition()) : glm::vec2(0.0f);
}

void RigidBody2DComponent_SetTranslation(uint64_t entityID, glm::vec2* position)
{
    ScriptCall call("RigidBody2DComponent_SetTranslation");
    b2Body* body = FindTarget(call, entityID).Body;
    if (body && ReadsFinite(call, position, "position"))
        body->SetTransform(ToBox2D(*position), body->GetAngle());
}

float RigidBody2DComponent_GetRotation(uint64_t entityID)
{
    return Get("RigidBody2DComponent_GetRotation", entityID, [](b2Body& body) { return body.GetAngle(); });
}

void RigidBody2DComponent_SetRotation(uint64_t entityID, float angle)
{
    ScriptCall call("RigidBody2DComponent_SetRotation");
    b2Body* body = FindTarget(call, entityID).Body;
    if (body && call.Finite(angle, "angle"))
        body->SetTransform(body->GetPosition(), angle);
}

float RigidBody2DComponent_GetMass(uint64_t entityID)
{
    return Get("RigidBody2DComponent_GetMass", entityID, [](b2Body& body) { return body.GetMass(); });
}

// The mass changes; the inertia about the centre of mass stays (Box2D's mass data holds it about the
// body origin). Box2D takes a mass that is not positive as 1, and stops the process on an inertia about
// the centre that is not positive: a mass so large that the origin's inertia swallows the centre's is
// refused.
void RigidBody2DComponent_SetMass(uint64_t entityID, float mass)
{
    ScriptCall call("RigidBody2DComponent_SetMass");
    Target target = FindTarget(call, entityID);
    if (!target.Body || !call.Finite(mass, "mass"))
        return;
    b2MassData data;
    target.Body->GetMassData(&data);
    const float offset = b2Dot(data.center, data.center);
    const float aboutCentre = data.I - data.mass * offset;
    const float taken = mass > 0.0f ? mass : 1.0f;
    data.mass = mass;
    // A body without rotational inertia (fixed rotation, no fixture area) keeps none.
    data.I = aboutCentre > 0.0f ? aboutCentre + taken * offset : 0.0f;
    if (aboutCentre > 0.0f && !(std::isfinite(data.I) && data.I - taken * offset > 0.0f)) {
        call.ReportWarning(fmt::format("mass {} leaves the body no rotational inertia", mass));
        return;
    }
    target.Body->SetMassData(&data);
    target.Component->Mass = mass;
}

void RigidBody2DComponent_GetLinearVelocity(uint64_t entityID, glm::vec2* velocity)
{
    ScriptCall call("RigidBody2DComponent_GetLinearVelocity");
    b2Body* body = FindTarget(call, entityID).Body;
    if (body && call.NotNull(velocity, "velocity"))
        *velocity = FromBox2D(body->GetLinearVelocity());
}

void RigidBody2DComponent_SetLinearVelocity(uint64_t entityID, glm::vec2* velocity)
{
    ScriptCall call("RigidBody2DComponent_SetLinearVelocity");
    b2Body* body = FindTarget(call, entityID).Body;
    if (body && body->GetType() != b2_staticBody && ReadsFinite(call, velocity, "velocity"))
        body->SetLinearVelocity(ToBox2D(*velocity));
}

float RigidBody2DComponent_GetGravityScale(uint64_t entityID)
{
    return Get("RigidBody2DComponent_GetGravityScale", entityID, [](b2Body& body) { return body.GetGravityScale(); });
}

void RigidBody2DComponent_SetGravityScale(uint64_t entityID, float scale)
{
    ScriptCall call("RigidBody2DComponent_SetGravityScale");
    Target target = FindTarget(call, entityID);
    if (!target.Body || !call.Finite(scale, "scale"))
        return;
    target.Body->SetGravityScale(scale);
    target.Component->GravityScale = scale;
}

void RigidBody2DComponent_ApplyLinearImpulse(uint64_t entityID, glm::vec2* impulse, glm::vec2* offset, int32_t wake)
{
    ScriptCall call("RigidBody2DComponent_ApplyLinearImpulse");
    if (!ReadsFinite(call, impulse, "impulse") || !ReadsFinite(call, offset, "offset"))
        return;
    if (b2Body* body = PushTarget(call, entityID, wake != 0))
        body->ApplyLinearImpulse(ToBox2D(*impulse), body->GetWorldCenter() + ToBox2D(*offset), false);
}

void RigidBody2DComponent_ApplyAngularImpulse(uint64_t entityID, float impulse, int32_t wake)
{
    ScriptCall call("RigidBody2DComponent_ApplyAngularImpulse");
    if (!call.Finite(impulse, "impulse"))
        return;
    if (b2Body* body = PushTarget(call, entityID, wake != 0))
        body->ApplyAngularImpulse(impulse, false);
}

void RigidBody2DComponent_AddForce(uint64_t entityID, glm::vec2* force, glm::vec2* offset, int32_t wake)
{
    ScriptCall call("RigidBody2DComponent_AddForce");
    if (!ReadsFinite(call, force, "force") || !ReadsFinite(call, offset, "offset"))
        return;
    if (b2Body* body = PushTarget(call, entityID, wake != 0))
        body->ApplyForce(ToBox2D(*force), body->GetWorldCenter() + ToBox2D(*offset), false);
}

void RigidBody2DComponent_AddTorque(uint64_t entityID, float torque, int32_t wake)
{
    ScriptCall call("RigidBody2DComponent_AddTorque");
    if (!call.Finite(torque, "torque"))
        return;
    if (b2Body* body = PushTarget(call, entityID, wake != 0))
        body->ApplyTorque(torque, false);
}

} // namespace Tovin::InternalCalls

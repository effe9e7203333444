/*
 * Turns an entity's colliders and RigidBodyComponent into a btRigidBody, then maps the engine's
 * body operations onto Bullet calls. Poses cross the border through ToCenterOfMass and
 * GetBodyTransform, because Bullet's frame sits at the centre of mass while callers speak of the
 * body's origin. Building can end early without a native body; such a body reports itself as
 * static, so the motion-type guards also keep callers off a null m_Body. The native body joins the
 * world only in AddToWorld, and later changes of layer or motion type re-add it so that the world
 * files it anew.
 */
#include "Tovin/Physics/Bullet/BulletBody.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Physics/Bullet/BulletMath.h"
#include "Tovin/Physics/Bullet/BulletScene.h"
#include "Tovin/Project/PhysicsLayer.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {

// The values a contact uses when the touched shape has no material of its own.
constexpr float DefaultFriction = 0.2f;
constexpr float DefaultRestitution = 0.0f;

const std::string& NameOf(Entity entity)
{
    // Static because the function returns a reference, which has to outlive the call.
    static const std::string s_Unnamed = "Unnamed";
    return entity.HasComponent<TagComponent>() ? entity.GetComponent<TagComponent>().Tag : s_Unnamed;
}

glm::vec3 ClampLength(const glm::vec3& v, float maxLength)
{
    // With a limit of 2.5, (3, 4, 0) has length 5 and is scaled by 0.5 to (1.5, 2, 0). A limit of
    // 0 stops the vector altogether.
    const float length = glm::length(v);
    if (length > maxLength && length > 0.0f)
        return v * (maxLength / length);
    return v;
}

// Gives 0 for a locked axis and 1 for a free one, so multiplying by the result removes motion on
// the locked axes: only x locked gives (0, 1, 1).
btVector3 AxisFactors(uint32_t locked, uint32_t x, uint32_t y, uint32_t z)
{
    return btVector3((locked & x) ? 0.0f : 1.0f, (locked & y) ? 0.0f : 1.0f, (locked & z) ? 0.0f : 1.0f);
}

// A compound first: the one made for the body's own entity (nested compounds are appended before it and
// hold only their own members), else the first compound; without one, the first shape gathered.
Ref<PhysicsShape> ChooseBodyShape(const ShapeCollection& shapes, Entity owner)
{
    for (const ShapeType type : {ShapeType::ImmutableCompound, ShapeType::MutableCompound}) {
        for (const Ref<PhysicsShape>& shape : shapes.Get(type)) {
            if (shape->GetEntity() == owner)
                return shape;
        }
    }
    for (const ShapeType type : {ShapeType::ImmutableCompound, ShapeType::MutableCompound}) {
        if (shapes.Contains(type))
            return shapes.Get(type).front();
    }
    // Needs at least one gathered shape; Build returns on an empty collection before it calls
    // this.
    return shapes.GetEntries().front().second.front();
}

bool IsIdentity(const btTransform& transform)
{
    // The squared length means an offset under about 1e-6 units. The absolute value is taken
    // because q and -q are the same rotation, so w near -1 is also no turn.
    return transform.getOrigin().length2() < 1e-12f && std::abs(transform.getRotation().w()) > 1.0f - 1e-6f;
}

uint32_t CountPlainColliders(Entity entity)
{
    // Each bool counts as 0 or 1. The sum only decides whether Build warns about colliders that go
    // unused.
    return uint32_t(entity.HasComponent<BoxColliderComponent>()) + uint32_t(entity.HasComponent<SphereColliderComponent>()) +
           uint32_t(entity.HasComponent<CapsuleColliderComponent>()) + uint32_t(entity.HasComponent<MeshColliderComponent>());
}

} // namespace

BulletBody::BulletBody(BulletScene& scene, Entity entity) : PhysicsBody(entity), m_Scene(scene)
{
    // Bullet's default constructors leave these two uninitialised, and Build can return before it
    // computes them.
    m_CenterOfMass.setIdentity();
    m_LocalInertia.setZero();
    Build();
}

BulletBody::~BulletBody()
{
    // Without a native body no slot in the scene is held, so there is nothing to give back.
    if (m_Body)
        DestroyNativeBody();
}

void BulletBody::Build()
{
    Scene* scene = m_Entity.GetScene();
    TV_CORE_VERIFY(scene, "No scene active?");
    RigidBodyComponent& component = m_Entity.GetComponent<RigidBodyComponent>();
    m_LockedAxes = component.LockedAxes;
    // An unknown type leaves the entity without a native body instead of falling back to static,
    // as SetMotionType does.
    if (component.BodyType < Static || component.BodyType > Kinematic)
        return;
    const MotionType type = MotionType(component.BodyType);
    const TransformComponent world = scene->GetWorldSpaceTransform(m_Entity);

    CreateCollisionShape(m_Entity, false);
    if (m_Shapes.IsEmpty())
        return;
    Ref<PhysicsShape> chosen = ChooseBodyShape(m_Shapes, m_Entity);
    btCollisionShape* shape = chosen->GetShape(0);
    if (!shape) {
        if (type == Static)
            TV_CORE_INFO_TAG("Physics", "Failed to create static PhysicsBody, no collision shape provided!");
        else
            TV_CORE_INFO_TAG("Physics", "Failed to create dynamic PhysicsBody, no collision shape provided!");
        m_Shapes.Clear();
        return;
    }
    if (!m_Entity.HasComponent<CompoundColliderComponent>()) {
        const uint32_t colliders = CountPlainColliders(m_Entity);
        if (colliders > 1)
            TV_CORE_WARN_TAG("Physics", "Entity '{}' has {} collider components but no CompoundColliderComponent; only the first is used",
                             m_Entity.Name(), colliders);
    }
    // The fallback is written into the component itself, so the entity keeps layer 0 from here on.
    if (!PhysicsLayerManager::IsLayerValid(component.LayerID)) {
        component.LayerID = 0;
        TV_CONSOLE_LOG_WARN("Entity '{}' has a RigidBodyComponent with an invalid layer set! Using the Default layer.",
                            NameOf(m_Entity));
    }
    // The last step that can fail. Reserving after the other checks means no earlier return has to
    // release the slot, and from here on a native body is certain to be made, which
    // DestroyNativeBody pairs with ReleaseBody.
    if (!m_Scene.ReserveBody()) {
        TV_CORE_ERROR_TAG("Physics", "Failed to create PhysicsBody! This means we don't have enough space to store more RigidBodies!");
        m_Shapes.Clear();
        return;
    }

    // The body weighs Mass, spread over the compound's children by volume; the children are re-based on
    // the centre of mass, which becomes Bullet's body frame.
    m_Mass = component.Mass > 0.0f ? component.Mass : 1.0f;
    // The cast relies on GetShape(0) handing out a compound even for a lone collider; the child
    // loops below depend on it.
    auto* compound = static_cast<btCompoundShape*>(shape);
    const int children = compound->getNumChildShapes();
    std::vector<btScalar> masses(size_t(children), 0.0f);
    float totalVolume = 0.0f;
    for (int i = 0; i < children; i++) {
        // Each child's user pointer leads back to the PhysicsShape that knows its volume. A child
        // without one counts as volume 0.
        const auto* owner = static_cast<const PhysicsShape*>(compound->getChildShape(i)->getUserPointer());
        masses[size_t(i)] = owner ? owner->GetVolume() : 0.0f;
        totalVolume += masses[size_t(i)];
    }
    // With mass 10 and volumes 1 and 3 the children weigh 2.5 and 7.5. If no volume is known, the
    // mass is split evenly, which also avoids a division by zero.
    for (btScalar& mass : masses)
        mass = totalVolume > 0.0f ? m_Mass * mass / totalVolume : m_Mass / float(children);
    btTransform principal;
    // Fills principal with the centre of mass and the principal axes, and m_LocalInertia with the
    // inertia about those axes. Bullet stores inertia as a diagonal, so the body frame must line
    // up with them.
    compound->calculatePrincipalAxisTransform(masses.data(), principal, m_LocalInertia);
    // Moving the children by the inverse cancels the m_CenterOfMass later multiplied into every
    // pose, so the shapes stay where the entity has them. With the centre of mass at x = 2, a
    // child at x = 2 moves to 0. The false argument puts off the bounds update, which is then done
    // once after the loop.
    const btTransform toPrincipal = principal.inverse();
    for (int i = 0; i < children; i++)
        compound->updateChildTransform(i, toPrincipal * compound->getChildTransform(i), false);
    compound->recalculateLocalAabb();
    m_CenterOfMass = principal;
    // A lone primitive centred on the centre of mass collides as itself: Bullet sweeps only convex bodies
    // for continuous collision, and a compound of one costs a level of indirection every step.
    btCollisionShape* bodyShape = compound;
    // The child's own transform is lost when it is used directly, so this holds only if that
    // transform does nothing.
    if (children == 1 && IsIdentity(compound->getChildTransform(0)))
        bodyShape = compound->getChildShape(0);

    // Starts massless, and ApplyMotionType sets the real mass below. There is no motion state, so
    // poses are read from and written to the body's world transform directly.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, bodyShape, btVector3(0.0f, 0.0f, 0.0f));
    info.m_startWorldTransform = ToCenterOfMass(world.Translation, world.Rotation);
    info.m_friction = DefaultFriction;
    info.m_restitution = DefaultRestitution;
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    m_Body = std::make_unique<btRigidBody>(info);
    // The pointer holds the entity's UUID as a number, not an address; it must never be
    // dereferenced.
    m_Body->setUserPointer(reinterpret_cast<void*>(uint64_t(m_Entity.GetUUID())));
    m_Body->setUserIndex(int(component.LayerID & 0xFFFFu));
    // Without this flag Bullet does not call the contact-added callback for the body.
    int flags = m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (component.IsTrigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    m_Body->setCollisionFlags(flags);
    // Has to come before the velocities below, because it sets the mass and clears the velocity of
    // bodies that are not dynamic.
    ApplyMotionType(type);
    if (type == Static)
        return;

    m_LinearDrag = component.LinearDrag;
    m_AngularDrag = component.AngularDrag;
    m_MaxLinearVelocity = component.MaxLinearVelocity;
    m_MaxAngularVelocity = component.MaxAngularVelocity;
    ApplyContinuousCollision(component.CollisionDetection);
    // The flag is needed besides the zero gravity: adding a body to the world gives it the world's
    // gravity unless the flag is set.
    if (component.DisableGravity) {
        m_GravityEnabled = false;
        m_Body->setFlags(m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
    // Locks and limits must be in place before the initial velocities are written, since the Write
    // methods clamp to the limits and multiply by the axis factors. With the limits still at 0 the
    // body would start at rest.
    if (m_LockedAxes != 0)
        OnAxisLockUpdated(false);
    if (type == Dynamic) {
        WriteLinearVelocity(component.InitialLinearVelocity);
        WriteAngularVelocity(component.InitialAngularVelocity);
    }
}

btTransform BulletBody::ToCenterOfMass(const glm::vec3& position, const glm::quat& rotation) const
{
    // With the centre of mass at (0, 1, 0), a body placed unrotated at (5, 0, 0) gets its Bullet
    // frame at (5, 1, 0). GetBodyTransform undoes exactly this.
    return btTransform(ToBullet(rotation), ToBullet(position)) * m_CenterOfMass;
}

btTransform BulletBody::GetBodyTransform() const
{
    TV_CORE_VERIFY(m_Body);
    return m_Body->getWorldTransform() * m_CenterOfMass.inverse();
}

void BulletBody::ApplyMotionType(MotionType type)
{
    m_MotionType = type;
    // Both flags are cleared first so that nothing of the former type remains; setMassProps then
    // sets the static flag again for a mass of 0.
    int flags = m_Body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    m_Body->setCollisionFlags(flags);
    if (type == Dynamic) {
        m_Body->setMassProps(m_Mass, m_LocalInertia);
    } else {
        m_Body->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        m_Body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        m_Body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        if (type == Kinematic) {
            // Bullet marks every massless body static; a kinematic one must not be, or the world never
            // derives its velocity from its moves.
            flags = m_Body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
            m_Body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        }
    }
    // The world-space inertia is cached by Bullet and would otherwise still be that of the former
    // type.
    m_Body->updateInertiaTensor();
}

void BulletBody::AddToWorld()
{
    TV_CORE_VERIFY(m_Body);
    m_Scene.GetWorld()->addRigidBody(m_Body.get());
    m_InWorld = true;
    if (m_MotionType != Static)
        m_Body->activate(true);
}

void BulletBody::ReAdd()
{
    // A body not yet added needs nothing here, as AddToWorld files it with its current flags.
    if (!m_InWorld)
        return;
    btDiscreteDynamicsWorld* world = m_Scene.GetWorld();
    // Bullet picks the collision group and the list of moving bodies when a body is added, from
    // its flags at that moment. Changing the flags alone would leave it filed under its old type.
    world->removeRigidBody(m_Body.get());
    world->addRigidBody(m_Body.get());
}

void BulletBody::DestroyNativeBody()
{
    if (!m_Body)
        return;
    if (m_InWorld) {
        // The scene knows which body is leaving for just as long as the removal runs.
        m_Scene.SetLeavingBody(m_Body.get());
        m_Scene.GetWorld()->removeRigidBody(m_Body.get());
        m_Scene.SetLeavingBody(nullptr);
    }
    m_InWorld = false;
    // The order matters: the world holds a raw pointer to the body and the body one to its shape,
    // so the body leaves the world first, then dies, and the shapes go last.
    m_Body.reset();
    m_Shapes.Clear();
    m_Scene.ReleaseBody();
}

void BulletBody::SetMotionType(int32_t type)
{
    TV_CORE_VERIFY(m_Body);
    const MotionType motion = type == Dynamic ? Dynamic : type == Kinematic ? Kinematic : Static;
    // A body turning static is put to sleep before its state is read below.
    if (motion == Static && m_Body->isActive())
        m_Body->forceActivationState(ISLAND_SLEEPING);
    // Read before the change and restored after the re-add, so that a sleeping body does not start
    // moving because its type changed.
    const bool wasSleeping = !m_Body->isActive();
    ApplyMotionType(motion);
    ReAdd();
    if (wasSleeping && motion != Static)
        m_Body->forceActivationState(ISLAND_SLEEPING);
    // Bullet gives no gravity to massless bodies, so one that becomes dynamic must take it now.
    // The call leaves a body with gravity switched off alone.
    if (motion == Dynamic)
        OnWorldGravityChanged(ToGlm(m_Scene.GetWorld()->getGravity()));
}

void BulletBody::Teleport(const glm::vec3& position, const glm::quat& rotation)
{
    TV_CORE_VERIFY(m_Body);
    const btTransform transform = ToCenterOfMass(position, rotation);
    m_Body->setWorldTransform(transform);
    // Bullet derives a kinematic body's velocity from the difference between these two transforms.
    // Setting both makes the jump produce none, where MoveKinematic sets only one on purpose.
    m_Body->setInterpolationWorldTransform(transform);
    // Refreshes the broadphase box at once, so queries made before the next step find the body at
    // its new place.
    if (m_InWorld)
        m_Scene.GetWorld()->updateSingleAabb(m_Body.get());
    m_Body->activate(true);
}

void BulletBody::OnWorldGravityChanged(const glm::vec3& gravity)
{
    if (IsDynamic() && m_GravityEnabled)
        m_Body->setGravity(ToBullet(gravity));
}

void BulletBody::ApplyDamping(float timeStep)
{
    if (!IsDynamic() || !m_Body->isActive())
        return;
    // Drag 0.5 over a step of 0.02 keeps 0.99 of the velocity. Drag 100 would give -1, and the
    // floor at 0 makes the body stop instead of turning round.
    const float linear = std::max(0.0f, 1.0f - m_LinearDrag * timeStep);
    const float angular = std::max(0.0f, 1.0f - m_AngularDrag * timeStep);
    m_Body->setLinearVelocity(m_Body->getLinearVelocity() * linear);
    m_Body->setAngularVelocity(m_Body->getAngularVelocity() * angular);
}

void BulletBody::ClampVelocities()
{
    if (!IsDynamic() || !m_Body->isActive())
        return;
    // Forces and contacts inside the step bypass the Write methods and can exceed the limits, so
    // they are enforced again here.
    m_Body->setLinearVelocity(ToBullet(ClampLength(ToGlm(m_Body->getLinearVelocity()), m_MaxLinearVelocity)));
    m_Body->setAngularVelocity(ToBullet(ClampLength(ToGlm(m_Body->getAngularVelocity()), m_MaxAngularVelocity)));
}

// Every velocity write goes through these: clamped to the limit, locked axes held at 0.
void BulletBody::WriteLinearVelocity(const glm::vec3& velocity)
{
    // Clamped first, then locked: with limit 5 and x locked, (6, 8, 0) becomes (3, 4, 0) and then
    // (0, 4, 0). The factor can only shorten the vector, so the limit still holds.
    const btVector3 value = ToBullet(ClampLength(velocity, m_MaxLinearVelocity)) * m_Body->getLinearFactor();
    m_Body->setLinearVelocity(value);
}

void BulletBody::WriteAngularVelocity(const glm::vec3& velocity)
{
    const btVector3 value = ToBullet(ClampLength(velocity, m_MaxAngularVelocity)) * m_Body->getAngularFactor();
    m_Body->setAngularVelocity(value);
}

void BulletBody::Wake()
{
    // Outside the world there is nothing to wake; AddToWorld activates the body when it joins.
    if (m_InWorld)
        m_Body->activate(true);
}

void BulletBody::ApplyContinuousCollision(uint32_t mode)
{
    // A threshold of 0 switches Bullet's continuous collision off.
    if (mode != 1) {
        m_Body->setCcdMotionThreshold(0.0f);
        m_Body->setCcdSweptSphereRadius(0.0f);
        return;
    }
    btVector3 min, max;
    btTransform identity;
    identity.setIdentity();
    m_Body->getCollisionShape()->getAabb(identity, min, max);
    const btVector3 extent = max - min;
    // Half the smallest extent, so the swept sphere is no thicker than the shape. Bounds of 2 x 1
    // x 0.2 give 0.1, and Bullet sweeps once the body moves further than that in a step.
    const float radius = 0.5f * std::min({extent.x(), extent.y(), extent.z()});
    m_Body->setCcdMotionThreshold(radius);
    m_Body->setCcdSweptSphereRadius(radius);
}

// Usage errors: the operation's text on the console, and the caller changes nothing.
bool BulletBody::RequireDynamic(const char* error) const
{
    // Also false without a native body, so a caller that passes this check may use m_Body freely.
    // RequireMovable gives the same assurance.
    if (IsDynamic())
        return true;
    TV_CONSOLE_LOG_ERROR("{}", error);
    return false;
}

bool BulletBody::RequireMovable(const char* error) const
{
    if (!IsStatic())
        return true;
    TV_CONSOLE_LOG_ERROR("{}", error);
    return false;
}

void BulletBody::SetLayer(uint32_t layerID)
{
    TV_CORE_VERIFY(m_Body);
    m_Body->setUserIndex(int(layerID & 0xFFFFu));
    // Removing the body drops the broadphase pairs it formed under its old layer.
    ReAdd();
}

void BulletBody::MoveKinematic(const glm::vec3& targetPosition, const glm::quat& targetRotation, float)
{
    if (!IsKinematic()) {
        TV_CONSOLE_LOG_ERROR("Cannot call MoveKinematic() on a non-kinematic body!");
        return;
    }
    // The world derives the velocity from the pose change over the step (Bullet's kinematic state).
    m_Body->setWorldTransform(ToCenterOfMass(targetPosition, targetRotation));
}

void BulletBody::Rotate(const glm::vec3& rotationTimesDeltaTime)
{
    if (!IsKinematic()) {
        TV_CONSOLE_LOG_ERROR("Cannot call Rotate() on a non-kinematic body!");
        return;
    }
    // The vector's direction is the axis and its length the angle in radians: (0, 0.1, 0) turns by
    // 0.1 about y. Tiny angles return early, since the axis comes from dividing by the length.
    const float angle = glm::length(rotationTimesDeltaTime);
    if (angle <= 1e-6f)
        return;
    const glm::quat turn = glm::angleAxis(angle, rotationTimesDeltaTime / angle);
    // Multiplying the turn from the left applies it about world axes, and the pivot is the body's
    // origin, not its centre of mass. Normalising keeps rounding errors from building up over many
    // calls.
    m_Body->setWorldTransform(ToCenterOfMass(GetTranslation(), glm::normalize(turn * GetRotation())));
}

bool BulletBody::IsGravityEnabled() const
{
    if (!RequireDynamic("Cannot get gravity on a non-dynamic body!"))
        return false;
    return m_GravityEnabled;
}

void BulletBody::SetGravityEnabled(bool enabled)
{
    if (!RequireDynamic("Cannot set gravity on a non-dynamic body!"))
        return;
    m_GravityEnabled = enabled;
    if (enabled) {
        m_Body->setFlags(m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // The world hands out gravity only when a body is added or its gravity is set, so the
        // current value is fetched here.
        m_Body->setGravity(m_Scene.GetWorld()->getGravity());
    } else {
        m_Body->setFlags(m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
}

void BulletBody::AddForceAtLocation(const glm::vec3& force, const glm::vec3& location, ForceMode mode, bool)
{
    if (!RequireDynamic("Cannot apply force to a non-dynamic body!"))
        return;
    // Bullet wants the point relative to the centre of mass, in world axes.
    const btVector3 arm = ToBullet(location) - m_Body->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            m_Body->applyForce(ToBullet(force), arm);
            break;
        case ForceMode::Impulse: {
            // Done by hand rather than with applyImpulse so that limits and locks apply. An
            // impulse of 10 on mass 2 adds 5 to the velocity, and the arm crossed with the impulse
            // gives the spin.
            const btVector3 impulse = ToBullet(force);
            WriteLinearVelocity(ToGlm(m_Body->getLinearVelocity() + impulse * m_Body->getInvMass()));
            WriteAngularVelocity(ToGlm(m_Body->getAngularVelocity() + m_Body->getInvInertiaTensorWorld() * arm.cross(impulse)));
            break;
        }
        case ForceMode::VelocityChange:
            WriteLinearVelocity(ToGlm(m_Body->getLinearVelocity()) + force);
            // A push that leaves the body at rest does not wake it.
            if (m_Body->getLinearVelocity().length2() <= 1e-12f)
                return;
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass again, so an acceleration of 3 on mass 2 goes in as a
            // force of 6.
            m_Body->applyForce(ToBullet(force * m_Mass), arm);
            break;
    }
    // Bullet does not wake a body when a force is applied, and a sleeping one would not move.
    if (!m_Body->isActive())
        Wake();
}

void BulletBody::AddForce(const glm::vec3& force, ForceMode mode, bool)
{
    if (!RequireDynamic("Cannot apply force to a non-dynamic body!"))
        return;
    switch (mode) {
        case ForceMode::Force:
            m_Body->applyCentralForce(ToBullet(force));
            break;
        case ForceMode::Impulse:
            WriteLinearVelocity(ToGlm(m_Body->getLinearVelocity()) + force * m_Body->getInvMass());
            break;
        case ForceMode::VelocityChange:
            WriteLinearVelocity(ToGlm(m_Body->getLinearVelocity()) + force);
            if (m_Body->getLinearVelocity().length2() <= 1e-12f)
                return;
            break;
        case ForceMode::Acceleration:
            m_Body->applyCentralForce(ToBullet(force * m_Mass));
            break;
    }
    if (!m_Body->isActive())
        Wake();
}

void BulletBody::AddTorque(const glm::vec3& torque, bool)
{
    if (!RequireDynamic("Cannot apply torque to a non-dynamic body!"))
        return;
    m_Body->applyTorque(ToBullet(torque));
    // Called for active bodies too, which restarts their countdown to sleep.
    Wake();
}

void BulletBody::AddRadialImpulse(const glm::vec3& origin, float radius, float strength, FalloffMode falloff, bool velocityChange)
{
    if (!RequireDynamic("Cannot apply radial impulse to a non-dynamic body!"))
        return;
    const glm::vec3 offset = ToGlm(m_Body->getCenterOfMassPosition()) - origin;
    const float distance = glm::length(offset);
    // At the origin itself there is no direction to push in: the body is left alone.
    if (distance > radius || !(distance > 0.0f))
        return;
    // Strength 5 with radius 10 is 3 at distance 4 and 0 at the rim.
    if (falloff == FalloffMode::Linear)
        strength *= 1.0f - distance / radius;
    const glm::vec3 impulse = offset / distance * strength;
    if (velocityChange) {
        WriteLinearVelocity(ToGlm(m_Body->getLinearVelocity()) + impulse);
        if (m_Body->getLinearVelocity().length2() <= 1e-12f)
            return;
    } else {
        WriteLinearVelocity(ToGlm(m_Body->getLinearVelocity()) + impulse * m_Body->getInvMass());
    }
    if (!m_Body->isActive())
        Wake();
}

void BulletBody::SetTrigger(bool isTrigger)
{
    TV_CORE_VERIFY(m_Body);
    int flags = m_Body->getCollisionFlags();
    if (isTrigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    m_Body->setCollisionFlags(flags);
}

bool BulletBody::IsTrigger() const
{
    TV_CORE_VERIFY(m_Body);
    return (m_Body->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

float BulletBody::GetMass() const
{
    if (!RequireMovable("Static body does not have mass!"))
        return 0.0f;
    // For a kinematic body this is the kept mass; Bullet itself holds 0 for it.
    return m_Mass;
}

void BulletBody::SetMass(float mass)
{
    if (!RequireMovable("Cannot set mass on a static body!"))
        return;
    // Refuses zero, negative and NaN. m_Mass therefore stays above 0, which the division below
    // needs.
    if (!(mass > 0.0f))
        return;
    // Inertia grows in proportion to mass for a fixed shape: going from 2 to 6 triples it.
    m_LocalInertia *= mass / m_Mass;
    m_Mass = mass;
    // A kinematic body only stores the values; ApplyMotionType hands them to Bullet if it becomes
    // dynamic.
    if (m_MotionType == Dynamic) {
        m_Body->setMassProps(m_Mass, m_LocalInertia);
        m_Body->updateInertiaTensor();
    }
}

void BulletBody::SetLinearDrag(float drag)
{
    if (!RequireMovable("Cannot set linear drag on a static body!"))
        return;
    // Takes effect at the next ApplyDamping. Bullet's own damping is not touched, or drag would
    // count twice.
    m_LinearDrag = drag;
}

void BulletBody::SetAngularDrag(float drag)
{
    if (!RequireMovable("Cannot set angular drag on a static body!"))
        return;
    m_AngularDrag = drag;
}

glm::vec3 BulletBody::GetLinearVelocity() const
{
    return IsStatic() ? glm::vec3(0.0f) : ToGlm(m_Body->getLinearVelocity());
}

void BulletBody::SetLinearVelocity(const glm::vec3& velocity)
{
    if (!RequireDynamic("Cannot set linear velocity on a non-dynamic body!  Move this body via the entity's transform component."))
        return;
    WriteLinearVelocity(velocity);
    // Tests the velocity actually written, so a request wiped out by a lock or a zero limit does
    // not wake the body.
    if (m_Body->getLinearVelocity().length2() > 1e-12f && !m_Body->isActive())
        Wake();
}

glm::vec3 BulletBody::GetAngularVelocity() const
{
    return IsStatic() ? glm::vec3(0.0f) : ToGlm(m_Body->getAngularVelocity());
}

void BulletBody::SetAngularVelocity(const glm::vec3& velocity)
{
    if (!RequireDynamic("Cannot set angular velocity on a non-dynamic body!  Rotate this body via the entity's transform component."))
        return;
    WriteAngularVelocity(velocity);
    if (m_Body->getAngularVelocity().length2() > 1e-12f && !m_Body->isActive())
        Wake();
}

float BulletBody::GetMaxLinearVelocity() const
{
    if (!RequireDynamic("Cannot get max linear velocity on a non-dynamic body!"))
        return 0.0f;
    return m_MaxLinearVelocity;
}

void BulletBody::SetMaxLinearVelocity(float maxVelocity)
{
    if (!RequireDynamic("Cannot set max linear velocity on a non-dynamic body!"))
        return;
    // The present velocity is not cut here; the next velocity write or ClampVelocities does that.
    m_MaxLinearVelocity = maxVelocity;
}

float BulletBody::GetMaxAngularVelocity() const
{
    if (!RequireDynamic("Cannot get max angular velocity on a non-dynamic body!"))
        return 0.0f;
    return m_MaxAngularVelocity;
}

void BulletBody::SetMaxAngularVelocity(float maxVelocity)
{
    if (!RequireDynamic("Cannot set max angular velocity on a non-dynamic body!"))
        return;
    m_MaxAngularVelocity = maxVelocity;
}

bool BulletBody::IsSleeping() const { return !IsStatic() && !m_Body->isActive(); }

void BulletBody::SetSleepState(bool sleep)
{
    if (!RequireMovable("Cannot change sleep state of a static body!"))
        return;
    if (sleep) {
        // Cleared so that the body does not resume its old motion on waking.
        m_Body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        m_Body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        m_Body->forceActivationState(ISLAND_SLEEPING);
    } else {
        Wake();
    }
}

void BulletBody::SetCollisionDetectionMode(uint32_t mode)
{
    TV_CORE_VERIFY(m_Body);
    ApplyContinuousCollision(mode);
}

glm::vec3 BulletBody::GetTranslation() const { return ToGlm(GetBodyTransform().getOrigin()); }

glm::quat BulletBody::GetRotation() const { return ToGlm(GetBodyTransform().getRotation()); }

void BulletBody::SetTranslation(const glm::vec3& translation)
{
    // IsStatic is also true without a native body, hence the second test.
    if (!IsStatic() || !m_Body) {
        TV_CONSOLE_LOG_ERROR("Cannot set translation on a non-static body!");
        return;
    }
    btTransform pose = GetBodyTransform();
    pose.setOrigin(ToBullet(translation));
    // The origin is replaced in the body's own frame and then converted back, so the centre of
    // mass moves along and the rotation stays.
    m_Body->setWorldTransform(pose * m_CenterOfMass);
    m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
    if (m_InWorld)
        m_Scene.GetWorld()->updateSingleAabb(m_Body.get());
    m_Scene.QueueTransformSync(this);
}

void BulletBody::SetRotation(const glm::quat& rotation)
{
    if (!IsStatic() || !m_Body) {
        TV_CONSOLE_LOG_ERROR("Cannot set rotation on a non-static body!");
        return;
    }
    btTransform pose = GetBodyTransform();
    pose.setRotation(ToBullet(glm::normalize(rotation)));
    // The body turns about its origin: with the centre of mass at (1, 0, 0), a quarter turn about
    // z carries it to (0, 1, 0).
    m_Body->setWorldTransform(pose * m_CenterOfMass);
    m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
    if (m_InWorld)
        m_Scene.GetWorld()->updateSingleAabb(m_Body.get());
    m_Scene.QueueTransformSync(this);
}

// Locked axes are held by zero velocity factors on world axes: Bullet then neither integrates nor
// resolves motion along them, so a translation lock keeps the position the body had when it was set.
void BulletBody::OnAxisLockUpdated(bool)
{
    TV_CORE_VERIFY(m_Body);
    const btVector3 linear = AxisFactors(m_LockedAxes, LockedAxes::TranslationX, LockedAxes::TranslationY, LockedAxes::TranslationZ);
    const btVector3 angular = AxisFactors(m_LockedAxes, LockedAxes::RotationX, LockedAxes::RotationY, LockedAxes::RotationZ);
    m_Body->setLinearFactor(linear);
    m_Body->setAngularFactor(angular);
    // The velocity already held is scaled too: with x locked, (2, 3, 0) becomes (0, 3, 0), so a
    // body locked in mid-motion does not drift on. Unlocking does not bring the lost speed back.
    m_Body->setLinearVelocity(m_Body->getLinearVelocity() * linear);
    m_Body->setAngularVelocity(m_Body->getAngularVelocity() * angular);
}

} // namespace Tovin

/*
 * Turns a character's queued moves, turns and jumps into one velocity per step, and keeps the
 * contact and rotation records around that step. A step runs PreSimulate, Simulate and
 * PostSimulate in that order. PreSimulate settles the velocity and rotation from the ground state
 * the previous step left, Simulate moves the character by sweeps and passes its hits to
 * RegisterContact, and PostSimulate measures the turn and reports the contacts that ended. The
 * pose held here is the master copy, and PlaceInnerBody pushes it to the kinematic body in the
 * Bullet world.
 */
#include "Tovin/Physics/Bullet/BulletCharacterController.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Physics/Bullet/BulletMath.h"
#include "Tovin/Physics/Bullet/BulletScene.h"
#include "Tovin/Project/PhysicsLayer.h"
#include "Tovin/Physics/PhysicsScriptHooks.h"
#include "Tovin/Project/PhysicsSettings.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {

constexpr float DegreesToRadians = 0.017453292f;
// The mass the character's shape is made with; the character has no mass of its own.
constexpr float ShapeMass = 100.0f;

// For a unit quaternion a w next to 1 means next to no turn: 1e-6 below 1 is an angle of about
// 0.0028 radians.
bool IsIdentity(const glm::quat& q) { return std::abs(q.w - 1.0f) <= 1e-6f; }

// The user pointer carries the UUID's value, as BuildCharacter stores it, and not an address, so
// it must not be dereferenced.
UUID EntityOf(const btCollisionObject* object) { return UUID(uint64_t(reinterpret_cast<uintptr_t>(object->getUserPointer()))); }

} // namespace

BulletCharacterController::BulletCharacterController(BulletScene& scene, Entity entity, ContactCallback callback)
    : m_Entity(entity), m_ContactCallback(std::move(callback)), m_Scene(scene)
{
    // btTransform's default constructor leaves its values unset, and BuildCharacter may return
    // before it assigns the offset.
    m_Offset.setIdentity();
    BuildCharacter();
}

// The body has to leave the world before m_InnerBody frees it, or the world would keep a dangling
// pointer.
BulletCharacterController::~BulletCharacterController() { RemoveInnerBody(); }

void BulletCharacterController::BuildCharacter()
{
    Scene* scene = m_Entity.GetScene();
    TV_CORE_VERIFY(scene, "No scene active?");
    const TransformComponent world = scene->GetWorldSpaceTransform(m_Entity);
    CharacterControllerComponent& component = m_Entity.GetComponent<CharacterControllerComponent>();
    // The fallback is written to the component itself as well as to the copy kept here.
    if (!PhysicsLayerManager::IsLayerValid(component.Layer)) {
        component.Layer = 0;
        TV_CONSOLE_LOG_WARN("Entity '{}' has a CharacterControllerComponent with an invalid layer set! Using the Default layer.",
                            m_Entity.Name());
    }
    m_CollisionLayer = component.Layer;
    SetSlopeLimit(component.SlopeLimit);
    m_StepOffset = component.StepOffset;

    if (m_Entity.HasComponent<BoxColliderComponent>()) {
        Ref<BoxShape> box = PhysicsShapes::CreateBox(m_Entity, ShapeMass);
        const glm::vec3 half = box->GetHalfSize();
        // Half sizes of 0.5, 1 and 0.25 give a radius of 0.25. Simulate uses it as the distance of
        // the forward test when walking stairs.
        m_InnerRadius = std::min({half.x, half.y, half.z});
        m_Shape = box;
    } else if (m_Entity.HasComponent<CapsuleColliderComponent>()) {
        Ref<CapsuleShape> capsule = PhysicsShapes::CreateCapsule(m_Entity, ShapeMass);
        m_InnerRadius = capsule->GetRadius();
        m_Shape = capsule;
    } else {
        Ref<SphereShape> sphere = PhysicsShapes::CreateSphere(m_Entity, ShapeMass);
        m_InnerRadius = sphere->GetRadius();
        m_Shape = sphere;
    }
    // The shape is a one-child compound: the primitive at the collider's offset.
    auto* wrapper = static_cast<btCompoundShape*>(m_Shape->GetShape(0));
    // Without a shape m_Primitive and m_InnerBody stay null: HasShape is false, Simulate returns
    // at once and PlaceInnerBody does nothing.
    if (!wrapper)
        return;
    // This points into the shape that m_Shape holds, as does the inner body, so m_Shape must stay
    // in place while either is used.
    m_Primitive = static_cast<const btConvexShape*>(wrapper->getChildShape(0));
    m_Offset = wrapper->getChildTransform(0);

    m_Position = world.Translation;
    m_Rotation = glm::normalize(world.Rotation);
    // A mass of 0 makes Bullet flag the body as static, which is why that flag is cleared below
    // when the kinematic one is set.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, wrapper, btVector3(0.0f, 0.0f, 0.0f));
    info.m_startWorldTransform = btTransform(ToBullet(m_Rotation), ToBullet(m_Position));
    m_InnerBody = std::make_unique<btRigidBody>(info);
    m_InnerBody->setUserPointer(reinterpret_cast<void*>(uint64_t(m_Entity.GetUUID())));
    m_InnerBody->setUserIndex(int(m_CollisionLayer & 0xFFFFu));
    m_InnerBody->setCollisionFlags((m_InnerBody->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
    // Bullet skips sleeping bodies when it derives kinematic velocities from their poses, so this
    // one has to stay awake to push others.
    m_InnerBody->setActivationState(DISABLE_DEACTIVATION);
    m_Scene.GetWorld()->addRigidBody(m_InnerBody.get());
    m_InWorld = true;

    m_GravityEnabled = !component.DisableGravity;
    m_ControlMovementInAir = component.ControlMovementInAir;
    m_ControlRotationInAir = component.ControlRotationInAir;
}

const btCollisionObject* BulletCharacterController::GetInnerBody() const { return m_InnerBody.get(); }

void BulletCharacterController::RemoveInnerBody()
{
    // The world and the destructor may both call this; m_InWorld turns the second call into a
    // no-op.
    if (!m_InWorld)
        return;
    m_Scene.SetLeavingBody(m_InnerBody.get());
    m_Scene.GetWorld()->removeRigidBody(m_InnerBody.get());
    m_Scene.SetLeavingBody(nullptr);
    m_InWorld = false;
}

// Stored as a cosine so that it compares directly with the y of a unit normal: 45 degrees gives
// about 0.707.
void BulletCharacterController::SetSlopeLimit(float degrees) { m_CosMaxSlope = std::cos(degrees * DegreesToRadians); }

bool BulletCharacterController::IsSlopeTooSteep(const glm::vec3& normal) const
{
    // With a 45 degree limit a normal with y = 0.8 is walkable and one with y = 0.6 is too steep.
    // Walls (y = 0) and ceilings (y < 0) count as steep too. A limit below about 0.8 degrees has a
    // cosine above 0.9999 and switches the test off.
    return m_CosMaxSlope < 0.9999f && normal.y < m_CosMaxSlope;
}

bool BulletCharacterController::IsGrounded() const
{
    return m_GroundState == GroundState::OnGround || m_GroundState == GroundState::OnSteepGround;
}

bool BulletCharacterController::IsSupported() const
{
    // Stricter than IsGrounded. After WalkStairs the state can be OnGround while the normal is
    // still that of a steep step edge, and the normal check then keeps gravity acting.
    return m_GroundState == GroundState::OnGround && !IsSlopeTooSteep(m_GroundNormal);
}

bool BulletCharacterController::IsPlaying() const
{
    Scene* context = PhysicsScriptHooks::GetScriptSide().ScriptScene();
    return context && context->IsPlaying();
}

btTransform BulletCharacterController::PrimitivePose(const glm::vec3& position) const
{
    // The sweeps use the bare primitive and not the compound, so the collider's offset has to be
    // applied here.
    return btTransform(ToBullet(m_Rotation), ToBullet(position)) * m_Offset;
}

void BulletCharacterController::PlaceInnerBody(bool teleport)
{
    if (!m_InnerBody)
        return;
    // No offset here: the body's shape is the compound, which already contains it.
    const btTransform pose(ToBullet(m_Rotation), ToBullet(m_Position));
    m_InnerBody->setWorldTransform(pose);
    // A move leaves the previous pose in place, so the world takes the velocity of the step from the two.
    if (teleport)
        m_InnerBody->setInterpolationWorldTransform(pose);
}

void BulletCharacterController::SetTranslation(const glm::vec3& translation)
{
    m_Position = translation;
    PlaceInnerBody(true);
}

void BulletCharacterController::SetRotation(const glm::quat& rotation)
{
    m_Rotation = rotation;
    PlaceInnerBody(true);
}

void BulletCharacterController::Move(const glm::vec3& displacement)
{
    if (IsGrounded() || m_ControlMovementInAir)
        m_PendingDisplacement += displacement;
}

void BulletCharacterController::Rotate(const glm::quat& rotation)
{
    // Multiplying on the right applies the new turn in the character's own axes, after the turns
    // already queued.
    if ((IsGrounded() || m_ControlRotationInAir) && !IsIdentity(rotation))
        m_PendingRotation = m_PendingRotation * rotation;
}

glm::vec3 BulletCharacterController::PointVelocity(const btCollisionObject* object, const glm::vec3& point) const
{
    const btRigidBody* body = object ? btRigidBody::upcast(object) : nullptr;
    // Kinematic bodies pass this test, so a moving platform hands on its velocity. A null object,
    // such as ground that has left the world, counts as standing still.
    if (!body || body->isStaticObject())
        return glm::vec3(0.0f);
    // getVelocityInLocalPoint wants an offset from the centre of mass, in world axes. It includes
    // the spin, so a point on a turntable moves although its centre does not.
    return ToGlm(body->getVelocityInLocalPoint(ToBullet(point) - body->getCenterOfMassPosition()));
}

void BulletCharacterController::PreSimulate(float deltaSeconds)
{
    if (!(deltaSeconds > 0.0f))
        return;
    // The ground may have moved or gone since the last step.
    m_GroundVelocity = m_GroundEntity != 0 ? PointVelocity(m_Scene.FindNativeObject(m_GroundEntity), m_GroundPoint) : glm::vec3(0.0f);

    const float vy = m_LinearVelocity.y;
    // Dividing by the step time makes the step cover the queued displacement: 0.1 over 0.02
    // seconds becomes a velocity of 5.
    const glm::vec3 desired = m_PendingDisplacement / deltaSeconds + m_RequestedLinearVelocity;
    glm::vec3 vertical(0.0f);
    if (m_GravityEnabled) {
        // Off walkable ground the fall builds up from step to step: with a gravity of -10 and a
        // step of 0.02, a vertical velocity of -1 becomes -1.2.
        if (!IsSupported()) {
            vertical = PhysicsSettings::Get().Gravity * deltaSeconds + glm::vec3(0.0f, vy, 0.0f);
        } else {
            // The whole ground velocity is taken, its horizontal part included, so a platform
            // carries the character along.
            vertical = m_GroundVelocity;
            // A jump starts unless the character already rises from the ground at 0.1 or more. The
            // power is used up here, and until then it stays queued.
            if (m_JumpPower > 0.0f && vy - m_GroundVelocity.y < 0.1f) {
                vertical.y += m_JumpPower;
                m_JumpPower = 0.0f;
            }
        }
    }
    // In the air without movement control the horizontal velocity of the last step is kept and the
    // requested motion is left out.
    const glm::vec3 velocity = (IsGrounded() || m_ControlMovementInAir)
                                   ? vertical + desired
                                   : (m_LinearVelocity - glm::vec3(0.0f, vy, 0.0f)) + vertical;

    m_LastStepTime = deltaSeconds;
    // Taken before the turn below, so PostSimulate measures what this step turned and not an
    // earlier SetRotation.
    m_PreviousRotation = m_Rotation;
    m_LinearVelocity = velocity;

    const float spin = glm::dot(m_RequestedAngularVelocity, m_RequestedAngularVelocity);
    // This is the squared speed, so spins below 0.001 radians per second count as none, which also
    // keeps the division by rate away from zero.
    if (spin < 1e-6f) {
        if (!IsIdentity(m_PendingRotation)) {
            m_Rotation = glm::normalize(m_Rotation * m_PendingRotation);
            PlaceInnerBody(true);
        }
    } else {
        const float rate = std::sqrt(spin);
        // A spin of 2 radians per second over 0.02 seconds turns by 0.04 radians.
        const glm::quat turn = glm::angleAxis(rate * deltaSeconds, m_RequestedAngularVelocity / rate);
        m_Rotation = glm::normalize(m_Rotation * m_PendingRotation * turn);
        PlaceInnerBody(true);
    }
    // Sliding is off when the character stands on ground and nothing asks it to move.
    // RegisterContact switches it on again when a body that is not static is touched.
    m_AllowSliding = !(IsGrounded() && glm::dot(desired, desired) <= 1e-12f);
}

void BulletCharacterController::PostSimulate()
{
    if (IsGrounded() || m_ControlMovementInAir)
        m_PendingDisplacement = glm::vec3(0.0f);
    if (IsGrounded() || m_ControlRotationInAir)
        m_PendingRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);

    if (m_LastStepTime > 0.0f) {
        // The rotation that takes the previous orientation to the current one, in world axes.
        glm::quat q = m_Rotation * glm::conjugate(m_PreviousRotation);
        const glm::vec4 difference(1.0f - q.w, -q.x, -q.y, -q.z);
        if (glm::dot(difference, difference) <= 1e-12f) {
            m_MeasuredAngularVelocity = glm::vec3(0.0f);
        } else {
            // q and -q are the same rotation; a positive w picks the shorter way round. With w =
            // -0.9 the angle would come out as 5.38 radians instead of 0.90.
            if (q.w < 0.0f)
                q = -q;
            const glm::vec3 axis(q.x, q.y, q.z);
            const float length = glm::length(axis);
            // Rounding can push w slightly above 1, where acos would give NaN.
            const float angle = q.w >= 1.0f ? 0.0f : 2.0f * std::acos(q.w);
            m_MeasuredAngularVelocity = length > 0.0f ? axis / length * (angle / m_LastStepTime) : glm::vec3(0.0f);
        }
    }

    if (!IsPlaying())
        return;
    const UUID self = m_Entity.GetUUID();
    // A contact has ended when the previous step had it and this one does not. The matching begin
    // events were already sent while Simulate ran.
    for (UUID other : m_PreviousTriggerContacts) {
        if (std::find(m_CurrentTriggerContacts.begin(), m_CurrentTriggerContacts.end(), other) == m_CurrentTriggerContacts.end())
            m_ContactCallback(ContactType::TriggerEnd, self, other);
    }
    for (UUID other : m_PreviousCollisionContacts) {
        if (std::find(m_CurrentCollisionContacts.begin(), m_CurrentCollisionContacts.end(), other) == m_CurrentCollisionContacts.end())
            m_ContactCallback(ContactType::CollisionEnd, self, other);
    }
    // This step's contacts become the previous ones for the next. The swap comes after both loops,
    // which still need the old lists.
    std::swap(m_PreviousTriggerContacts, m_CurrentTriggerContacts);
    m_CurrentTriggerContacts.clear();
    std::swap(m_PreviousCollisionContacts, m_CurrentCollisionContacts);
    m_CurrentCollisionContacts.clear();
}

bool BulletCharacterController::ValidateContact(const btCollisionObject* object) const
{
    // The inner body sits where the character's own sweeps start, so without the first check they
    // would hit it.
    return object != m_InnerBody.get() && PhysicsLayerManager::ShouldCollide(m_CollisionLayer, uint32_t(object->getUserIndex()));
}

// Once per body and step: the flags OR over every contact of the step (they were cleared when it began).
void BulletCharacterController::RegisterContact(const SweepHit& hit)
{
    // The normal points from the surface to the character, so a negative y means something above.
    // A slope with the normal (0.6, 0.8, 0) sets both Below and Sides.
    const glm::vec3& n = hit.Normal;
    constexpr float Tolerance = 1e-3f; // the sweeps' normals carry a little noise
    if (n.y < -Tolerance)
        m_CollisionFlags |= uint8_t(CollisionFlags::Above);
    if (n.y > Tolerance)
        m_CollisionFlags |= uint8_t(CollisionFlags::Below);
    if (std::abs(n.x) > Tolerance || std::abs(n.z) > Tolerance)
        m_CollisionFlags |= uint8_t(CollisionFlags::Sides);

    const UUID other = EntityOf(hit.Object);
    if (std::find(m_Touched.begin(), m_Touched.end(), other) != m_Touched.end())
        return;
    m_Touched.push_back(other);
    // A kinematic body counts here as well as a dynamic one, since neither carries the static
    // flag.
    if (!hit.Object->isStaticObject())
        m_AllowSliding = true;
    if (IsPlaying())
        RecordBodyContact(other);
}

// Standing still on a walkable static surface: no slide.
bool BulletCharacterController::SolveContact(const SweepHit& hit) const
{
    const glm::vec3 contactVelocity = PointVelocity(hit.Object, hit.Point);
    // True ends the movement at this contact. RegisterContact has to run first for the same hit,
    // as it may switch sliding on.
    return !m_AllowSliding && glm::dot(contactVelocity, contactVelocity) <= 1e-12f && !IsSlopeTooSteep(hit.Normal);
}

void BulletCharacterController::RecordBodyContact(UUID other)
{
    // Begin is sent when the previous step did not have the body. m_Touched has already dropped
    // repeats, so the current list holds it once.
    if (std::find(m_PreviousCollisionContacts.begin(), m_PreviousCollisionContacts.end(), other) == m_PreviousCollisionContacts.end())
        m_ContactCallback(ContactType::CollisionBegin, m_Entity.GetUUID(), other);
    m_CurrentCollisionContacts.push_back(other);
}

void BulletCharacterController::RecordSensorContact(UUID other)
{
    if (std::find(m_PreviousTriggerContacts.begin(), m_PreviousTriggerContacts.end(), other) == m_PreviousTriggerContacts.end())
        m_ContactCallback(ContactType::TriggerBegin, m_Entity.GetUUID(), other);
    m_CurrentTriggerContacts.push_back(other);
}

} // namespace Tovin

/*
 * Moves the character through the world for one step by sweeping its shape and deciding what to do
 * at each hit. Simulate drives it: it slides along the velocity that PreSimulate set, probes for
 * ground, drops back to the floor when ground was lost without rising, and tries to climb when
 * something steep held it back. The passes work on a local position that is stored in m_Position
 * near the end, before the sensors are tested and the inner body is placed. The contact flags and
 * blocked state are cleared at the start and filled by the recorded passes.
 */
#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "Tovin/Physics/Bullet/BulletCharacterController.h"
#include "Tovin/Physics/Bullet/BulletMath.h"
#include "Tovin/Physics/Bullet/BulletScene.h"
#include "Tovin/Project/PhysicsSettings.h"

// The character's step: collide-and-slide passes, the ground probe, sticking to the floor, walking up
// stairs and the sensors at the end pose.
namespace Tovin {

namespace {

// Motion still left after the last pass is dropped, which bounds the work in a corner where
// surfaces keep turning the character back.
constexpr int MaxSlidePasses = 4;
// The gap the character keeps to what it touches.
constexpr float Padding = 0.02f;
// How far below the character the ground probe looks (the padding and a margin).
constexpr float GroundProbe = 0.05f;
// The furthest drop that is still bridged when ground is lost; beyond it the character starts to
// fall.
const glm::vec3 StickToFloorStepDown = {0.0f, -0.5f, 0.0f};
constexpr float MinStepForward = 0.02f;
constexpr float CosForwardContact = 0.25881904f; // cos(75 degrees)

UUID EntityOf(const btCollisionObject* object) { return UUID(uint64_t(reinterpret_cast<uintptr_t>(object->getUserPointer()))); }

bool IsSensor(const btCollisionObject* object) { return (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0; }

glm::vec3 Horizontal(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }

// The closest hit against the motion that the character accepts; surfaces the motion leaves are passed.
class CharacterSweepCallback final : public btCollisionWorld::ClosestConvexResultCallback {
public:
    CharacterSweepCallback(const BulletCharacterController& character, const btVector3& from, const btVector3& to, bool includeDynamic)
        : ClosestConvexResultCallback(from, to), m_Character(character), m_Direction((to - from).normalized()),
          m_IncludeDynamic(includeDynamic)
    {
    }
    // Runs for a candidate before its exact shape test, so refused bodies cannot hide an accepted
    // one behind them.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        if (!ClosestConvexResultCallback::needsCollision(proxy))
            return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (IsSensor(object) || (!m_IncludeDynamic && !object->isStaticOrKinematicObject()))
            return false;
        return m_Character.ValidateContact(object);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        // Bullet reports the normal in either space; the direction test below needs it in world
        // space.
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // Returning the closest fraction unchanged discards the hit. Otherwise a character
        // touching a wall would be stopped by it while sliding along it or walking away.
        if (normal.dot(m_Direction) > -1e-6f)
            return m_closestHitFraction;
        result.m_hitNormalLocal = normal;
        // The normal was already turned into world space, so true keeps the base class from
        // rotating it a second time.
        return ClosestConvexResultCallback::addSingleResult(result, true);
    }

private:
    const BulletCharacterController& m_Character;
    btVector3 m_Direction;
    bool m_IncludeDynamic;
};

// The sensors the placed primitive overlaps.
class SensorCallback final : public btCollisionWorld::ContactResultCallback {
public:
    SensorCallback(const BulletCharacterController& character, std::vector<UUID>& sensors) : m_Character(character), m_Sensors(sensors) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return ContactResultCallback::needsCollision(proxy) && IsSensor(object) && m_Character.ValidateContact(object);
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* first, int, int, const btCollisionObjectWrapper* second, int, int) override
    {
        // The probe has no sensor flag, so whichever of the two objects has it is the one in the
        // world.
        const btCollisionObject* object = IsSensor(first->getCollisionObject()) ? first->getCollisionObject() : second->getCollisionObject();
        const UUID id = EntityOf(object);
        // Bullet calls this for each contact point, and a sensor can have several.
        if (std::find(m_Sensors.begin(), m_Sensors.end(), id) == m_Sensors.end())
            m_Sensors.push_back(id);
        return 0.0f;
    }

private:
    const BulletCharacterController& m_Character;
    std::vector<UUID>& m_Sensors;
};

} // namespace

// Both ends use the current rotation, so the sweep is a pure translation. On a miss hit is left as
// it was. m_Primitive must be set, which Simulate checks before its passes.
bool BulletCharacterController::Sweep(const glm::vec3& position, const glm::vec3& motion, bool includeDynamic, SweepHit& hit) const
{
    const btTransform from = PrimitivePose(position);
    const btTransform to = PrimitivePose(position + motion);
    CharacterSweepCallback callback(*this, from.getOrigin(), to.getOrigin(), includeDynamic);
    m_Scene.GetWorld()->convexSweepTest(m_Primitive, from, to, callback);
    if (!callback.hasHit())
        return false;
    hit.Object = callback.m_hitCollisionObject;
    hit.Fraction = callback.m_closestHitFraction;
    hit.Normal = glm::normalize(ToGlm(callback.m_hitNormalWorld));
    hit.Point = ToGlm(callback.m_hitPointWorld);
    return true;
}

void BulletCharacterController::MoveAndSlide(glm::vec3& position, glm::vec3 velocity, float deltaSeconds, bool record)
{
    float remaining = deltaSeconds;
    for (int pass = 0; pass < MaxSlidePasses; pass++) {
        const glm::vec3 motion = velocity * remaining;
        const float length = glm::length(motion);
        if (length < 1e-6f)
            return;
        SweepHit hit;
        if (!Sweep(position, motion, false, hit)) {
            position += motion;
            return;
        }
        // Stops Padding short of the surface: a motion of length 1 hit at 0.5 advances 0.48. A hit
        // closer than the padding gives 0, so the character is not moved backwards.
        position += motion * (std::max(0.0f, hit.Fraction * length - Padding) / length);
        // Time is used up to the hit itself: with 0.02 seconds left, a hit at 0.5 leaves 0.01 for
        // the next pass.
        remaining *= 1.0f - hit.Fraction;
        glm::vec3 normal = hit.Normal;
        // The trial moves of WalkStairs pass false, because a path that may be thrown away must
        // not leave flags or contact events behind.
        if (record) {
            m_HitSomething = true;
            RegisterContact(hit);
            const glm::vec3 contactVelocity = PointVelocity(hit.Object, hit.Point);
            // Blocked means the wanted motion, relative to the surface, presses into it.
            // CanWalkStairs reads this later in the step.
            if (IsSlopeTooSteep(normal) && glm::dot(normal, m_DesiredHorizontal - contactVelocity) < 0.0f)
                m_BlockedBySteep = true;
            if (SolveContact(hit))
                return;
        }
        // A surface too steep to walk stops the climb: only its horizontal part pushes back.
        if (IsSlopeTooSteep(normal) && normal.y > 0.0f && velocity.y >= 0.0f) {
            // Take the normal (0.8, 0.6, 0) and the velocity (-2, 0, 0). The full normal would
            // turn it into (-0.72, 0.96, 0), a climb; the flattened one (1, 0, 0) stops it.
            const glm::vec3 flat = Horizontal(normal);
            if (glm::dot(flat, flat) > 1e-12f)
                normal = glm::normalize(flat);
        }
        // Just the part going into the surface is removed: (3, -1, 0) on a flat floor becomes (3,
        // 0, 0). Without the sign check a velocity that already leaves the surface would be pulled
        // back to it.
        const float into = glm::dot(velocity, normal);
        if (into < 0.0f)
            velocity -= into * normal;
    }
}

void BulletCharacterController::UpdateGround(const glm::vec3& position, bool record)
{
    SweepHit hit;
    // The probe has to be longer than the padding, since a resting character hangs 0.02 above its
    // ground; 0.05 leaves a margin of 0.03.
    if (!Sweep(position, {0.0f, -GroundProbe, 0.0f}, true, hit)) {
        // NotSupported tells a character that touched something during the move from one in free
        // air.
        m_GroundState = m_HitSomething ? GroundState::NotSupported : GroundState::InAir;
        m_GroundNormal = glm::vec3(0.0f);
        m_GroundVelocity = glm::vec3(0.0f);
        m_GroundEntity = 0;
        return;
    }
    if (record)
        RegisterContact(hit);
    m_GroundState = IsSlopeTooSteep(hit.Normal) ? GroundState::OnSteepGround : GroundState::OnGround;
    m_GroundNormal = hit.Normal;
    m_GroundPoint = hit.Point;
    // The ground is remembered by UUID and looked up again in PreSimulate, so its body may be
    // removed between steps. 0 stands for no ground.
    m_GroundEntity = EntityOf(hit.Object);
    m_GroundVelocity = PointVelocity(hit.Object, hit.Point);
}

void BulletCharacterController::StickToFloor(glm::vec3& position)
{
    SweepHit hit;
    // Without a floor in reach the position and the airborne state stay as they are.
    if (!Sweep(position, StickToFloorStepDown, true, hit))
        return;
    const float length = glm::length(StickToFloorStepDown);
    // A hit at 0.3 of the 0.5 drop is 0.15 away, so the character goes down 0.13 and keeps its
    // gap.
    position += StickToFloorStepDown * (std::max(0.0f, hit.Fraction * length - Padding) / length);
    UpdateGround(position, true);
}

bool BulletCharacterController::CanWalkStairs(const glm::vec3& velocity) const
{
    // Being short of the wanted distance is not enough: the step needs ground to start from,
    // horizontal motion and a steep surface in the way.
    return IsGrounded() && glm::dot(Horizontal(velocity), Horizontal(velocity)) > 1e-12f && m_BlockedBySteep;
}

// Up by the step offset, forward, then down onto walkable ground (or onto an edge with walkable ground a
// test distance further); the position is kept when any part fails.
bool BulletCharacterController::WalkStairs(glm::vec3& position, float deltaSeconds, const glm::vec3& stepForward,
                                           const glm::vec3& stepForwardTest)
{
    glm::vec3 up(0.0f, m_StepOffset, 0.0f);
    SweepHit hit;
    if (Sweep(position, up, false, hit)) {
        // No headroom at all, so there is nothing to climb into.
        if (hit.Fraction < 1e-6f)
            return false;
        // The padding is turned into a fraction of the step: with an offset of 0.4 and a hit at
        // 0.5, 0.5 - 0.05 leaves 0.45, a rise of 0.18.
        up *= std::max(0.0f, hit.Fraction - Padding / m_StepOffset);
    }
    const glm::vec3 upPosition = position + up;
    glm::vec3 forward = upPosition;
    MoveAndSlide(forward, stepForward / deltaSeconds, deltaSeconds, false);
    // A squared distance, so 1e-8 stands for a move of 0.0001. Less than that means the obstacle
    // is also in the way higher up.
    const float moved = glm::dot(Horizontal(forward - upPosition), Horizontal(forward - upPosition));
    if (moved < 1e-8f)
        return false;

    // Goes down just as far as it went up, so a drop behind the obstacle is not taken for a step.
    const glm::vec3 down = -up;
    SweepHit floor;
    if (!Sweep(forward, down, true, floor))
        return false;
    if (IsSlopeTooSteep(floor.Normal)) {
        // The test starts again from the raised position and serves as a check; the character
        // itself is still placed at forward.
        glm::vec3 test = upPosition;
        MoveAndSlide(test, stepForwardTest / deltaSeconds, deltaSeconds, false);
        // The test must get further than the real step did, or it would look at the same edge
        // again.
        if (glm::dot(Horizontal(test - upPosition), Horizontal(test - upPosition)) <= moved + 1e-8f)
            return false;
        SweepHit testFloor;
        if (!Sweep(test, down, true, testFloor) || IsSlopeTooSteep(testFloor.Normal))
            return false;
    }
    const float length = glm::length(down);
    position = forward + down * (std::max(0.0f, floor.Fraction * length - Padding) / length);
    UpdateGround(position, true);
    // The edge of a step may be steep; the test found walkable ground beyond it.
    m_GroundState = GroundState::OnGround;
    return true;
}

void BulletCharacterController::TouchSensors()
{
    m_TouchedSensors.clear();
    // A temporary object that is not added to the world; the cast is there because
    // setCollisionShape takes a non-const pointer.
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btConvexShape*>(m_Primitive));
    probe.setWorldTransform(PrimitivePose(m_Position));
    SensorCallback callback(*this, m_TouchedSensors);
    m_Scene.GetWorld()->contactTest(&probe, callback);
    if (!IsPlaying())
        return;
    for (UUID sensor : m_TouchedSensors)
        RecordSensorContact(sensor);
}

void BulletCharacterController::Simulate(float deltaSeconds)
{
    // Written as a negation so that a NaN step time is refused too.
    if (!m_Primitive || !(deltaSeconds > 0.0f))
        return;
    m_CollisionFlags = 0;
    m_Touched.clear();
    m_HitSomething = false;
    m_BlockedBySteep = false;
    const glm::vec3 desiredVelocity = m_LinearVelocity;
    m_DesiredHorizontal = Horizontal(desiredVelocity);
    const glm::vec3 start = m_Position;
    // Read before UpdateGround overwrites the state.
    const bool wasGrounded = IsGrounded();

    glm::vec3 position = start;
    MoveAndSlide(position, desiredVelocity, deltaSeconds, true);
    UpdateGround(position, true);

    // The height check leaves a character alone that rose in this step, or a jump would be pulled
    // straight back to the floor.
    if (wasGrounded && !IsGrounded() && (position.y - start.y) / deltaSeconds <= 1e-6f)
        StickToFloor(position);

    const glm::vec3 desiredStep = m_DesiredHorizontal * deltaSeconds;
    const float desiredLength = glm::length(desiredStep);
    if (m_StepOffset > 0.0f && desiredLength > 0.0f) {
        const glm::vec3 direction = desiredStep / desiredLength;
        // Progress counts along the wanted direction alone; sideways sliding does not.
        const float achieved = std::max(0.0f, glm::dot(Horizontal(position - start), direction));
        if (achieved + 1e-4f < desiredLength && CanWalkStairs(desiredVelocity)) {
            // Just the missing part is stepped: 0.1 wanted and 0.03 achieved gives 0.07. A
            // shortfall of 0.005 is raised to 0.02 so that the foot gets onto the step.
            const glm::vec3 stepForward = direction * std::max(MinStepForward, desiredLength - achieved);
            // Against the ground normal is into the slope the character stands on. On flat ground,
            // or when that is more than 75 degrees off the wanted direction, the wanted direction
            // is used.
            glm::vec3 testDirection = Horizontal(-m_GroundNormal);
            testDirection = glm::dot(testDirection, testDirection) > 1e-12f ? glm::normalize(testDirection) : direction;
            if (glm::dot(testDirection, direction) < CosForwardContact)
                testDirection = direction;
            WalkStairs(position, deltaSeconds, stepForward, testDirection * m_InnerRadius);
        }
    }

    // Has to come first, as both calls below read m_Position. The inner body is moved and not
    // teleported, which gives it the velocity that pushes dynamic bodies.
    m_Position = position;
    TouchSensors();
    PlaceInnerBody(false);
}

} // namespace Tovin

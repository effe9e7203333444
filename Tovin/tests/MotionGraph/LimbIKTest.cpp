/*
 * Checks the parts of the limb IK that work without a node graph: building a joint chain from a
 * model, converting targets from engine space to model space, and measuring the errors between a
 * posed arm and its target. Chains are compared by body, joint and address lists against ids
 * looked up by name. The error test builds a chain once, then changes qpos and runs mj_fwdPosition
 * before measuring, because the measurement reads the poses derived from qpos.
 */
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mujoco/mujoco.h>

#include "MotionGraph/LimbFixtures.h"
#include "MotionGraph/TextModel.h"
#include "Tovin/MotionGraph/IK/JointChain.h"
#include "Tovin/MotionGraph/IK/ModelFrame.h"
#include "Tovin/MotionGraph/Nodes/LimbIK.h"

using namespace Tovin;
using MotionGraph::JointChain;
using Testing::ArmXml;
using Testing::TextModel;

namespace {

// Bodies and joints for each kind of drive.
const char* DrivesXml = R"(<mujoco><compiler angle="radian"/><worldbody>
  <body name="twohinges"><joint name="h1" axis="0 1 0"/><joint name="h2" axis="1 0 0"/><geom size="0.05"/>
    <body name="spacer" pos="0 0 0.2"><geom size="0.05"/>
      <body name="aftergap" pos="0 0 0.2"><joint name="h3" axis="0 1 0"/><geom size="0.05"/></body>
    </body>
  </body>
  <body name="loose" pos="1 0 0"><joint name="free_hinge" axis="0 1 0"/><geom size="0.05"/>
    <body name="driven" pos="0 0 0.2"><joint name="driven_hinge" axis="0 1 0"/><geom size="0.05"/></body>
  </body>
  <body name="velocity" pos="2 0 0"><joint name="velocity_hinge" axis="0 1 0"/><geom size="0.05"/></body>
  <body name="muscle" pos="3 0 0"><joint name="muscle_hinge" axis="0 1 0" range="-1 1" limited="true"/><geom size="0.05"/></body>
  <body name="tendon1" pos="4 0 0"><joint name="tendon_a" axis="0 1 0"/><geom size="0.05"/>
    <body name="tendon2" pos="0 0 0.2"><joint name="tendon_b" axis="0 1 0"/><geom size="0.05"/></body>
  </body>
  <body name="motor" pos="5 0 0"><joint name="motor_hinge" axis="0 1 0"/><geom size="0.05"/></body>
</worldbody>
<tendon><fixed name="pair"><joint joint="tendon_a" coef="1"/><joint joint="tendon_b" coef="-0.5"/></fixed></tendon>
<actuator>
  <position joint="h1" kp="10"/><position joint="h2" kp="10"/><position joint="h3" kp="10"/>
  <position joint="driven_hinge" kp="10"/>
  <velocity joint="velocity_hinge" kv="5"/>
  <motor tendon="pair"/>
  <motor joint="motor_hinge"/>
  <muscle joint="muscle_hinge"/>
</actuator></mujoco>)";

} // namespace

TEST(LimbIKChain, WalksFromTheEndEffectorToTheRootOrTheFirstUnactuatedBody)
{
    TextModel fixed(ArmXml(false)), floating(ArmXml(true));
    ASSERT_TRUE(fixed.Model && floating.Model);
    const int upper = fixed.Body("upper"), lower = fixed.Body("lower"), hand = fixed.Body("hand");

    // End and Root share one id range: values below nbody are bodies, and nbody plus a site's
    // index is that site. Arm is a reference, so the models must outlive the table.
    struct Case {
        const char* Name;
        const TextModel& Arm;
        int End, Root;
        std::vector<const char*> Bodies, Joints;
        int RootBody;
        const char* MidBody;
    };
    // Bodies and Joints are listed from the root to the end. A root that is not an ancestor of the
    // end acts like no root at all, and the free base is listed as a body but adds no joint. In
    // each row the middle body is the entry at half the body list's length, rounded down: index 2
    // of base, upper, lower, hand is lower, and index 1 of lower, hand is hand.
    const Case cases[] = {
        {"tip, no root", fixed, fixed.Site("tip"), -1, {"upper", "lower", "hand"}, {"shoulder", "elbow", "wrist"}, 0, "lower"},
        {"tip, root 0", fixed, fixed.Site("tip"), 0, {"upper", "lower", "hand"}, {"shoulder", "elbow", "wrist"}, 0, "lower"},
        {"free base", floating, floating.Site("tip"), -1, {"base", "upper", "lower", "hand"}, {"shoulder", "elbow", "wrist"}, 0, "lower"},
        {"root off the path", fixed, fixed.Site("tip"), fixed.Body("side"), {"upper", "lower", "hand"}, {"shoulder", "elbow", "wrist"}, 0, "lower"},
        {"root body", fixed, hand, lower, {"lower", "hand"}, {"elbow", "wrist"}, lower, "hand"},
        {"root site", fixed, fixed.Site("tip"), fixed.Site("elbowsite"), {"lower", "hand"}, {"elbow", "wrist"}, lower, "hand"},
        {"end equals root", fixed, upper, upper, {"upper"}, {"shoulder"}, upper, "upper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        JointChain chain;
        chain.Build(c.Arm.Model, c.End, c.Root);
        std::vector<int> bodies, joints, qpos, dofs;
        for (const char* name : c.Bodies)
            bodies.push_back(c.Arm.Body(name));
        // Position and velocity addresses are looked up separately, as they drift apart once a
        // joint has more qpos entries than dofs.
        for (const char* name : c.Joints) {
            const int j = c.Arm.Joint(name);
            joints.push_back(j);
            qpos.push_back(c.Arm.Model->jnt_qposadr[j]);
            dofs.push_back(c.Arm.Model->jnt_dofadr[j]);
        }
        EXPECT_EQ(chain.Bodies, bodies);
        EXPECT_EQ(chain.Joints, joints);
        EXPECT_EQ(chain.QposAddresses, qpos);
        EXPECT_EQ(chain.DofAddresses, dofs);
        EXPECT_EQ(chain.Solution, std::vector<double>(qpos.size(), 0.0));
        EXPECT_EQ(chain.RootBody, c.RootBody);
        EXPECT_EQ(chain.MidBody, c.Arm.Body(c.MidBody));
        EXPECT_EQ(chain.EndIsSite, c.End >= c.Arm.Model->nbody);
        // In the fixed arm nbody is 5 (world, side, upper, lower, hand) and the tip is the second
        // site, so its id 6 comes back as EndId 1.
        EXPECT_EQ(chain.EndId, chain.EndIsSite ? c.End - c.Arm.Model->nbody : c.End);
    }
    // The free joint's qpos and dofs come first in the model, so the arm's addresses are shifted past them.
    JointChain chain;
    chain.Build(floating.Model, floating.Site("tip"), -1);
    // A free joint takes 7 positions (a point and a quaternion) but 6 velocities, so the shoulder
    // sits at qpos 7 and dof 6.
    EXPECT_EQ(chain.QposAddresses, (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(chain.DofAddresses, (std::vector<int>{6, 7, 8}));
}

TEST(LimbIKChain, OnlyJointsThatAnActuatorCanPoseJoinAChain)
{
    TextModel drives(DrivesXml);
    ASSERT_TRUE(drives.Model);
    const std::vector<bool> actuated = JointChain::ActuatedJoints(drives.Model);
    struct Case {
        const char* Joint;
        bool Actuated;
    };
    // Position servos and motors count as drives, directly or through a tendon; a velocity servo
    // and a muscle do not. The free hinge has no actuator.
    const Case cases[] = {{"h1", true}, {"h2", true}, {"free_hinge", false}, {"driven_hinge", true},
        {"velocity_hinge", false}, {"muscle_hinge", false}, {"tendon_a", true}, {"tendon_b", true}, {"motor_hinge", true}};
    for (const Case& c : cases)
        EXPECT_EQ(actuated.at(size_t(drives.Joint(c.Joint))), c.Actuated) << c.Joint;

    const auto wraps = JointChain::CollectTendonJoints(drives.Model, 0);
    // The entries are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(wraps.size(), 2u);
    // Each pair is a joint id and its coefficient, in the order the tendon lists them. Tendon 0 is
    // the model's single one, so ids 1 and -1 name none and give an empty list.
    EXPECT_EQ(wraps[0], std::make_pair(int32_t(drives.Joint("tendon_a")), 1.0));
    EXPECT_EQ(wraps[1], std::make_pair(int32_t(drives.Joint("tendon_b")), -0.5));
    EXPECT_TRUE(JointChain::CollectTendonJoints(drives.Model, 1).empty());
    EXPECT_TRUE(JointChain::CollectTendonJoints(drives.Model, -1).empty());

    // A body with two hinges: the chain's lists run from the end back, so its joints come last id first.
    JointChain chain;
    chain.Build(drives.Model, drives.Body("twohinges"), drives.Body("twohinges"));
    // Root and end are the same body here, so both hinges come from one step of the walk.
    EXPECT_EQ(chain.Joints, (std::vector<int>{drives.Joint("h2"), drives.Joint("h1")}));
    EXPECT_EQ(chain.QposAddresses.size(), 2u);

    // A jointless body does not stop the walk.
    chain.Build(drives.Model, drives.Body("aftergap"), -1);
    EXPECT_EQ(chain.Bodies, (std::vector<int>{drives.Body("twohinges"), drives.Body("spacer"), drives.Body("aftergap")}));
    // Bodies run from root to end while joints of one body run backwards, hence h2, h1, then h3.
    // The spacer is in the body list without adding a joint.
    EXPECT_EQ(chain.Joints, (std::vector<int>{drives.Joint("h2"), drives.Joint("h1"), drives.Joint("h3")}));

    // An actuated end body under an unactuated parent: the parent is listed and bounds the chain.
    chain.Build(drives.Model, drives.Body("driven"), -1);
    EXPECT_EQ(chain.Bodies, (std::vector<int>{drives.Body("loose"), drives.Body("driven")}));
    EXPECT_EQ(chain.Joints, (std::vector<int>{drives.Joint("driven_hinge")}));
    EXPECT_EQ(chain.MidBody, drives.Body("driven"));

    // Tendon-driven joints chain; a velocity-servo body gives no joint.
    chain.Build(drives.Model, drives.Body("tendon2"), -1);
    EXPECT_EQ(chain.Joints, (std::vector<int>{drives.Joint("tendon_a"), drives.Joint("tendon_b")}));
    chain.Build(drives.Model, drives.Body("velocity"), -1);
    // Here the end body itself cannot be posed: it is still listed, but the chain has nothing to
    // solve.
    EXPECT_TRUE(chain.Joints.empty());
    EXPECT_EQ(chain.Bodies, (std::vector<int>{drives.Body("velocity")}));
}

TEST(LimbIKChain, AnEndEffectorNamingNothingGivesAnEmptyChain)
{
    TextModel arm(ArmXml(false));
    ASSERT_TRUE(arm.Model);
    // The world body, a negative id, the id one past the last site and a very large id.
    const int nothing[] = {0, -4, arm.Model->nbody + arm.Model->nsite, 1 << 30};
    for (int end : nothing) {
        JointChain chain;
        // Stale contents show that Build clears a chain that was used before, even when it finds
        // nothing.
        chain.Joints = {5};
        chain.MidBody = 3;
        chain.Build(arm.Model, end, -1);
        EXPECT_TRUE(chain.Joints.empty() && chain.Bodies.empty() && chain.QposAddresses.empty() && chain.Solution.empty()) << end;
        EXPECT_EQ(chain.MidBody, 0) << end;
        EXPECT_EQ(chain.EndId, 0) << end;
    }
    JointChain chain;
    // A null model is accepted and gives the same empty result as an unknown end effector.
    chain.Build(nullptr, 3, -1);
    EXPECT_TRUE(chain.Joints.empty() && chain.Bodies.empty());
    EXPECT_TRUE(JointChain::ActuatedJoints(nullptr).empty());
}

TEST(LimbIKFrame, TargetsAreTakenRelativeToTheRobotOriginAndTurnedToZUp)
{
    // The origin is kept outside the target and read by later ToModelFrame calls, so it is set
    // back to zero before the remaining checks.
    MotionGraph::SetRobotOrigin({1.0f, 1.0f, 1.0f});
    MotionGraph::IKTarget target = MotionGraph::ToModelFrame({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
    // Subtracting the origin gives (0, 1, 2), and (x, y, z) becomes (x, -z, y), which is (0, -2,
    // 1).
    EXPECT_EQ(target.Position, glm::dvec3(0.0, -2.0, 1.0));
    MotionGraph::SetRobotOrigin({0.0f, 0.0f, 0.0f});
    target = MotionGraph::ToModelFrame({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(target.Position, glm::dvec3(1.0, -3.0, 2.0));

    // Zero engine angles do not give the identity: what remains is the quarter turn about x from
    // Y-up to Z-up, whose quaternion holds the half angle pi/4.
    EXPECT_DOUBLE_EQ(target.Rotation.x, std::sin(std::numbers::pi / 4.0));
    EXPECT_DOUBLE_EQ(target.Rotation.w, std::cos(std::numbers::pi / 4.0));
    EXPECT_EQ(target.Rotation.y, 0.0);
    EXPECT_EQ(target.Rotation.z, 0.0);

    // Engine yaw (about Y, up) becomes a turn about the model's Z: the rotated engine X axis (cos, 0, -sin)
    // maps to (cos, sin, 0) in MuJoCo space.
    target = MotionGraph::ToModelFrame({0.0f, 0.0f, 0.0f}, {0.0f, 30.0f, 0.0f});
    // The angle goes in as degrees, so 30 is expected as pi/6 and the turned axis as about (0.866,
    // 0.5, 0).
    const glm::dvec3 axis = target.Rotation * glm::dvec3(1.0, 0.0, 0.0);
    EXPECT_NEAR(axis.x, std::cos(std::numbers::pi / 6.0), 1e-6);
    EXPECT_NEAR(axis.y, std::sin(std::numbers::pi / 6.0), 1e-6);
    EXPECT_NEAR(axis.z, 0.0, 1e-6);
}

TEST(LimbIKErrors, MeasurePositionOrientationAndPoleAgainstTheTarget)
{
    TextModel arm(ArmXml(false));
    ASSERT_TRUE(arm.Model && arm.Data);
    JointChain chain;
    chain.Build(arm.Model, arm.Site("tip"), -1);
    const double pi = std::numbers::pi;
    std::vector<double> e;

    // Straight along +x: the tip at (0.8, 0, 0).
    mj_fwdPosition(arm.Model, arm.Data);
    MotionGraph::IKTarget target;
    target.Position = {1.0, 0.0, 0.0};
    MotionGraph::IKErrors errors = MotionGraph::LimbIK::EvaluateErrors(arm.Data, chain, target, false, {}, 0.0f, e);
    // Position is the squared distance, (1.0 - 0.8)^2 = 0.04, while e holds the signed difference,
    // target minus tip, here 0.2 along x.
    EXPECT_NEAR(errors.Position, 0.04, 1e-12);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_NEAR(e[0], 0.2, 1e-12);
    EXPECT_EQ(errors.Orientation, 0.0);
    EXPECT_EQ(errors.PoleAngle, 0.0);

    // Orientation: the same frame gives nothing; a quarter turn about z gives (pi/2)^2 about z.
    errors = MotionGraph::LimbIK::EvaluateErrors(arm.Data, chain, target, true, {}, 0.0f, e);
    // Solving the orientation adds three rows after the position, so the turn about z is at index
    // 5.
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(errors.Orientation, 0.0);
    target.Rotation = glm::angleAxis(pi / 2.0, glm::dvec3(0.0, 0.0, 1.0));
    errors = MotionGraph::LimbIK::EvaluateErrors(arm.Data, chain, target, true, {}, 0.0f, e);
    EXPECT_NEAR(errors.Orientation, pi * pi / 4.0, 1e-9);
    EXPECT_NEAR(e[5], pi / 2.0, 1e-9);

    // A frame with a negative trace (the arm swung half a turn about y) is read through its largest diagonal.
    const int shoulder = arm.Model->jnt_qposadr[arm.Joint("shoulder")];
    // The trace of a turn t about y is 1 + 2 cos t: -1 for pi and about -0.41 for 0.75 pi, so both
    // turns reach the negative case. Each is measured against a matching target, which gives 0,
    // and against the identity, which gives the squared turn.
    for (double turn : {pi, pi * 0.75}) {
        arm.Data->qpos[shoulder] = turn;
        mj_fwdPosition(arm.Model, arm.Data);
        target.Rotation = glm::angleAxis(turn, glm::dvec3(0.0, 1.0, 0.0));
        errors = MotionGraph::LimbIK::EvaluateErrors(arm.Data, chain, target, true, {}, 0.0f, e);
        EXPECT_NEAR(errors.Orientation, 0.0, 1e-12) << turn;
        target.Rotation = glm::dquat(1.0, 0.0, 0.0, 0.0);
        errors = MotionGraph::LimbIK::EvaluateErrors(arm.Data, chain, target, true, {}, 0.0f, e);
        EXPECT_NEAR(errors.Orientation, turn * turn, 1e-9) << turn;
    }
    // Straightens the arm again, since the next check needs the middle body to lie on the
    // root-to-tip axis.
    arm.Data->qpos[shoulder] = 0.0;
    mj_fwdPosition(arm.Model, arm.Data);

    // A straight arm has no middle direction to turn: the pole row is there but zero.
    errors = MotionGraph::LimbIK::EvaluateErrors(arm.Data, chain, target, false, {0.0, 1.0, 0.0}, 0.5f, e);
    // With the orientation off the pole row follows the three position rows directly, at index 3.
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[3], 0.0);
    EXPECT_EQ(errors.PoleAngle, 0.0);

    // Bent at the elbow (about y) the middle body lies off the root-to-tip axis; a pole a quarter turn around
    // that axis (along y) gives a signed angle of pi/2, the pole on the middle body's own side none.
    arm.Data->qpos[arm.Model->jnt_qposadr[arm.Joint("elbow")]] = 1.0;
    mj_fwdPosition(arm.Model, arm.Data);
    struct Case {
        glm::dvec3 Pole;
        double Angle;
    };
    // The middle body's position is copied out of the flat xpos array, three numbers per body.
    // Twice that vector is a pole on the same side as the middle body, so no turn is left.
    const glm::dvec3 lower = {arm.Data->xpos[3 * chain.MidBody], arm.Data->xpos[3 * chain.MidBody + 1], arm.Data->xpos[3 * chain.MidBody + 2]};
    const Case cases[] = {{{0.0, 1.0, 0.0}, pi / 2.0}, {{0.0, -1.0, 0.0}, -pi / 2.0}, {lower * 2.0, 0.0}};
    for (const Case& c : cases) {
        errors = MotionGraph::LimbIK::EvaluateErrors(arm.Data, chain, target, false, c.Pole, 0.5f, e);
        ASSERT_EQ(e.size(), 4u);
        // The weight scales the row in e but not PoleAngle: for a quarter turn at weight 0.5 the
        // row is about 0.785 in size, and PoleAngle stays (pi/2)^2, about 2.47. The sign is left
        // to the comparison after the loop.
        EXPECT_NEAR(std::abs(e[3]), 0.5 * std::abs(c.Angle), 1e-9) << c.Pole.y;
        EXPECT_NEAR(errors.PoleAngle, c.Angle * c.Angle, 1e-9) << c.Pole.y;
    }
    // The two sides turn opposite ways.
    std::vector<double> other;
    // The two poles need separate vectors, because each call refills the one it is given.
    MotionGraph::LimbIK::EvaluateErrors(arm.Data, chain, target, false, {0.0, 1.0, 0.0}, 0.5f, e);
    MotionGraph::LimbIK::EvaluateErrors(arm.Data, chain, target, false, {0.0, -1.0, 0.0}, 0.5f, other);
    EXPECT_NEAR(e[3], -other[3], 1e-12);
    // Two zero rows would also pass the comparison above, so the row must be shown to be nonzero.
    EXPECT_NE(e[3], 0.0);
}

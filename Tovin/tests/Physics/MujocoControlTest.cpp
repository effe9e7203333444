/*
 * Calls the control steps of MujocoSceneInstance one at a time and reads the results from MuJoCo's
 * own arrays and from the log. Joint targets go in through ValidateIncomingJointStates, which
 * checks and stores them, and ApplyJointStateTargets turns them into actuator controls.
 * ApplyControl and SimulateWithSubsteps cover gravity compensation, policies and queued body
 * forces. Tests often write positions and velocities directly, and later checks in a test build on
 * the state and log lines left by earlier ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Physics/MujocoControlFixtures.h"

using namespace Tovin;
using namespace Tovin::Testing;

// Forces queued for a frame act on every substep and are cleared once, after the last one.
TEST_F(MujocoControlTest, QueuedForcesAndSubsteps)
{
    Ref<MujocoSceneInstance> arm = Build(ArmXml());
    mjData* data = arm->GetData();
    const int nbody = arm->GetModel()->nbody;

    // Body 0 is the world, so 1 is the upper link. The two calls give a force and then a torque,
    // and both have to survive, so the queue adds up and does not replace.
    arm->AddBodyForce(1, {0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
    arm->AddBodyForce(1, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    arm->AddBodyForce(nbody, {5.0f, 5.0f, 5.0f}, {5.0f, 5.0f, 5.0f}); // ignored
    arm->AddBodyForce(-1, {5.0f, 5.0f, 5.0f}, {5.0f, 5.0f, 5.0f});
    // With no substeps the time stands still, but the queue is still copied to the applied forces
    // and then emptied.
    arm->SimulateWithSubsteps(m_Step, 0);
    EXPECT_EQ(data->time, 0.0) << "no step";
    // Each body has six values, force before torque. Index 8 = 6 * 1 + 2 is the z force on body 1
    // and index 10 = 6 * 1 + 4 its y torque. Zeros elsewhere show that the out-of-range bodies had
    // no effect.
    for (int i = 0; i < 6 * nbody; i++)
        EXPECT_EQ(data->xfrc_applied[i], i == 8 ? 10.0 : i == 10 ? 1.0 : 0.0) << i;
    EXPECT_EQ(arm->PendingForces, std::vector<float>(size_t(6 * nbody), 0.0f));

    // Three substeps with the fake policy running: stepped each time, the queue cleared at the end only.
    FakePolicy& policy = StartPolicy({0});
    arm->AddBodyForce(2, {0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
    // Three substeps of 0.002 s advance the time by 0.006 s. The force stays in xfrc_applied
    // afterwards, although its queue entry is already cleared.
    arm->SimulateWithSubsteps(m_Step, 3);
    EXPECT_EQ(policy.Steps, 3);
    EXPECT_NEAR(data->time, 0.006, 1e-12);
    EXPECT_EQ(data->xfrc_applied[6 * 2 + 2], 3.0);
    EXPECT_EQ(arm->PendingForces[6 * 2 + 2], 0.0f);
    EXPECT_EQ(arm->ControlOwner, 2);

    // A queue that does not match the model clears the applied forces and adds nothing.
    arm->PendingForces.assign(5, 1.0f);
    // The model has three bodies and needs 18 entries, so a queue of 5 does not match. The 3.0
    // left from the previous step must disappear as well.
    arm->ApplyPendingForces();
    for (int i = 0; i < 6 * nbody; i++)
        EXPECT_EQ(data->xfrc_applied[i], 0.0);
}

// The bias forces cancel gravity on actuated joints: an arm holding its pose stays put for 5 s; the same
// arm without them falls.
TEST_F(MujocoControlTest, GravityCompensationHoldsTheArm)
{
    Ref<MujocoSceneInstance> arm = Build(ArmXml());
    // 2,500 steps of 0.002 s make the 5 s. Control is applied before each physics step because
    // gravity changes its effect with the pose.
    for (int k = 0; k < 2500; k++) {
        arm->PreStep(m_Step);
        arm->ApplyControl(m_Step);
        arm->SimulatePhysics(m_Step);
    }
    EXPECT_NEAR(arm->GetData()->time, 5.0, 1e-9);
    EXPECT_LT(std::abs(arm->GetData()->qpos[0]), 1e-6);
    EXPECT_LT(std::abs(arm->GetData()->qpos[1]), 1e-6);
    EXPECT_EQ(arm->GravityCompensationDofs, (std::vector<uint8_t>{1, 1}));

    mjModel* model = arm->GetModel();
    // A second mjData shares the model but bypasses the instance, so nothing adds compensation to
    // it.
    mjData* raw = mj_makeData(model);
    mj_forward(model, raw);
    for (int k = 0; k < 2500; k++) {
        mj_step1(model, raw);
        // Setting each control to the current position leaves the servo no error to act on, so
        // only joint damping slows the fall. The controls are written between the two halves of
        // the step, where MuJoCo expects them: after positions are known and before forces are
        // computed.
        raw->ctrl[0] = raw->qpos[0];
        raw->ctrl[1] = raw->qpos[1];
        mj_step2(model, raw);
    }
    EXPECT_GT(std::abs(raw->qpos[0]), 1.0) << "it falls without the compensation";
    mj_deleteData(raw);

    // Without a joint-transmission actuator every entry is overwritten with 0.
    Ref<MujocoSceneInstance> box = Build(FreeBoxXml);
    // The 7.0 stands for leftovers from an earlier step. A free joint has six degrees of freedom,
    // and all six must be overwritten although the model has no actuators.
    std::fill_n(box->GetData()->qfrc_applied, 6, 7.0);
    box->ApplyControl(m_Step);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(box->GetData()->qfrc_applied[i], 0.0);

    // A running policy owns the step: no compensation, its torque stays.
    StartPolicy({0});
    // The policy was set up with the arm's model, as that was built first. Joint 1 is not in its
    // list, so the compensation left there from the loop is expected to be cleared to 0.
    arm->ApplyControl(m_Step);
    EXPECT_EQ(arm->GetData()->qfrc_applied[0], 1.5);
    EXPECT_EQ(arm->GetData()->qfrc_applied[1], 0.0) << "held outside the policy";
}

TEST_F(MujocoControlTest, PositionTargetsAreLimitedPerStep)
{
    Ref<MujocoSceneInstance> arm = Build(ArmXml());
    // The target is 2 rad away, but one application moves the control at most 0.5 from the current
    // position. Nothing is simulated in between, so qpos stays 0 and the second call gives 0.5
    // again, without repeating the warning.
    arm->ValidateIncomingJointStates(Targets({2.0, 0.0}, {0.0, 0.0}));
    arm->ApplyJointStateTargets();
    EXPECT_EQ(arm->GetData()->ctrl[0], 0.5);
    EXPECT_EQ(arm->GetData()->ctrl[1], 0.0);
    arm->ApplyJointStateTargets();
    const std::string message = "warning: MujocoSceneInstance: clamped large position target jump for actuator 0 joint "
                                "'shoulder': current=0 desired=2 clamped=0.5\n";
    EXPECT_EQ(m_Log.Count(message), 1u) << m_Log.Text();

    // A non-finite target holds the current position.
    arm->GetData()->qpos[0] = 0.25;
    arm->ValidateIncomingJointStates(Targets({std::nan(""), 0.0}, {0.0, 0.0}));
    arm->ApplyJointStateTargets();
    EXPECT_EQ(arm->GetData()->ctrl[0], 0.25);
    EXPECT_TRUE(m_Log.Contains("error: MujocoSceneInstance: non-finite position target in JointStates for actuator 0 "
                               "(joint 0). Falling back to current qpos.\n"));

    // Too few entries: the missing joint holds, once-per-process warning.
    arm->GetData()->qpos[1] = -0.125;
    // Only joint 0 has a target. It lies 0.15 from the current 0.25 and passes unclamped, while
    // joint 1 keeps its own position.
    arm->ValidateIncomingJointStates(Targets({0.1}, {0.0}));
    arm->ApplyJointStateTargets();
    EXPECT_EQ(arm->GetData()->ctrl[0], 0.1);
    EXPECT_EQ(arm->GetData()->ctrl[1], -0.125);
    EXPECT_TRUE(m_Log.Contains("warning: MujocoSceneInstance: JointStates smaller than model state (JointStates nq=1, nv=1 | "
                               "model nq=2, nv=2). Missing indices will hold current state.\n"));
}

// Incoming values are checked against the joint ranges and a speed limit; a value whose counts do not fit
// its data is refused.
TEST_F(MujocoControlTest, IncomingJointStatesAreChecked)
{
    Ref<MujocoSceneInstance> pendulum = Build(PendulumXml);
    // The position 1.5 is cut to the limit of 1, and the velocity of 3 is set to 0 with it. In the
    // next case the position is within range, so the velocity is merely capped, from 75 to 60.
    pendulum->ValidateIncomingJointStates(Targets({1.5}, {3.0}));
    ASSERT_NE(pendulum->GetJointStateTargets(), nullptr);
    EXPECT_EQ(pendulum->GetJointStateTargets()->Values, (std::vector<double>{1.0, 0.0}));
    EXPECT_TRUE(m_Log.Contains("warning: MujocoSceneInstance: incoming JointStates out-of-range for joint 'hinge' (qpos 1.5 "
                               "-> 1, range=[-1, 1]). Source is MotionGraph->GetJointStates().\n")) << m_Log.Text();
    pendulum->ValidateIncomingJointStates(Targets({0.5}, {75.0}));
    EXPECT_EQ(pendulum->GetJointStateTargets()->Values, (std::vector<double>{0.5, 60.0}));
    EXPECT_TRUE(m_Log.Contains("warning: MujocoSceneInstance: incoming JointStates high velocity at dof 0 (joint 'hinge'): 75 "
                               "-> 60. Source is MotionGraph->GetJointStates().\n"));

    Ref<MujocoSceneInstance> box = Build(FreeBoxXml);
    // A free joint takes seven position values, three for place and four for the quaternion, but
    // only six velocities.
    box->ValidateIncomingJointStates(Targets({10.0, 0, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(box->GetJointStateTargets()->Values[0], 10.0) << "free joints have no range";

    // None of these counts fit the values. The first claims 2 + 1 = 3 but holds 2, and the sizes
    // in the message, 40 and 32 bytes, differ by that one missing double. The second has a
    // negative count, and the third claims 5 but holds 2.
    for (const auto& [nq, nv, size] : {std::tuple{2u, 1, 2u}, {1u, -1, 1u}, {0u, 5, 2u}}) {
        MotionGraph::JointStates unfit;
        unfit.NQ = nq;
        unfit.NV = nv;
        unfit.Values.assign(size, 0.0);
        // A valid target is stored first, so the null afterwards shows that a refused value also
        // discards the previous one.
        pendulum->ValidateIncomingJointStates(Targets({0.5}, {0.0}));
        pendulum->ValidateIncomingJointStates(unfit);
        EXPECT_EQ(pendulum->GetJointStateTargets(), nullptr) << nq << " " << nv;
        pendulum->ApplyJointStateTargets(); // holds the current state
    }
    // Three values are refused but only the first is reported.
    EXPECT_EQ(m_Log.Count("JointStates value holds"), 1u);
    EXPECT_TRUE(m_Log.Contains("error: MujocoSceneInstance: JointStates value holds 32 bytes, 40 expected for nq=2, nv=1\n"))
        << m_Log.Text();
}

TEST_F(MujocoControlTest, RunawayAndUnstableStatesAreRepaired)
{
    Ref<MujocoSceneInstance> pendulum = Build(PendulumXml);
    mjData* data = pendulum->GetData();
    pendulum->ValidateIncomingJointStates(Targets({0.0}, {0.0}));
    // The limit is 1, so 1.8 is 0.8 beyond it and is left alone. The 2.5 used next is 1.5 beyond,
    // and is put back on the limit with its velocity cleared.
    data->qpos[0] = 1.8;
    data->qvel[0] = 2.0;
    pendulum->ApplyJointStateTargets();
    EXPECT_EQ(data->qpos[0], 1.8) << "0.8 beyond the limit is left to the limit";
    data->qpos[0] = 2.5;
    pendulum->ApplyJointStateTargets();
    EXPECT_EQ(data->qpos[0], 1.0);
    EXPECT_EQ(data->qvel[0], 0.0);
    EXPECT_TRUE(m_Log.Contains("warning: MujocoSceneInstance: repaired runaway joint state for 'hinge' (qpos 2.5 -> 1, qvel "
                               "reset).\n")) << m_Log.Text();

    Ref<MujocoSceneInstance> arm = Build(ArmXml());
    // Repairing a joint also clears the force applied to it, which would otherwise push the
    // repaired joint again in the next step.
    arm->GetData()->qvel[1] = 130.0;
    arm->GetData()->qfrc_applied[1] = 4.0;
    arm->SanitizeJointState();
    EXPECT_EQ(arm->GetData()->qvel[1], 0.0);
    EXPECT_EQ(arm->GetData()->qfrc_applied[1], 0.0);
    arm->GetData()->qpos[0] = std::numeric_limits<double>::infinity();
    arm->SanitizeJointState();
    EXPECT_EQ(arm->GetData()->qpos[0], 0.0) << "back to qpos0";
    // Both repairs happened, but only the first was logged, which is why the message names the
    // elbow and not the shoulder.
    EXPECT_EQ(m_Log.Count("sanitized unstable joint state"), 1u);
    EXPECT_TRUE(m_Log.Contains("warning: MujocoSceneInstance: sanitized unstable joint state before control (joint='elbow', "
                               "qpos=0, qvel=0).\n"));
}

// One snapshot per instance, for the first degree of freedom that runs away.
TEST_F(MujocoControlTest, InstabilitySnapshotOncePerInstance)
{
    for (int instance = 0; instance < 2; instance++) {
        Ref<MujocoSceneInstance> box = Build(FreeBoxXml);
        for (int frame = 0; frame < 2; frame++) {
            // The velocity is set again in every frame, so each instance runs away twice and four
            // times in total, yet only two snapshots appear. At MuJoCo's default timestep of 0.002
            // s, a speed of 300 moves the box by 0.6, the position quoted in the message.
            box->GetData()->qvel[0] = 300.0;
            box->SimulateWithSubsteps(m_Step, 1);
        }
    }
    EXPECT_EQ(m_Log.Count("instability snapshot"), 2u);
    EXPECT_TRUE(m_Log.Contains("error: MujocoSceneInstance instability snapshot [SimulateWithSubsteps]: dof=0 joint='<none>' "
                               "qpos=0.6")) << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("actuator=-1 actuatorName='<none>' ctrl=0 ncon="));
}

// Motors count as position-like (their control is the target position), gains (0, 0) get a PD torque,
// (0, g1) a velocity; tendons take their length or velocity.
TEST_F(MujocoControlTest, ActuatorClassesAndHolding)
{
    Ref<MujocoSceneInstance> robot = Build(ArmXml(R"(
    <motor name="motor" joint="shoulder" ctrlrange="-5 5"/>
    <general name="torque" joint="elbow" gainprm="0 0 0" ctrlrange="-50 50"/>
    <general name="speed" joint="elbow" gainprm="0 2 0"/>
    <general name="tendon" tendon="pair" gainprm="-2 3 0"/>)",
                                                  R"(
  <tendon><fixed name="pair"><joint joint="shoulder" coef="1"/><joint joint="elbow" coef="1"/></fixed></tendon>)"));
    mjModel* model = robot->GetModel();
    mjData* data = robot->GetData();
    data->qpos[0] = 0.2;
    data->qpos[1] = 0.1;
    data->qvel[0] = 0.5;
    data->qvel[1] = 0.25;
    // Tendon lengths and velocities are derived from qpos and qvel. After writing those by hand,
    // this call brings the derived values up to date before the controls read them.
    mj_forward(model, data);

    robot->ValidateIncomingJointStates(Targets({0.3, 0.15}, {0.0, 0.5}));
    robot->ApplyJointStateTargets();
    EXPECT_EQ(data->ctrl[0], 0.3) << "the motor gets the position";
    // The stiffness is 200 and the damping 2 * sqrt(200), about 28.28. The velocity error is 0.5 -
    // 0.25 and the position error 0.15 - 0.1, which gives about 7.07 + 10 = 17.07.
    EXPECT_NEAR(data->ctrl[1], 2.0 * std::sqrt(200.0) * 0.25 + 200.0 * 0.05, 1e-9);
    EXPECT_EQ(data->ctrl[2], 0.5);
    // The value is the tendon's current velocity, 0.5 + 0.25 = 0.75. The target velocities would
    // add up to 0.5 instead.
    EXPECT_NEAR(data->ctrl[3], 0.75, 1e-12) << "signed first gain: the tendon's velocity";
    robot->ValidateIncomingJointStates(Targets({0.3, 0.9}, {0.0, 0.5}));
    robot->ApplyJointStateTargets();
    EXPECT_EQ(data->ctrl[1], 50.0) << "clamped to the control range";

    robot->ClearJointStateTargets();
    // With no target each actuator holds the present state: the motor gets its position 0.2, the
    // torque actuator 0, the speed actuator its velocity 0.25, and the tendon its length 0.2 + 0.1
    // = 0.3.
    robot->ApplyJointStateTargets();
    EXPECT_EQ(data->ctrl[0], 0.2);
    EXPECT_EQ(data->ctrl[1], 0.0);
    EXPECT_EQ(data->ctrl[2], 0.25);
    EXPECT_NEAR(data->ctrl[3], 0.3, 1e-12) << "holding uses |g0|: the tendon's length";

    robot->ControlledManually = true;
    // Under manual control the value written here must remain, even though a fresh target arrives
    // and is applied.
    data->ctrl[1] = 7.0;
    robot->ValidateIncomingJointStates(Targets({0.3, 0.15}, {0.0, 0.5}));
    robot->ApplyJointStateTargets();
    EXPECT_EQ(data->ctrl[1], 7.0);
}

// The rest pose is keyframe 0; its controls hold it, stateful actuators start from those controls, and
// no target is kept.
TEST_F(MujocoControlTest, RestPoseHoldsTheKeyframe)
{
    Ref<MujocoSceneInstance> arm = Build(ArmXml(R"(
    <position name="shoulder_servo" joint="shoulder" kp="200"/>
    <general name="filtered" joint="elbow" dyntype="filter" dynprm="0.1" gainprm="50" biasprm="0 -50 0"/>)",
                                                R"(
  <keyframe><key qpos="0.3 -0.2"/></keyframe>)"));
    const mjData* data = arm->GetData();
    EXPECT_EQ(data->qpos[0], 0.3);
    EXPECT_EQ(data->qpos[1], -0.2);
    EXPECT_EQ(arm->GetJointStateTargets(), nullptr);
    EXPECT_EQ(data->ctrl[0], 0.3);
    EXPECT_EQ(data->ctrl[1], -0.2);
    // The filtered actuator acts through its state, with a force of 50 * act - 50 * qpos. At act =
    // qpos = -0.2 that is 0, whereas a state starting at 0 would push with 10 and move the elbow
    // out of the pose.
    EXPECT_EQ(data->act[0], -0.2);
    EXPECT_EQ(arm->FollowsJointStates, (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(arm->ManualControl, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(arm->PendingForces.size(), size_t(6 * arm->GetModel()->nbody));
}

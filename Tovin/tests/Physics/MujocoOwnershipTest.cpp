/*
 * Checks who writes an actuator's control in a MuJoCo instance: joint state targets, the IK
 * overlay, a running policy or a script. Tests build instances from small robots, start a fake
 * policy on chosen joints, feed targets through ValidateIncomingJointStates and then call
 * ApplyControl, after which they read controls, gains and the log. IK chains, the overlay switch
 * and the policy are reached through static calls and affect instances that already exist, whereas
 * manual control is set per instance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Physics/MujocoControlFixtures.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Two servos on the elbow, one on the shoulder.
std::string TwoOnTheElbow()
{
    // Actuator ids follow the order of declaration: 0 is the shoulder servo, 1 and 2 both act on
    // the elbow. A chain that names the elbow joint must therefore claim two actuators.
    return ArmXml(R"(
    <position name="shoulder_servo" joint="shoulder" kp="200"/>
    <position name="elbow_servo" joint="elbow" kp="200"/>
    <position name="elbow_helper" joint="elbow" kp="50"/>)");
}

// A trunk with a hip the policy drives and a neck it does not.
constexpr const char* NeckXml = R"(<mujoco>
  <compiler angle="radian"/>
  <worldbody>
    <body name="trunk" pos="0 0 1">
      <joint name="hip" type="hinge" axis="0 1 0" range="-1 1"/>
      <geom type="box" size="0.2 0.1 0.1" mass="2"/>
      <body name="head" pos="0 0 0.3">
        <joint name="neck" type="hinge" axis="0 1 0" range="-1 1"/>
        <geom type="sphere" size="0.1" mass="0.5"/>
      </body>
    </body>
  </worldbody>
  <actuator>
    <position name="hip_servo" joint="hip" kp="100"/>
    <position name="neck_servo" joint="neck" kp="100"/>
  </actuator>
  <keyframe><key qpos="0 0"/></keyframe>
</mujoco>)";

} // namespace

TEST_F(MujocoControlTest, IKChainsReachEveryInstance)
{
    Ref<MujocoSceneInstance> first = Build(TwoOnTheElbow());
    Ref<MujocoSceneInstance> second = Build(TwoOnTheElbow());
    // An empty name claims nothing, so all three flags stay at 1.
    MujocoSceneInstance::AddIKChain("");
    EXPECT_EQ(first->FollowsJointStates, (std::vector<uint8_t>{1, 1, 1}));
    // Chains are named by joint. Both elbow flags drop to 0 in the two existing instances, and the
    // one built afterwards starts out with them at 0.
    MujocoSceneInstance::AddIKChain("elbow");
    Ref<MujocoSceneInstance> later = Build(TwoOnTheElbow());
    for (const Ref<MujocoSceneInstance>& instance : {first, second, later})
        EXPECT_EQ(instance->FollowsJointStates, (std::vector<uint8_t>{1, 0, 0}));
    EXPECT_FALSE(MujocoSceneInstance::IsActuatorIKOwned(1)) << "no policy runs";
    StartPolicy({0});
    EXPECT_TRUE(MujocoSceneInstance::IsActuatorIKOwned(2));
    EXPECT_FALSE(MujocoSceneInstance::IsActuatorIKOwned(0));
    // An id out of range answers false instead of indexing the flags.
    EXPECT_FALSE(MujocoSceneInstance::IsActuatorIKOwned(-1));

    // The overlay drives the chain from the targets while the policy runs, without the jump limit; a
    // non-finite target holds the current state.
    first->ValidateIncomingJointStates(Targets({0.0, 2.0}, {0.0, 0.0}));
    first->ApplyControl(m_Step);
    EXPECT_EQ(first->GetData()->ctrl[1], 2.0);
    EXPECT_EQ(first->GetData()->ctrl[2], 2.0);
    EXPECT_EQ(first->ControlOwner, 2) << "the policy stepped after the overlay";
    EXPECT_TRUE(m_Log.Contains("info: MujocoSceneInstance: IK overlay active; 2 IK-owned actuators override policy for "
                               "their chains.\n")) << m_Log.Text();
    // 0.125 has an exact binary form, and the fallback copies it unchanged, so the comparison
    // below can be exact. The overlay is called directly here, without a policy step.
    first->GetData()->qpos[1] = 0.125;
    first->ValidateIncomingJointStates(Targets({0.0, std::nan("")}, {0.0, 0.0}));
    first->ApplyIKOverlay();
    EXPECT_EQ(first->GetData()->ctrl[1], 0.125);
    EXPECT_TRUE(m_Log.Contains("error: MujocoSceneInstance: non-finite position target in JointStates for actuator 1 "
                               "(joint 1). Falling back to current qpos.\n"));

    MujocoSceneInstance::RemoveIKChain("elbow");
    EXPECT_EQ(second->FollowsJointStates, (std::vector<uint8_t>{1, 1, 1}));
}

TEST_F(MujocoControlTest, OverlayWithoutChainsWarnsOnce)
{
    Ref<MujocoSceneInstance> arm = Build(ArmXml());
    // The condition holds on both calls, but the message may appear only once; otherwise it would
    // fill the log at every step.
    arm->ApplyControl(m_Step);
    arm->ApplyControl(m_Step);
    const std::string message = "warning: MujocoSceneInstance: IK overlay enabled but no IK-owned actuators were configured. "
                                "Set per-actuator IK ownership for LIMBIK chain joints.\n";
    EXPECT_EQ(m_Log.Count(message), 1u) << m_Log.Text();

    // The switch is global: it reaches the arm that already exists as well as the one built two
    // lines further down.
    MujocoSceneInstance::SetIKOverlayEnabled(false);
    EXPECT_TRUE(m_Log.Contains("info: MujocoSceneInstance: IK overlay globally disabled.\n"));
    EXPECT_FALSE(arm->IKOverlayEnabled);
    EXPECT_FALSE(Build(ArmXml())->IKOverlayEnabled);
    EXPECT_FALSE(arm->IsPolicyDriven());
    StartPolicy({0});
    EXPECT_TRUE(arm->IsPolicyDriven());
    // Targets are dropped while the policy drives the robot without the overlay.
    arm->ValidateIncomingJointStates(Targets({0.1, 0.1}, {0.0, 0.0}));
    EXPECT_EQ(arm->GetJointStateTargets(), nullptr);
}

// An actuator handed to scripts is left alone by the targets and by the policy.
TEST_F(MujocoControlTest, ManualActuatorsKeepTheirControl)
{
    Ref<MujocoSceneInstance> arm = Build(ArmXml());
    Ref<MujocoSceneAsset> asset = MujocoSceneAsset::Find(arm->SceneAssetHandle);
    const MujocoActuator* shoulder = asset->FindActuator("shoulder_servo");
    ASSERT_NE(shoulder, nullptr);
    // Manual control belongs to one instance, so the instance is passed along with the actuator.
    shoulder->SetIK(false, arm);
    EXPECT_FALSE(shoulder->UsesIK(arm));
    EXPECT_TRUE(asset->FindActuator("elbow_servo")->UsesIK(arm));
    EXPECT_FALSE(shoulder->UsesIK(nullptr));
    // A null instance is accepted and changes nothing: the shoulder stays manual, as its untouched
    // control shows below.
    shoulder->SetIK(true, nullptr);

    arm->ValidateIncomingJointStates(Targets({0.3, 0.3}, {0.0, 0.0}));
    // Written after the targets arrive and before they are applied. The target of 0.3 would
    // replace it if the shoulder still followed them.
    arm->GetData()->ctrl[0] = 0.7;
    arm->ApplyControl(m_Step);
    EXPECT_EQ(arm->GetData()->ctrl[0], 0.7);
    EXPECT_EQ(arm->GetData()->ctrl[1], 0.3);
    // The policy claims both joints, yet only the elbow's actuator is masked.
    StartPolicy({0, 1});
    arm->ApplyControl(m_Step);
    EXPECT_EQ(arm->GetData()->ctrl[0], 0.7);
    EXPECT_EQ(arm->GetModel()->actuator_gainprm[0], 200.0) << "kept";
    // Gains are stored in rows of mjNGAIN per actuator, so this index is the first gain of
    // actuator 1.
    EXPECT_EQ(arm->GetModel()->actuator_gainprm[mjNGAIN], 0.0) << "neutralised";
    shoulder->SetIK(true, arm);
    EXPECT_TRUE(shoulder->UsesIK(arm));
    EXPECT_EQ(arm->ManualControl[0], 0);
}

// The policy's joints lose their actuators' gains while it runs and get them back, bit for bit, once it stops.
TEST_F(MujocoControlTest, PolicyJointsAreNeutralisedAndRestored)
{
    Ref<MujocoSceneInstance> robot = Build(NeckXml);
    mjModel* model = robot->GetModel();
    // Copied before the policy starts, since masking overwrites these arrays in the model itself.
    std::vector<double> gains(model->actuator_gainprm, model->actuator_gainprm + mjNGAIN * model->nu);
    std::vector<double> biases(model->actuator_biasprm, model->actuator_biasprm + mjNBIAS * model->nu);

    FakePolicy& policy = StartPolicy({0});
    EXPECT_TRUE(MujocoSceneInstance::IsPolicyJoint(0));
    EXPECT_FALSE(MujocoSceneInstance::IsPolicyJoint(1));
    // The neck is joint 1, which the policy does not drive. It is pushed off its neutral pose and
    // given speed, so that the hold has something to correct.
    robot->GetData()->qpos[1] = 0.4;
    robot->GetData()->qvel[1] = 2.0;
    for (int k = 0; k < 3; k++) {
        robot->PreStep(m_Step);
        robot->ApplyControl(m_Step);
        robot->SimulatePhysics(m_Step);
    }
    EXPECT_EQ(policy.Steps, 3);
    // A position servo's force comes from gainprm[0] and biasprm[1], kp and -kp. Both have to be
    // zero, or the hip servo would still pull towards its control.
    EXPECT_EQ(model->actuator_gainprm[0], 0.0);
    EXPECT_EQ(model->actuator_biasprm[1], 0.0);
    EXPECT_EQ(robot->GetData()->ctrl[0], 0.0);
    EXPECT_EQ(robot->GetData()->ctrl[1], 0.0) << "the neck holds its neutral pose";
    EXPECT_LT(std::abs(robot->GetData()->qpos[1]), 1e-3);
    EXPECT_TRUE(m_Log.Contains("warning: MujocoSceneInstance: excluding non-policy joints from policy control and holding "
                               "manual neutral targets (e.g. 'neck').\n")) << m_Log.Text();

    policy.SetActive(false);
    robot->ApplyControl(m_Step);
    // Compared byte by byte, because restoring must bring back the saved values and not recomputed
    // ones.
    EXPECT_EQ(std::memcmp(gains.data(), model->actuator_gainprm, gains.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(biases.data(), model->actuator_biasprm, biases.size() * sizeof(double)), 0);
    EXPECT_EQ(policy.Steps, 3);

    // An enable flag that is off: the node still steps, but nothing is masked and gravity is compensated.
    policy.SetActive(true);
    // Active and enabled are separate: with the flag off ApplyControl still steps the node, so the
    // count goes from 3 to 4, but the hip keeps its gain.
    policy.SetEnabled(false);
    EXPECT_FALSE(MujocoSceneInstance::IsPolicyActive());
    robot->ApplyControl(m_Step);
    EXPECT_EQ(policy.Steps, 4);
    EXPECT_EQ(model->actuator_gainprm[0], gains[0]);
}

// A policy loaded for the arm's model leaves another instance alone: its gains and controls stay, it is
// not stepped there, and its gravity is compensated as without a policy.
TEST_F(MujocoControlTest, APolicyDrivesOnlyItsOwnModel)
{
    Ref<MujocoSceneInstance> arm = Build(ArmXml());
    Ref<MujocoSceneInstance> pendulum = Build(PendulumXml);
    FakePolicy& policy = StartPolicy({0});
    mjModel* model = pendulum->GetModel();
    mjData* data = pendulum->GetData();
    const double gain = model->actuator_gainprm[0];
    EXPECT_FALSE(MujocoSceneInstance::IsPolicyActive(model));
    // Joint 0 exists in both models, so the id alone does not tell them apart; the model argument
    // does.
    EXPECT_FALSE(MujocoSceneInstance::IsPolicyJoint(0, model));
    EXPECT_FALSE(pendulum->IsPolicyDriven());
    pendulum->PreStep(m_Step);
    pendulum->ApplyControl(m_Step);
    EXPECT_EQ(policy.Steps, 0);
    EXPECT_EQ(model->actuator_gainprm[0], gain);
    EXPECT_FALSE(m_Log.Contains("excluding non-policy joints")) << "not held: " << m_Log.Text();
    EXPECT_EQ(data->qfrc_applied[0], data->qfrc_bias[0]) << "gravity compensated";
    // Without this check the equality above would also pass if both forces were zero.
    EXPECT_NE(data->qfrc_applied[0], 0.0);
    pendulum->SimulatePhysics(m_Step);

    arm->PreStep(m_Step);
    arm->ApplyControl(m_Step);
    // The count is still 0 after the pendulum's whole step, so this one comes from the arm alone.
    EXPECT_EQ(policy.Steps, 1) << "stepped on its own model";
    EXPECT_EQ(arm->GetModel()->actuator_gainprm[0], 0.0);
}

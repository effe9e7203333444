/*
 * Provides MJCF texts, a policy with a predictable effect and a test fixture for exercising
 * MujocoSceneInstance without a scene. Build writes a text to its own file, registers it as a
 * memory-only asset and creates an instance from it. StartPolicy then makes the fixture's policy
 * primary for the first model built, so Build has to come first. The primary policy, IK chains and
 * control reports are process-wide, and the fixture resets them so that tests do not depend on
 * their order.
 */
#pragma once

#include <string>

#include <fmt/format.h>
#include <mujoco/mujoco.h>

#include "Physics/MujocoTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Physics/Mujoco/PolicyInferenceNode.h"
#include "Tovin/Core/TimeTypes.h"

namespace Tovin::Testing {

// The sample's arm: two hinges with position servos (kp 200), held out horizontally.
inline std::string ArmXml(const std::string& actuators = R"(
    <position name="shoulder_servo" joint="shoulder" kp="200" ctrlrange="-3 3"/>
    <position name="elbow_servo" joint="elbow" kp="200" ctrlrange="-3 3"/>)",
                          const std::string& extra = "")
{
    // The text is a format string with two slots, one inside the actuator element and one after it
    // for top-level elements such as tendons or keyframes. A literal brace added to this text
    // would have to be doubled.
    return fmt::format(R"(<mujoco model="two_link_arm">
  <compiler angle="radian"/>
  <option timestep="0.002"/>
  <worldbody>
    <body name="upper" pos="0 0 1">
      <joint name="shoulder" type="hinge" axis="0 1 0" range="-3 3" damping="5"/>
      <geom name="upper_link" type="capsule" fromto="0 0 0 0.4 0 0" size="0.04" mass="1"/>
      <body name="lower" pos="0.4 0 0">
        <joint name="elbow" type="hinge" axis="0 1 0" range="-3 3" damping="5"/>
        <geom name="lower_link" type="capsule" fromto="0 0 0 0.4 0 0" size="0.035" mass="0.5"/>
      </body>
    </body>
  </worldbody>
  <actuator>{}
  </actuator>{}
</mujoco>)", actuators, extra);
}

// A pendulum limited to [-1, 1] with a position servo.
inline const char* PendulumXml = R"(<mujoco>
  <compiler angle="radian"/>
  <worldbody>
    <body name="link" pos="0 0 1">
      <joint name="hinge" type="hinge" axis="0 1 0" range="-1 1" damping="0.1"/>
      <geom type="capsule" fromto="0 0 0 0.5 0 0" size="0.03" mass="1"/>
    </body>
  </worldbody>
  <actuator><position name="servo" joint="hinge" kp="50"/></actuator>
</mujoco>)";

// A free box above a plane, without actuators.
inline const char* FreeBoxXml = R"(<mujoco>
  <worldbody>
    <geom name="floor" type="plane" size="5 5 0.1"/>
    <body name="box" pos="0 0 1"><freejoint/><geom type="box" size="0.1 0.1 0.1" mass="1"/></body>
  </worldbody>
</mujoco>)";

// A policy node whose flags and joints the test sets; each step writes 1.5 on its joints' dofs.
class FakePolicy : public PolicyInferenceNode {
public:
    using PolicyInferenceNode::SetActive;
    using PolicyInferenceNode::SetEnabled;
    using PolicyInferenceNode::SetJointIndices;
    using PolicyInferenceNode::SetModel;
    // Joint indices are translated to degree-of-freedom addresses before writing, as the two
    // differ once a joint has more than one. Only the first degree of freedom of each joint
    // receives the 1.5.
    void Step(const mjModel_* model, mjData_* data) override
    {
        Steps++;
        for (const int32_t joint : GetJointIndices())
            data->qfrc_applied[model->jnt_dofadr[joint]] = 1.5;
    }
    int Steps = 0;
};

// Instances built from MJCF text without a scene; the process-wide control state is put back after.
class MujocoControlTest : public testing::Test {
protected:
    // Some warnings are given once per process, so without this reset a test that counts messages
    // would depend on which tests ran before it.
    void SetUp() override { MujocoSceneInstance::ResetControlReports(); }
    void TearDown() override
    {
        // m_Policy is a member of the fixture and is destroyed after TearDown, so the process-wide
        // pointer to it has to be dropped here.
        PolicyInferenceNode::SetPrimary(nullptr);
        PolicyInferenceNode::SetOverlay(nullptr);
        for (const char* chain : {"elbow", "shoulder_servo", ""})
            MujocoSceneInstance::RemoveIKChain(chain);
        if (!MujocoSceneInstance::IsIKOverlayGloballyEnabled())
            MujocoSceneInstance::SetIKOverlayEnabled(true);
        MujocoSceneInstance::ResetControlReports();
    }
    Ref<MujocoSceneInstance> Build(const std::string& xml)
    {
        // The counter gives every model its own file, so a second Build in the same test does not
        // overwrite the first.
        const std::filesystem::path path = m_Dir.Path() / fmt::format("model{}.xml", m_Count++);
        WriteTextFile(path, xml);
        const AssetHandle asset = AssetManager::AddMemoryOnlyAsset(Ref<MujocoSceneAsset>::Create(path));
        Ref<MujocoSceneInstance> instance = Ref<MujocoSceneInstance>::Create(asset, nullptr, glm::mat4(1.0f));
        // A fatal assertion cannot be used in a function that returns a value, so after a failure
        // here the test continues with the instance it got.
        EXPECT_TRUE(instance->HasSimulation());
        // This is a borrowed pointer. It does not keep the instance alive, so the test has to hold
        // on to its first Ref while the policy is in use.
        if (!m_FirstModel)
            m_FirstModel = instance->GetModel();
        return instance;
    }
    static MotionGraph::JointStates Targets(const std::vector<double>& positions, const std::vector<double>& velocities)
    {
        MotionGraph::JointStates states;
        states.Assign(positions, velocities);
        return states;
    }
    // An active, enabled primary policy driving those joints, loaded for the first instance's model.
    FakePolicy& StartPolicy(std::vector<int32_t> joints)
    {
        m_Policy.SetModel(m_FirstModel);
        m_Policy.SetJointIndices(std::move(joints));
        m_Policy.SetActive(true);
        PolicyInferenceNode::SetPrimary(&m_Policy);
        return m_Policy;
    }

    StepContext m_Step{};
    FakePolicy m_Policy;
    TempDirectory m_Dir;
    int m_Count = 0;
    const mjModel* m_FirstModel = nullptr;
    ScopedRuntimeAssets m_Assets;
    LogCapture m_Log;
};

} // namespace Tovin::Testing

#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <mujoco/mujoco.h>

#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Robotics/PolicyInferenceNode.h"

namespace Tovin::Testing {

// A humanoid stub: a free base and six hinges per side, each with a motor, standing in keyframe 0.
inline const char* HumanoidXml = R"(<mujoco model="humanoid_stub">
  <option timestep="0.005"/>
  <worldbody>
    <body name="pelvis" pos="0 0 0.8">
      <freejoint name="base"/>
      <geom type="box" size="0.1 0.15 0.1" mass="5"/>
      <body name="l_thigh" pos="0 0.1 -0.1"><joint name="left_hip_pitch" axis="0 1 0"/><geom type="capsule" fromto="0 0 0 0 0 -0.3" size="0.04" mass="1"/>
        <body name="l_shin" pos="0 0 -0.3"><joint name="left_knee" axis="0 1 0"/><geom type="capsule" fromto="0 0 0 0 0 -0.3" size="0.04" mass="1"/>
          <body name="l_foot" pos="0 0 -0.3"><joint name="left_ankle" axis="0 1 0"/><geom type="box" size="0.08 0.04 0.02" mass="0.5"/></body></body></body>
      <body name="r_thigh" pos="0 -0.1 -0.1"><joint name="right_hip_pitch" axis="0 1 0"/><geom type="capsule" fromto="0 0 0 0 0 -0.3" size="0.04" mass="1"/>
        <body name="r_shin" pos="0 0 -0.3"><joint name="right_knee" axis="0 1 0"/><geom type="capsule" fromto="0 0 0 0 0 -0.3" size="0.04" mass="1"/>
          <body name="r_foot" pos="0 0 -0.3"><joint name="right_ankle" axis="0 1 0"/><geom type="box" size="0.08 0.04 0.02" mass="0.5"/></body></body></body>
      <body name="l_upper" pos="0 0.2 0.1"><joint name="left_shoulder_pitch" axis="0 1 0"/><geom type="sphere" size="0.03" mass="0.2"/>
        <body name="l_upper2"><joint name="left_shoulder_roll" axis="1 0 0"/><geom type="capsule" fromto="0 0 0 0 0 -0.25" size="0.03" mass="0.5"/>
          <body name="l_fore" pos="0 0 -0.25"><joint name="left_elbow" axis="0 1 0"/><geom type="capsule" fromto="0 0 0 0 0 -0.2" size="0.03" mass="0.3"/></body></body></body>
      <body name="r_upper" pos="0 -0.2 0.1"><joint name="right_shoulder_pitch" axis="0 1 0"/><geom type="sphere" size="0.03" mass="0.2"/>
        <body name="r_upper2"><joint name="right_shoulder_roll" axis="1 0 0"/><geom type="capsule" fromto="0 0 0 0 0 -0.25" size="0.03" mass="0.5"/>
          <body name="r_fore" pos="0 0 -0.25"><joint name="right_elbow" axis="0 1 0"/><geom type="capsule" fromto="0 0 0 0 0 -0.2" size="0.03" mass="0.3"/></body></body></body>
    </body>
  </worldbody>
  <actuator>
    <motor joint="left_hip_pitch"/><motor joint="left_knee"/><motor joint="left_ankle"/>
    <motor joint="right_hip_pitch"/><motor joint="right_knee"/><motor joint="right_ankle"/>
    <motor joint="left_shoulder_pitch"/><motor joint="left_shoulder_roll"/><motor joint="left_elbow"/>
    <motor joint="right_shoulder_pitch"/><motor joint="right_shoulder_roll"/><motor joint="right_elbow"/>
  </actuator>
  <keyframe><key qpos="0 0 0.8 1 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0"/></keyframe>
</mujoco>)";

// The sample's arm without a floating base: two hinges (nq = 2).
inline const char* TwoLinkArmXml = R"(<mujoco model="two_link_arm">
  <compiler autolimits="true"/>
  <option timestep="0.005"/>
  <worldbody>
    <body name="upper" pos="0 0 1">
      <joint name="shoulder" type="hinge" axis="0 1 0" range="-3 3" damping="5"/>
      <geom type="capsule" fromto="0 0 0 0.4 0 0" size="0.04" mass="1"/>
      <body name="lower" pos="0.4 0 0">
        <joint name="elbow" type="hinge" axis="0 1 0" range="-3 3" damping="5"/>
        <geom type="capsule" fromto="0 0 0 0.4 0 0" size="0.035" mass="0.5"/>
      </body>
    </body>
  </worldbody>
  <actuator><position joint="shoulder" kp="200"/><position joint="elbow" kp="200"/></actuator>
</mujoco>)";

inline const char* HumanoidJoints = R"(["left_hip_pitch", "left_knee", "left_ankle", "right_hip_pitch", "right_knee",
  "right_ankle", "left_shoulder_pitch", "left_shoulder_roll", "left_elbow", "right_shoulder_pitch",
  "right_shoulder_roll", "right_elbow"])";

// The 45-wide layout of a walking policy on the humanoid's 12 joints.
inline const char* Layout45 = R"(["base_ang_vel_base", "projected_gravity",
  {"type": "command", "names": ["SetVx", "SetVy", "SetYawRate"]}, "joint_pos_rel", "joint_vel", "last_action"])";

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A compiled model and its data, released together.
struct MjModelAndData {
    explicit MjModelAndData(const std::string& xml)
    {
        TempDirectory dir;
        const std::filesystem::path path = dir.Path() / "model.xml";
        WriteText(path, xml);
        char error[512] = {};
        Model = mj_loadXML(path.c_str(), nullptr, error, sizeof(error));
        EXPECT_NE(Model, nullptr) << error;
        Data = Model ? mj_makeData(Model) : nullptr;
        if (Model && Model->nkey > 0)
            mj_resetDataKeyframe(Model, Data, 0);
        if (Model)
            mj_forward(Model, Data);
    }
    ~MjModelAndData()
    {
        if (Data)
            mj_deleteData(Data);
        if (Model)
            mj_deleteModel(Model);
    }
    MjModelAndData(const MjModelAndData&) = delete;
    MjModelAndData& operator=(const MjModelAndData&) = delete;

    // One physics step with the policies in the control phase, as the scene instance steps them.
    void Step()
    {
        mj_step1(Model, Data);
        PolicyInferenceNode::StepPolicies(Model, Data);
        mj_step2(Model, Data);
    }

    mjModel* Model = nullptr;
    mjData* Data = nullptr;
};

// An active project in a temporary folder ("Assets" below it) whose policy files the test writes; the
// policy statics are cleared before and after.
class PolicyTest : public testing::Test {
protected:
    using Node = MotionGraph::PolicyInferenceNode;

    void SetUp() override
    {
        Node::ResetForTests();
        Ref<Project> project = Ref<Project>::Create();
        project->Config.ProjectDirectory = std::filesystem::weakly_canonical(m_Dir.Path());
        Project::SetActiveProject(project);
    }
    void TearDown() override
    {
        Node::ResetForTests();
        Project::SetActiveProject(nullptr);
    }
    std::filesystem::path Assets() const { return std::filesystem::weakly_canonical(m_Dir.Path()) / "Assets"; }
    void WriteAsset(const std::string& relative, const std::string& text) { WriteText(Assets() / relative, text); }
#ifdef TV_TEST_MODEL_DIR
    // A built test model copied to Assets/Policies/<name>.onnx.
    void AddModel(const std::string& name)
    {
        std::filesystem::create_directories(Assets() / "Policies");
        std::filesystem::copy_file(std::filesystem::path(TV_TEST_MODEL_DIR) / (name + ".onnx"),
                                   Assets() / "Policies" / (name + ".onnx"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
#endif
    // A descriptor for the humanoid: its 12 joints, the model and the observation given, and extra keys.
    void WriteHumanoidPolicy(const std::string& id, const std::string& model, const std::string& observation,
                             const std::string& extra = "")
    {
        WriteAsset(id, std::string(R"({"models": {"primary": {"path": ")") + model + R"("}}, "joints": {"actuated": )" +
                           HumanoidJoints + R"(}, "observation": {"primary": )" + observation + "}" + extra + "}");
    }
    std::unique_ptr<Node> MakeNode(const MjModelAndData& sim)
    {
        return std::make_unique<Node>(UUID(7), uint32_t(sim.Model->nq), uint32_t(sim.Model->nv));
    }

    TempDirectory m_Dir;
    LogCapture m_Log;
};

} // namespace Tovin::Testing

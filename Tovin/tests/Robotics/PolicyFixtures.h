/*
 * Supplies MuJoCo models as XML text, JSON fragments for policy descriptors, and an owner that
 * turns XML into a compiled model with live data. The XML goes through a short-lived temporary
 * file, because the loader is given a path, and comes back as a model posed and ready to step.
 * Tests splice the joint list and layout into descriptors, so those names must match the hinges in
 * the XML. Stepping puts the policies between the two halves of a MuJoCo step, so their forces
 * count in that same step.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <mujoco/mujoco.h>
#include <unistd.h>

#include "Tovin/Physics/Mujoco/PolicyInferenceNode.h"

// Models and policy texts of the policy tests and benchmarks (no test framework).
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

// The order is that of the hinges in HumanoidXml, depth first, which makes a place in this list
// usable as an offset into the simulation state. The free base takes 7 positions and 6 velocities,
// so left_knee, at place 1, is qpos[8] and qvel[7]. Reordering the list would break tests that
// index this way.
inline const char* HumanoidJoints = R"(["left_hip_pitch", "left_knee", "left_ankle", "right_hip_pitch", "right_knee",
  "right_ankle", "left_shoulder_pitch", "left_shoulder_roll", "left_elbow", "right_shoulder_pitch",
  "right_shoulder_roll", "right_elbow"])";

// The 45-wide layout of a walking policy on the humanoid's 12 joints.
inline const char* Layout45 = R"(["base_ang_vel_base", "projected_gravity",
  {"type": "command", "names": ["SetVx", "SetVy", "SetYawRate"]}, "joint_pos_rel", "joint_vel", "last_action"])";

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read at once. Older content is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

// A compiled model and its data, released together.
struct MjModelAndData {
    // Compiles the XML and leaves both pointers null if that fails, with the reason in Error.
    // Callers that go on to Step need a model that compiled.
    explicit MjModelAndData(const std::string& xml)
    {
        // The process id keeps test programs running side by side from overwriting each other's
        // file. Within one process the name repeats, which works while models are built one after
        // another.
        const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                           ("tovin-policy-model-" + std::to_string(::getpid()) + ".xml");
        WriteText(path, xml);
        char error[512] = {};
        Model = mj_loadXML(path.c_str(), nullptr, error, sizeof(error));
        // Removed after a failed load too; a compiled model no longer needs its source file.
        std::filesystem::remove(path);
        Error = error;
        Data = Model ? mj_makeData(Model) : nullptr;
        // Without a keyframe, as in the arm, the data keeps the model's default pose.
        if (Model && Model->nkey > 0)
            mj_resetDataKeyframe(Model, Data, 0);
        // Fills in the quantities derived from the pose, so they agree with qpos before the first
        // step.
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
    // The destructor frees both pointers, so a copy would free them a second time.
    MjModelAndData(const MjModelAndData&) = delete;
    MjModelAndData& operator=(const MjModelAndData&) = delete;

    // One physics step with the policies in the control phase, as the scene instance steps them.
    void Step()
    {
        // Computes what depends on position and velocity but does not integrate, so the policies
        // see the state left by the previous step.
        mj_step1(Model, Data);
        PolicyInferenceNode::StepPolicies(Model, Data);
        // Takes in the forces the policies just wrote, then advances qpos and qvel.
        mj_step2(Model, Data);
    }

    mjModel* Model = nullptr;
    mjData* Data = nullptr;
    std::string Error; // MuJoCo's message when the model did not compile
};

} // namespace Tovin::Testing

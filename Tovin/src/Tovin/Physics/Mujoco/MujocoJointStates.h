#pragma once

struct mjModel_;
struct mjData_;

namespace Tovin {

namespace MotionGraph {
struct JointStates;
}

// Joint-state helpers over a compiled model. Each touches only the entries both sides hold.
namespace MujocoJointStates {
    // out = a * (1 - t) + b * t, each term in single precision.
    void Lerp(const MotionGraph::JointStates& a, const MotionGraph::JointStates& b, float t,
              MotionGraph::JointStates& out);
    // The data's qpos and qvel.
    void CopyFromData(MotionGraph::JointStates& out, const mjModel_* model, const mjData_* data);
    // Keyframe 0 when the model has one, else qpos0 and zero velocities.
    void SetRestPose(MotionGraph::JointStates& out, const mjModel_* model);
}

} // namespace Tovin

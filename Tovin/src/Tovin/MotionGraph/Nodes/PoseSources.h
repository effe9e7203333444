#pragma once

#include "Tovin/MotionGraph/Nodes/NodeBase.h"

namespace Tovin::MotionGraph {

// Joint states from outside the graph; each owns its "JointStates" output, sized (nq, nv) at construction.
// Without a model (or data) they leave the output as it is.

// The model's rest pose: keyframe 0, else qpos0 and zero velocities.
class RestPose : public NodeProcessor {
public:
    RestPose(UUID id, uint32_t nq, uint32_t nv);
    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;

    JointStates out_JointStates;
    const mjModel_* Model = nullptr;
};

// The simulation's live qpos and qvel.
class CurrentPose : public NodeProcessor {
public:
    CurrentPose(UUID id, uint32_t nq, uint32_t nv);
    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;

    JointStates out_JointStates;
    const mjModel_* Model = nullptr;
    const mjData_* Data = nullptr;
};

// A snapshot: the initial input after Init and on "Reset", the store input on "Store" (applied in that
// order by the next Process, each once however often it was raised).
class StoredPose : public NodeProcessor {
public:
    StoredPose(UUID id, uint32_t nq, uint32_t nv);
    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;

    const JointStates* in_InitialJointStates = nullptr;
    const JointStates* in_StoreJointStates = nullptr;
    JointStates out_JointStates;
    const mjModel_* Model = nullptr;
    const mjData_* Data = nullptr;
    bool ResetPending = false;
    bool StorePending = false;
};

} // namespace Tovin::MotionGraph

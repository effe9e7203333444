#pragma once

#include <optional>

#include "Tovin/MotionGraph/IK/JointChain.h"
#include "Tovin/MotionGraph/Nodes/NodeBase.h"

namespace Tovin::MotionGraph {

// Sets (or offsets, when Additive) every position coordinate of one body's joints to TargetAngle, in the
// joints' own units, and zeroes their velocities; every other entry passes through. The body (or the body
// carrying a site) counts only when each of its joints is actuated; otherwise only the pass-through runs, as
// it does without a model or data.
class SetJointRotation : public NodeProcessor {
public:
    SetJointRotation(UUID id, uint32_t nq, uint32_t nv);
    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;

    const JointStates* in_JointStates = nullptr;
    const int32_t* in_Body = &s_DefaultBody;
    const float* in_TargetAngle = &s_DefaultTarget;
    const PinStorage<bool>* in_Additive = &s_DefaultAdditive;
    JointStates out_JointStates;
    JointChain Chain;
    const mjModel_* Model = nullptr;
    const mjData_* Data = nullptr;
    std::optional<int32_t> CachedBody;
    uint32_t ChainBuilds = 0; // times the chain was rebuilt, for tests

private:
    static constexpr int32_t s_DefaultBody = -1;
    static constexpr float s_DefaultTarget = 0.0f;
    static constexpr PinStorage<bool> s_DefaultAdditive = 0;
};

} // namespace Tovin::MotionGraph

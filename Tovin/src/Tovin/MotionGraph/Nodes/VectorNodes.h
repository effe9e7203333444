#pragma once

#include "Tovin/MotionGraph/Nodes/NodeBase.h"

namespace Tovin::MotionGraph {

// Writes X, Y and Z into its own "vec<3,float,0>" object, which the out-stream views.
class MakeVec3 : public NodeProcessor {
public:
    explicit MakeVec3(UUID id);
    void Init(const mjModel_*, const mjData_*) override;
    float Process(float) override;

    const float* in_X = nullptr;
    const float* in_Y = nullptr;
    const float* in_Z = nullptr;
    GraphValue::Value out_Value;
};

// The three floats of a vec3 input; an input that holds no vec3 reads as zeros.
class SplitVec3 : public NodeProcessor {
public:
    explicit SplitVec3(UUID id);
    void Init(const mjModel_*, const mjData_*) override;
    float Process(float) override;

    const float* in_Value = nullptr;
    float out_X = 0.0f;
    float out_Y = 0.0f;
    float out_Z = 0.0f;
};

} // namespace Tovin::MotionGraph

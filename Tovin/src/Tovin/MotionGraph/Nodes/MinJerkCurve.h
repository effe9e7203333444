#pragma once

#include "Tovin/MotionGraph/Nodes/NodeBase.h"

namespace Tovin::MotionGraph {

// p(t) = c0 + c1 t + c2 t^2 + c3 t^3 + c4 t^4 + c5 t^5 on [0, T].
struct QuinticCurve {
    float C0 = 0.0f, C1 = 0.0f, C2 = 0.0f, C3 = 0.0f, C4 = 0.0f, C5 = 0.0f;
    float T = 1.0f;

    // The curve from (p0, v0, a0) at 0 to (p1, v1, a1) at t; a span of at most 1e-6 (or NaN) keeps only
    // the start terms.
    static void Solve(QuinticCurve& curve, float p0, float v0, float a0, float p1, float v1, float a1, float t);
    float Evaluate(float t) const;
};

// Alpha rises from 0 to 1 along the minimum-jerk profile over Duration seconds from the frame a "Reset" is
// consumed, then holds 1. A Duration changed while running takes effect at the next "Reset".
class MinJerkCurve : public NodeProcessor {
public:
    explicit MinJerkCurve(UUID id);
    void Init(const mjModel_*, const mjData_*) override;
    float Process(float timestep) override;
    void Reset() { m_RestartRequested = true; }

    const float* in_Duration = &s_DefaultDuration;
    float out_Alpha = 0.0f;
    QuinticCurve m_Curve;
    bool m_RestartRequested = false;
    float m_Time = 0.0f;
    bool m_Running = false;

private:
    static constexpr float s_DefaultDuration = 1.0f;
};

} // namespace Tovin::MotionGraph

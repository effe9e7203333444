/*
 * Fits a quintic polynomial that ramps from 0 to 1 and plays it over time. Init fits the curve but
 * leaves the clock standing at 0; Reset only raises a flag, and the next Process refits the curve
 * and restarts the clock. The curve is evaluated at the clock clamped to its span, so the clock
 * may run on past the end.
 */
#include "Tovin/MotionGraph/Nodes/MinJerkCurve.h"

#include <cmath>

namespace Tovin::MotionGraph {

void QuinticCurve::Solve(QuinticCurve& curve, float p0, float v0, float a0, float p1, float v1, float a1, float t)
{
    curve.T = t;
    curve.C0 = p0;
    curve.C1 = v0;
    curve.C2 = a0 * 0.5f;
    if (std::abs(double(t)) > 1e-6) {
        const float t2 = t * t, t3 = t2 * t, t4 = t3 * t, t5 = t4 * t;
        // What the start terms leave missing at t in position (h), velocity (l) and acceleration
        // (m), which the three higher coefficients supply. From rest at 0 to rest at 1 with t = 2,
        // h = 1 and l = m = 0 give 1.25, -0.9375 and 0.1875, so the curve is at 0.5 at time 1.
        const float h = p1 - ((v0 * t + p0) + t2 * curve.C2);
        const float l = v1 - ((curve.C2 + curve.C2) * t + v0);
        const float m = a1 - (curve.C2 + curve.C2);
        const float o = m * 0.5f * t2;
        curve.C3 = (10.0f * h - 4.0f * l * t + o) / t3;
        curve.C4 = (7.0f * l * t - 15.0f * h - m * t2) / t4;
        curve.C5 = (6.0f * h - 3.0f * l * t + o) / t5;
    } else {
        curve.C3 = curve.C4 = curve.C5 = 0.0f;
    }
}

float QuinticCurve::Evaluate(float t) const
{
    const float t2 = t * t, t3 = t * t2, t4 = t * t3, t5 = t * t4;
    return ((((C0 + t * C1) + t2 * C2) + t3 * C3) + t4 * C4) + t5 * C5;
}

MinJerkCurve::MinJerkCurve(UUID id) : NodeProcessor(id)
{
    RegisterInputEvent(Identifier("Reset"), [this](Identifier) { Reset(); });
    RegisterInputStream(&in_Duration, "in_Duration");
    RegisterOutputStream(out_Alpha, "out_Alpha");
}

void MinJerkCurve::Init(const mjModel_*, const mjData_*)
{
    BindScalarInput(*this, in_Duration, "in_Duration");
    m_Time = 0.0f;
    QuinticCurve::Solve(m_Curve, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, *in_Duration);
}

float MinJerkCurve::Process(float timestep)
{
    float t = m_Time;
    if (m_RestartRequested) {
        m_RestartRequested = false;
        QuinticCurve::Solve(m_Curve, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, *in_Duration);
        m_Time = 0.0f;
        m_Running = true;
        t = 0.0f;
    }
    if (m_Running) {
        // The frame that restarts the clock also counts its own timestep, so its output is already
        // that far along the curve.
        t += timestep;
        m_Time = t;
    }
    float clamped = 0.0f > t ? 0.0f : t;
    clamped = m_Curve.T < clamped ? m_Curve.T : clamped;
    out_Alpha = m_Curve.Evaluate(clamped);
    return 0.0f;
}

} // namespace Tovin::MotionGraph

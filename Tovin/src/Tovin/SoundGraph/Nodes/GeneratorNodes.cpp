/*
 * Produces one noise or sine sample per Process call. Init has to run first: it binds the input
 * pointers, which start null, and sets the state that Process then advances. Noise passes a single
 * random state through its draws, so their order decides the sequence, while Sine reads its
 * frequency anew each frame and carries only the phase over.
 */
#include "Tovin/SoundGraph/Nodes/GeneratorNodes.h"

#include <bit>
#include <cmath>

#include "Tovin/SoundGraph/Random.h"

namespace Tovin::SoundGraph {

namespace {
    constexpr float TwoPi = 6.2831855f;
}

void Noise::Init()
{
    BindInputMembers(*this);
    m_Type = *in_Type;
    m_State = *in_Seed;
    if (m_Type == PinkNoise) {
        m_Rows.fill(0.0);
        m_RunningSum = 0.0;
        m_RowCounter = 1;
    } else if (m_Type == BrownianNoise) {
        m_Brownian = 0.0;
    }
}

double Noise::PinkNoiseStep()
{
    // Counters 1, 2, 3, 4 pick rows 0, 1, 0, 2, so higher rows change less often. The % 16 keeps
    // the index inside the array, also for a counter that has wrapped to 0, where countr_zero
    // gives 32.
    const uint32_t row = uint32_t(std::countr_zero(m_RowCounter)) % 16;
    const double old = m_Rows[row];
    m_State = NextRandomState(m_State);
    const double fresh = UnitValue(m_State);
    m_Rows[row] = fresh;
    ++m_RowCounter;
    m_RunningSum = fresh - old + m_RunningSum;
    m_State = NextRandomState(m_State);
    const double white = UnitValue(m_State);
    return (white + m_RunningSum) / 10.0;
}

void Noise::Process()
{
    switch (m_Type) {
    case PinkNoise: out_Value = float(PinkNoiseStep()); break;
    case BrownianNoise:
        // A leaky integrator of white noise: the running value decays by 1/1.005 a frame.
        m_State = NextRandomState(m_State);
        m_Brownian = (UnitValue(m_State) + m_Brownian) / 1.005;
        out_Value = float(m_Brownian / 20.0);
        break;
    default:
        m_State = NextRandomState(m_State);
        out_Value = float(UnitValue(m_State));
        break;
    }
}

void Sine::StepFrequency()
{
    float frequency = *in_Frequency;
    if (0.0f > frequency)
        frequency = 0.0f;
    if (22000.0f < frequency)
        frequency = 22000.0f;
    const float angular = frequency * TwoPi;
    // Radians per frame: 480 Hz gives about 0.0628, a cycle of 100 frames.
    m_PhaseIncrement = float(double(angular) * m_TimeStep);
}

void Sine::Init()
{
    BindInputMembers(*this);
    StepFrequency();
    m_Phase = *in_PhaseOffset;
}

void Sine::ResetPhase()
{
    m_Phase = *in_PhaseOffset;
}

void Sine::Process()
{
    // Taken before the output, so the frame of the event already starts at PhaseOffset.
    if (Pending.Take(0))
        ResetPhase();
    StepFrequency();
    out_Sine = sinf(m_Phase);
    m_Phase = fmodf(m_Phase + m_PhaseIncrement, TwoPi);
}

} // namespace Tovin::SoundGraph

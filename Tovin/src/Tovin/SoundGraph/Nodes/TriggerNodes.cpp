/*
 * Runs an envelope, a repeating trigger, a counter and a delay, one frame per Process call.
 * Process first takes the pending events in index order and calls their handlers, then advances
 * the level or timer, so an event already acts in the frame that handles it. Init must come before
 * Process, since it binds the inputs and gives the timers their time step.
 */
#include "Tovin/SoundGraph/Nodes/TriggerNodes.h"

#include <cmath>

namespace Tovin::SoundGraph {

namespace {
    // A NaN curve gives 0, as a negative one does.
    float CurveOf(float curve) { return curve > 0.0f ? curve : 0.0f; }
    // The level change per frame; a time of 0 or less (or NaN) takes one frame.
    float StepOf(float seconds) { return seconds > 0.0f ? 1.0f / (seconds * 48000.0f) : 1.0f; }
}

void ADEnvelope::SetUpShape()
{
    // The shape is sampled at Init and on each Trigger only; changed times and curves don't touch
    // a running envelope, nor a looped pass.
    m_AttackCurve = CurveOf(*in_AttackCurve);
    m_DecayCurve = CurveOf(*in_DecayCurve);
    // An AttackTime of 0.01 s gives 1/480, a climb of 480 frames from 0.
    m_AttackStep = StepOf(*in_AttackTime);
    m_DecayStep = StepOf(*in_DecayTime);
}

void ADEnvelope::Init()
{
    BindInputMembers(*this);
    SetUpShape();
    m_Level = 0.0f;
    m_TargetLevel = 0.0f;
    CurrentPhase = Idle;
}

void ADEnvelope::Trigger(float)
{
    SetUpShape();
    m_TargetLevel = 1.0f;
    CurrentPhase = Attack;
    out_OnTrigger.Fire(1.0f);
}

void ADEnvelope::Process()
{
    if (Pending.Take(0))
        Trigger(1.0f);
    if (CurrentPhase == Attack) {
        m_Level += m_AttackStep;
        // Landing exactly on the target removes any overshoot, so the peak frame outputs 1 and the
        // decay starts a frame later.
        if (m_Level >= m_TargetLevel) {
            m_Level = m_TargetLevel;
            m_TargetLevel = 0.0f;
            CurrentPhase = Decay;
        }
        out_OutEnvelope = powf(m_Level, m_AttackCurve);
    } else if (CurrentPhase == Decay) {
        m_Level -= m_DecayStep;
        const bool complete = m_Level <= 0.0f;
        if (complete) {
            m_Level = 0.0f;
            m_TargetLevel = 1.0f;
            // Looping is read live here, so clearing it lets the current pass finish and then
            // stops.
            CurrentPhase = *in_Looping != 0 ? Attack : Idle;
        }
        out_OutEnvelope = 1.0f - powf(1.0f - m_Level, m_DecayCurve);
        if (complete)
            out_OnComplete.Fire(1.0f);
    }
}

void RepeatTrigger::Init()
{
    BindInputMembers(*this);
    // FrameTimer's own step is 0, with which Elapsed would never grow.
    m_Timer.TimeStep = FrameTimeStep;
    m_Timer.Restart(false);
}

void RepeatTrigger::Start(float)
{
    m_Timer.Restart(true);
    out_Trigger.Fire(1.0f);
}

void RepeatTrigger::Stop(float)
{
    m_Timer.Restart(false);
}

void RepeatTrigger::Process()
{
    if (Pending.Take(0))
        Start(1.0f);
    // Start and Stop in one frame fire once and leave the timer stopped.
    if (Pending.Take(1))
        Stop(1.0f);
    if (m_Timer.Tick(*in_Period))
        out_Trigger.Fire(1.0f);
}

void TriggerCounter::Init()
{
    BindInputMembers(*this);
    out_Count = 0;
    out_Value = *in_StartValue;
}

void TriggerCounter::Trigger(float)
{
    out_Count = int32_t(uint32_t(out_Count) + 1u);
    // Derived from the count, not accumulated: StartValue 10 and StepSize 2 give 12, 14, 16.
    out_Value = float(out_Count) * *in_StepSize + *in_StartValue;
    out_OnTrigger.Fire(1.0f);
    const int32_t resetCount = *in_ResetCount;
    // With a ResetCount of 3 the third trigger fires OnTrigger, then OnReset.
    if (resetCount != 0 && out_Count >= resetCount)
        Reset(1.0f);
}

void TriggerCounter::Reset(float)
{
    out_Value = *in_StartValue;
    out_Count = 0;
    out_OnReset.Fire(1.0f);
}

void TriggerCounter::Process()
{
    if (Pending.Take(0))
        Trigger(1.0f);
    if (Pending.Take(1))
        Reset(1.0f);
}

void DelayedTrigger::Init()
{
    BindInputMembers(*this);
    m_Timer.TimeStep = FrameTimeStep;
    m_Timer.Restart(false);
}

void DelayedTrigger::Trigger(float)
{
    m_Timer.Restart(true);
}

void DelayedTrigger::Reset(float)
{
    m_Timer.Restart(false);
    out_OnReset.Fire(1.0f);
}

void DelayedTrigger::Process()
{
    if (Pending.Take(0))
        Trigger(1.0f);
    if (Pending.Take(1))
        Reset(1.0f);
    if (m_Timer.Tick(*in_DelayTime)) {
        // Makes the delay one-shot; Tick alone would fire again after each DelayTime.
        m_Timer.Running = false;
        out_DelayedTrigger.Fire(1.0f);
    }
}

} // namespace Tovin::SoundGraph

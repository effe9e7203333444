#pragma once

#include <cstdint>
#include <tuple>

#include "Tovin/SoundGraph/NodeMemberNames.h"

// The time-based control nodes. Time is counted in processed frames at 48,000 frames per second; every input
// time is in seconds and every event fires with 1.0.
namespace Tovin::SoundGraph {

// 1/48000 s as float.
inline constexpr float FrameTimeStep = 2.0833333e-05f;

// Counts seconds in frames while running: each Tick adds one frame's time and tells when Limit is reached,
// starting again from 0 (the leftover time is dropped).
struct FrameTimer {
    bool Running = false;
    float Elapsed = 0.0f;
    float TimeStep = 0.0f;

    void Restart(bool running)
    {
        Running = running;
        Elapsed = 0.0f;
    }
    bool Tick(float limit)
    {
        if (!Running)
            return false;
        Elapsed += TimeStep;
        if (!(Elapsed >= limit))
            return false;
        Elapsed = 0.0f;
        return true;
    }
};

// An attack/decay gain curve: on "Trigger" the level climbs from where it stands to 1 over AttackTime along
// level^AttackCurve, then falls to 0 over DecayTime along 1 - (1 - level)^DecayCurve, firing "OnComplete";
// with Looping it attacks again at once. Idle, the output keeps its last value.
class ADEnvelope : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override;
    void Process() override;
    // Takes the shape from the inputs and starts the attack.
    void Trigger(float);
    static constexpr auto InputMembers()
    {
        return std::tuple{&ADEnvelope::Trigger,       &ADEnvelope::in_AttackTime, &ADEnvelope::in_DecayTime,
                          &ADEnvelope::in_AttackCurve, &ADEnvelope::in_DecayCurve, &ADEnvelope::in_Looping};
    }
    static constexpr auto OutputMembers()
    {
        return std::tuple{&ADEnvelope::out_OnTrigger, &ADEnvelope::out_OnComplete, &ADEnvelope::out_OutEnvelope};
    }

    enum Phase : int32_t { Idle = 0, Attack = 1, Decay = 2 };

    const float* in_AttackTime = nullptr;
    const float* in_DecayTime = nullptr;
    const float* in_AttackCurve = nullptr;
    const float* in_DecayCurve = nullptr;
    const uint8_t* in_Looping = nullptr;
    float out_OutEnvelope = 0.0f;
    OutputEvent out_OnTrigger{*this};
    OutputEvent out_OnComplete{*this};
    int32_t CurrentPhase = Idle;
    PendingEvents<1> Pending;

private:
    void SetUpShape();

    float m_Level = 0.0f;
    float m_TargetLevel = 0.0f;
    float m_AttackStep = 0.001f;
    float m_DecayStep = 0.001f;
    float m_AttackCurve = 1.0f;
    float m_DecayCurve = 1.0f;
};

// Fires "Trigger" on "Start" and then every Period until "Stop"; each period is a whole number of frames.
class RepeatTrigger : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override;
    void Process() override;
    void Start(float);
    void Stop(float);
    static constexpr auto InputMembers() { return std::tuple{&RepeatTrigger::Start, &RepeatTrigger::Stop, &RepeatTrigger::in_Period}; }
    static constexpr auto OutputMembers() { return std::tuple{&RepeatTrigger::out_Trigger}; }

    const float* in_Period = nullptr;
    OutputEvent out_Trigger{*this};
    PendingEvents<2> Pending;

private:
    FrameTimer m_Timer;
};

// Counts triggers: Value = Count x StepSize + StartValue; once Count reaches a non-zero ResetCount it resets
// (Count 0, Value StartValue) in the same frame.
class TriggerCounter : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override;
    void Process() override;
    void Trigger(float);
    void Reset(float);
    static constexpr auto InputMembers()
    {
        return std::tuple{&TriggerCounter::Trigger, &TriggerCounter::Reset, &TriggerCounter::in_StartValue,
                          &TriggerCounter::in_StepSize, &TriggerCounter::in_ResetCount};
    }
    static constexpr auto OutputMembers()
    {
        return std::tuple{&TriggerCounter::out_OnTrigger, &TriggerCounter::out_OnReset, &TriggerCounter::out_Count,
                          &TriggerCounter::out_Value};
    }

    const float* in_StartValue = nullptr;
    const float* in_StepSize = nullptr;
    const int32_t* in_ResetCount = nullptr;
    int32_t out_Count = 0;
    float out_Value = 0.0f;
    OutputEvent out_OnTrigger{*this};
    OutputEvent out_OnReset{*this};
    PendingEvents<2> Pending;
};

// Fires "DelayedTrigger" DelayTime after "Trigger" (a trigger while waiting starts the wait again); "Reset"
// drops the wait and fires "OnReset".
class DelayedTrigger : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override;
    void Process() override;
    void Trigger(float);
    void Reset(float);
    static constexpr auto InputMembers() { return std::tuple{&DelayedTrigger::Trigger, &DelayedTrigger::Reset, &DelayedTrigger::in_DelayTime}; }
    static constexpr auto OutputMembers() { return std::tuple{&DelayedTrigger::out_DelayedTrigger, &DelayedTrigger::out_OnReset}; }

    const float* in_DelayTime = nullptr;
    OutputEvent out_DelayedTrigger{*this};
    OutputEvent out_OnReset{*this};
    PendingEvents<2> Pending;

private:
    FrameTimer m_Timer;
};

} // namespace Tovin::SoundGraph

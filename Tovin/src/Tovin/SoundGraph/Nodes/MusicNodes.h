#pragma once

#include <cmath>
#include <cstdint>
#include <tuple>

#include "Tovin/SoundGraph/NodeMemberNames.h"

// Conversions of musical control values, all in float; no events, no state. The first four also compute
// their output in Init.
namespace Tovin::SoundGraph {

// 440 Hz at note 69, a factor of 2^(1/12) a semitone.
template <typename T>
class NoteToFrequency : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override
    {
        BindInputMembers(*this);
        Process();
    }
    void Process() override { out_Frequency = 440.0f * exp2f((float(*in_MIDINote) - 69.0f) * 0.0833333358f); }
    static constexpr auto InputMembers() { return std::tuple{&NoteToFrequency::in_MIDINote}; }
    static constexpr auto OutputMembers() { return std::tuple{&NoteToFrequency::out_Frequency}; }

    const T* in_MIDINote = nullptr;
    float out_Frequency = 1.0f;
};

// The note of a frequency, not rounded to a whole note.
class FrequencyToNote : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override
    {
        BindInputMembers(*this);
        Process();
    }
    void Process() override { out_MIDINote = logf(*in_Frequency * 0.0022727272f) * (12.0f / logf(2.0f)) + 69.0f; }
    static constexpr auto InputMembers() { return std::tuple{&FrequencyToNote::in_Frequency}; }
    static constexpr auto OutputMembers() { return std::tuple{&FrequencyToNote::out_MIDINote}; }

    const float* in_Frequency = nullptr;
    float out_MIDINote = 60.0f;
};

// The length of one beat; 0 for a BPM of 0 or less (a NaN BPM divides).
class BPMToSeconds : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override
    {
        BindInputMembers(*this);
        Process();
    }
    void Process() override
    {
        const float bpm = *in_BPM;
        out_Seconds = bpm <= 0.0f ? 0.0f : 60.0f / bpm;
    }
    static constexpr auto InputMembers() { return std::tuple{&BPMToSeconds::in_BPM}; }
    static constexpr auto OutputMembers() { return std::tuple{&BPMToSeconds::out_Seconds}; }

    const float* in_BPM = nullptr;
    float out_Seconds = 1.0f;
};

// [Min, Max] onto [MinFrequency, MaxFrequency] in equal frequency ratios; Value is not clamped.
class LinearToLogFrequency : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override { BindInputMembers(*this); }
    void Process() override
    {
        const float t = (*in_Value - *in_Min) / (*in_Max - *in_Min);
        out_Frequency = *in_MinFrequency * exp2f(log2f(*in_MaxFrequency / *in_MinFrequency) * t);
    }
    static constexpr auto InputMembers()
    {
        return std::tuple{&LinearToLogFrequency::in_Value, &LinearToLogFrequency::in_Min, &LinearToLogFrequency::in_Max,
                          &LinearToLogFrequency::in_MinFrequency, &LinearToLogFrequency::in_MaxFrequency};
    }
    static constexpr auto OutputMembers() { return std::tuple{&LinearToLogFrequency::out_Frequency}; }

    const float* in_Value = nullptr;
    const float* in_Min = nullptr;
    const float* in_Max = nullptr;
    const float* in_MinFrequency = nullptr;
    const float* in_MaxFrequency = nullptr;
    float out_Frequency = 0.0f;
};

// The inverse mapping; Frequency is not clamped.
class FrequencyLogToLinear : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override { BindInputMembers(*this); }
    void Process() override
    {
        const float t = log2f(*in_Frequency / *in_MinFrequency) / log2f(*in_MaxFrequency / *in_MinFrequency);
        out_Value = t * (*in_Max - *in_Min) + *in_Min;
    }
    static constexpr auto InputMembers()
    {
        return std::tuple{&FrequencyLogToLinear::in_Frequency, &FrequencyLogToLinear::in_MinFrequency,
                          &FrequencyLogToLinear::in_MaxFrequency, &FrequencyLogToLinear::in_Min, &FrequencyLogToLinear::in_Max};
    }
    static constexpr auto OutputMembers() { return std::tuple{&FrequencyLogToLinear::out_Value}; }

    const float* in_Frequency = nullptr;
    const float* in_MinFrequency = nullptr;
    const float* in_MaxFrequency = nullptr;
    const float* in_Min = nullptr;
    const float* in_Max = nullptr;
    float out_Value = 0.0f;
};

} // namespace Tovin::SoundGraph

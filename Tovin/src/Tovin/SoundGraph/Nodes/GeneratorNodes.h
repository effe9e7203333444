#pragma once

#include <array>
#include <cstdint>
#include <tuple>

#include "Tovin/SoundGraph/NodeMemberNames.h"

// The signal generators: one sample per frame, computed in double and stored as float.
namespace Tovin::SoundGraph {

// White (Type 0 and any unknown type), pink (1) or Brownian (2) noise, fully determined by Seed and Type. The
// type is read in Init only; a Seed of 0 is silent.
class Noise : public NodeProcessor {
public:
    enum Type : int32_t { WhiteNoise = 0, PinkNoise = 1, BrownianNoise = 2 };

    using NodeProcessor::NodeProcessor;
    void Init() override;
    void Process() override;
    // One pink sample (16 rows): two random steps and one row update, the running sum kept up to date.
    double PinkNoiseStep();
    static constexpr auto InputMembers() { return std::tuple{&Noise::in_Seed, &Noise::in_Type}; }
    static constexpr auto OutputMembers() { return std::tuple{&Noise::out_Value}; }

    const int32_t* in_Seed = nullptr;
    const int32_t* in_Type = nullptr;
    float out_Value = 0.0f;

private:
    int32_t m_Type = WhiteNoise;
    int32_t m_State = 4321;
    std::array<double, 16> m_Rows{};
    double m_RunningSum = 0.0;
    uint32_t m_RowCounter = 0;
    double m_Brownian = 0.0;
};

// A sine oscillator: the output of a frame is the sine of the phase before that frame's step. Frequency is
// limited to [0, 22000] Hz and its changes take effect without a phase jump; PhaseOffset applies at Init and
// on "ResetPhase" only.
class Sine : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override;
    void Process() override;
    void ResetPhase();
    static constexpr auto InputMembers() { return std::tuple{&Sine::ResetPhase, &Sine::in_Frequency, &Sine::in_PhaseOffset}; }
    static constexpr auto OutputMembers() { return std::tuple{&Sine::out_Sine}; }

    const float* in_Frequency = nullptr;
    const float* in_PhaseOffset = nullptr;
    float out_Sine = 0.0f;
    PendingEvents<1> Pending;

private:
    void StepFrequency();

    float m_PhaseIncrement = 0.0f;
    float m_Phase = 0.0f;
    double m_TimeStep = 1.0 / 48000.0;
};

} // namespace Tovin::SoundGraph

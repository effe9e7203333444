#pragma once

#include <cstdint>

#include "Tovin/Audio/DSP/ReverbBlocks.h"

namespace Tovin::Audio::DSP {

// The stereo reverb: per channel eight parallel damped feedback combs, then four series allpasses,
// with the public-domain tuning scaled to the sample rate (each line holds trunc(tuning / (44100 / rate))
// samples). The 24 delay lines are counted in the audio allocation tracker. ProcessReplace allocates
// nothing and takes no lock; the setters must not run while it does.
class ReverbModel {
public:
    static constexpr int CombCount = 8;
    static constexpr int AllpassCount = 4;
    static constexpr int StereoSpread = 23;

    explicit ReverbModel(double sampleRate);
    ~ReverbModel();
    ReverbModel(const ReverbModel&) = delete;
    ReverbModel& operator=(const ReverbModel&) = delete;

    // Overwrites the outputs; every pointer advances by stride samples per frame. A model built for
    // rate 0 has no lines and writes the dry part only.
    void ProcessReplace(const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight,
                        int32_t frames, int32_t stride);
    // Clears the lines and comb stores unless frozen.
    void Mute();

    void SetRoomSize(float value);
    void SetDamp(float value);
    void SetWet(float value);
    void SetDry(float value);
    void SetWidth(float value);
    void SetMode(float value);
    float GetRoomSize() const;
    float GetDamp() const;
    float GetWet() const;
    float GetDry() const;
    float GetWidth() const;
    float GetMode() const;

    // The stored (scaled) values.
    float GetStoredRoomSize() const { return m_RoomSize; }
    float GetStoredDamp() const { return m_Damp; }
    float GetStoredWet() const { return m_Wet; }
    float GetStoredDry() const { return m_Dry; }

    const ReverbBlocks::CombFilter& GetComb(int channel, int index) const { return m_Combs[channel][index]; }
    const ReverbBlocks::AllpassFilter& GetAllpass(int channel, int index) const { return m_Allpasses[channel][index]; }

private:
    void Update();

    float m_Gain = 0.0f;
    float m_RoomSize = 0.0f;
    float m_RoomSize1 = 0.0f;
    float m_Damp = 0.0f;
    float m_Damp1 = 0.0f;
    float m_Wet = 0.0f;
    float m_Wet1 = 0.0f;
    float m_Wet2 = 0.0f;
    float m_Dry = 0.0f;
    float m_Width = 0.0f;
    float m_Mode = 0.0f;
    ReverbBlocks::CombFilter m_Combs[2][CombCount];
    ReverbBlocks::AllpassFilter m_Allpasses[2][AllpassCount];
    float* m_CombLines[2][CombCount] = {};
    float* m_AllpassLines[2][AllpassCount] = {};
    bool m_HasLines = false;
};

} // namespace Tovin::Audio::DSP

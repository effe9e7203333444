/*
 * Produces stereo reverberation by feeding the mono sum of both inputs to parallel comb filters on
 * each side, then through allpass filters in series, and mixing the result with the dry signal.
 * The constructor allocates the delay lines that the filters work on, and the destructor frees
 * them. Setters store scaled values, and all but SetDry call Update to derive the coefficients.
 * Nothing here locks, so setters must not run alongside ProcessReplace.
 */
#include "Tovin/Audio/DSP/ReverbModel.h"

#include "Tovin/Audio/DSP/AudioAllocation.h"

namespace Tovin::Audio::DSP {

namespace {
constexpr float FixedGain = 0.015f;
constexpr float ScaleWet = 3.0f;
constexpr float ScaleDry = 2.0f;
constexpr float ScaleDamp = 0.4f;
// Room size becomes comb feedback: 0..1 maps to 0.7..0.98, and 0.5 to 0.84. Staying below 1 is
// what makes the tail decay.
constexpr float ScaleRoom = 0.28f;
constexpr float OffsetRoom = 0.7f;
constexpr float InitialRoom = 0.5f;
constexpr float InitialDamp = 0.5f;
constexpr float InitialWet = 1.0f / ScaleWet;
constexpr float InitialDry = 0.0f;
constexpr float InitialWidth = 1.0f;
constexpr float InitialMode = 0.0f;
constexpr float FreezeMode = 0.5f;
// Line lengths in samples at 44100 Hz, which LineLength scales to the actual rate.
constexpr int CombTuning[ReverbModel::CombCount] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int AllpassTuning[ReverbModel::AllpassCount] = {556, 441, 341, 225};

int32_t LineLength(int tuning, double sampleRate)
{
    // Keeps the delay time the same at other rates, rounding down: 1116 at 48000 Hz becomes 1214.
    return int32_t(double(tuning) / (44100.0 / sampleRate));
}
} // namespace

ReverbModel::ReverbModel(double sampleRate)
{
    for (int channel = 0; channel < 2; ++channel) {
        // The right side's lines are longer by StereoSpread, so the same mono input comes out
        // different on each side.
        const int spread = channel * StereoSpread;
        for (int i = 0; i < CombCount; ++i) {
            const int32_t length = sampleRate > 0.0 ? LineLength(CombTuning[i] + spread, sampleRate) : 0;
            m_CombLines[channel][i] = TrackedAllocate(size_t(length));
            m_Combs[channel][i].SetBuffer(m_CombLines[channel][i], length);
        }
        for (int i = 0; i < AllpassCount; ++i) {
            const int32_t length = sampleRate > 0.0 ? LineLength(AllpassTuning[i] + spread, sampleRate) : 0;
            m_AllpassLines[channel][i] = TrackedAllocate(size_t(length));
            m_Allpasses[channel][i].SetBuffer(m_AllpassLines[channel][i], length);
            // Set once, as Update changes only the combs' feedback.
            m_Allpasses[channel][i].SetFeedback(0.5f);
        }
    }
    // One line stands for all. Without a positive sample rate the lengths are 0, and the filters
    // must not run on empty buffers.
    m_HasLines = m_Combs[0][0].GetBufferSize() > 0;
    SetWet(InitialWet);
    SetRoomSize(InitialRoom);
    SetDry(InitialDry);
    SetDamp(InitialDamp);
    SetWidth(InitialWidth);
    SetMode(InitialMode);
    // Must follow SetMode, because Mute does nothing in freeze mode and the new lines would then
    // not be zeroed.
    Mute();
}

ReverbModel::~ReverbModel()
{
    for (int channel = 0; channel < 2; ++channel) {
        for (int i = 0; i < CombCount; ++i)
            TrackedFree(m_CombLines[channel][i], size_t(m_Combs[channel][i].GetBufferSize()));
        for (int i = 0; i < AllpassCount; ++i)
            TrackedFree(m_AllpassLines[channel][i], size_t(m_Allpasses[channel][i].GetBufferSize()));
    }
}

void ReverbModel::Mute()
{
    // Freeze mode lives on what the lines hold, so they are not cleared.
    if (GetMode() >= FreezeMode)
        return;
    for (int channel = 0; channel < 2; ++channel) {
        for (auto& comb : m_Combs[channel]) {
            comb.Mute();
            comb.ClearStore();
        }
        for (auto& allpass : m_Allpasses[channel])
            allpass.Mute();
    }
}

void ReverbModel::ProcessReplace(const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight,
                                 int32_t frames, int32_t stride)
{
    // Without delay lines only the dry part is passed on.
    if (!m_HasLines) {
        while (frames-- > 0) {
            const float left = *inputLeft, right = *inputRight;
            *outputLeft = left * m_Dry;
            *outputRight = right * m_Dry;
            inputLeft += stride;
            inputRight += stride;
            outputLeft += stride;
            outputRight += stride;
        }
        return;
    }
    while (frames-- > 0) {
        float outL = 0.0f, outR = 0.0f;
        const float input = (*inputLeft + *inputRight) * m_Gain;
        for (int i = 0; i < CombCount; ++i) {
            outL += m_Combs[0][i].Process(input);
            outR += m_Combs[1][i].Process(input);
        }
        // Each allpass takes the previous one's output, unlike the combs above, which share one
        // input and are summed.
        for (int i = 0; i < AllpassCount; ++i) {
            outL = m_Allpasses[0][i].Process(outL);
            outR = m_Allpasses[1][i].Process(outR);
        }
        // Both inputs are read before either output is written, as the caller may pass the same
        // buffers for both; Reverb does.
        const float left = *inputLeft, right = *inputRight;
        *outputLeft = outL * m_Wet1 + outR * m_Wet2 + left * m_Dry;
        *outputRight = outR * m_Wet1 + outL * m_Wet2 + right * m_Dry;
        inputLeft += stride;
        inputRight += stride;
        outputLeft += stride;
        outputRight += stride;
    }
}

void ReverbModel::Update()
{
    // Width sets how much of the opposite side is mixed in. Width 1 gives Wet1 = wet and Wet2 = 0,
    // 0.5 gives 0.75 and 0.25 of wet, and 0 gives half each, so both sides carry the same reverb.
    m_Wet1 = m_Wet * (m_Width / 2.0f + 0.5f);
    m_Wet2 = m_Wet * ((1.0f - m_Width) / 2.0f);
    // Freezing recirculates the combs' content undamped at full feedback and shuts out new input.
    // m_RoomSize and m_Damp are left alone, so leaving the mode restores them.
    if (m_Mode >= FreezeMode) {
        m_RoomSize1 = 1.0f;
        m_Damp1 = 0.0f;
        m_Gain = 0.0f;
    } else {
        m_RoomSize1 = m_RoomSize;
        m_Damp1 = m_Damp;
        m_Gain = FixedGain;
    }
    for (int channel = 0; channel < 2; ++channel) {
        for (auto& comb : m_Combs[channel]) {
            comb.SetFeedback(m_RoomSize1);
            comb.SetDamp(m_Damp1);
        }
    }
}

void ReverbModel::SetRoomSize(float value)
{
    m_RoomSize = value * ScaleRoom + OffsetRoom;
    Update();
}
void ReverbModel::SetDamp(float value)
{
    m_Damp = value * ScaleDamp;
    Update();
}
void ReverbModel::SetWet(float value)
{
    m_Wet = value * ScaleWet;
    Update();
}
void ReverbModel::SetDry(float value)
{
    // No coefficient is derived from the dry level, so Update isn't needed.
    m_Dry = value * ScaleDry;
}
void ReverbModel::SetWidth(float value)
{
    m_Width = value;
    Update();
}
void ReverbModel::SetMode(float value)
{
    m_Mode = value;
    Update();
}
// The getters undo the setters' scaling, so callers see the values they passed in, apart from
// rounding.
float ReverbModel::GetRoomSize() const { return (m_RoomSize - OffsetRoom) / ScaleRoom; }
float ReverbModel::GetDamp() const { return m_Damp / ScaleDamp; }
float ReverbModel::GetWet() const { return m_Wet / ScaleWet; }
float ReverbModel::GetDry() const { return m_Dry / ScaleDry; }
float ReverbModel::GetWidth() const { return m_Width; }
// Mode reads back as a switch: a stored 0.7 returns 1, and 0.3 returns 0.
float ReverbModel::GetMode() const { return m_Mode >= FreezeMode ? 1.0f : 0.0f; }

} // namespace Tovin::Audio::DSP

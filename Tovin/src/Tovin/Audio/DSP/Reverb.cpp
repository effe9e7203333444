/*
 * Runs a reverb as one graph node: incoming frames pass through a delay ring, and with two or more
 * channels the delayed signal then goes through the reverb model in place. Once the node exists,
 * SetParameter leaves the model alone: it stores values in atomics and raises a flag, and the
 * process callback carries them over. The pre-delay bypasses the flag, as a frame count the
 * callback reads directly. Parameters can be set and read only after Initialize has made the node.
 */
#include "Tovin/Audio/DSP/Reverb.h"

#include <cmath>

#include "Tovin/Core/Log.h"

namespace Tovin::Audio::DSP {

namespace {

// The numbering must agree with ReadParameter and the table in GetParameterName. Index 0, the
// pre-delay, is no model setting and falls through to the default.
void ApplyParameter(ReverbModel& model, uint32_t index, float value)
{
    switch (index) {
        case 1: model.SetMode(value); break;
        case 2: model.SetRoomSize(value); break;
        case 3: model.SetDamp(value); break;
        case 4: model.SetWidth(value); break;
        case 5: model.SetWet(value); break;
        case 6: model.SetDry(value); break;
        default: break;
    }
}

float ReadParameter(const ReverbModel& model, uint32_t index)
{
    switch (index) {
        case 1: return model.GetMode();
        case 2: return model.GetRoomSize();
        case 3: return model.GetDamp();
        case 4: return model.GetWidth();
        case 5: return model.GetWet();
        case 6: return model.GetDry();
        default: return 0.0f;
    }
}

void ProcessReverb(Graph::Node* node, const float** in, uint32_t* inCount, float** out, uint32_t*)
{
    auto* self = static_cast<Reverb::process_reverb*>(node);
    ReverbModel& model = *self->Model;
    // The acquire pairs with the release in SetParameter, so values stored before the flag are
    // visible here. The flag is cleared before the values are read: a change that arrives during
    // the loop raises it again and is taken up next period.
    if (self->Changed.exchange(false, std::memory_order_acquire))
        for (uint32_t index = 1; index < Reverb::ParameterCount; ++index)
            ApplyParameter(model, index, self->Pending[index - 1].load(std::memory_order_relaxed));

    Reverb::PreDelayRing& ring = *self->Ring;
    const uint32_t frames = inCount[0];
    const uint32_t channels = ring.Channels;
    // Masking replaces a modulo, which works only while Size is a power of two.
    const uint32_t mask = ring.Size - 1;
    const float* input = in[0];
    float* output = out[0];
    for (uint32_t f = 0; f < frames; ++f) {
        // Loaded per frame, so a new pre-delay applies from the next frame on as a jump, without a
        // ramp.
        const uint32_t delay = self->PreDelayFrames.load(std::memory_order_relaxed);
        float* slot = ring.Data.get() + size_t(ring.WritePosition) * ring.Stride;
        const float* x = input + size_t(f) * channels;
        float* y = output + size_t(f) * channels;
        float delayedLeft, delayedRight;
        // The slot is written further down and still holds the frame from 65536 frames ago, so a
        // delay of 0 takes the input directly.
        if (delay == 0) {
            // Read after the write: no delay.
            delayedLeft = x[0];
            delayedRight = channels > 1 ? x[1] : 0.0f;
        } else {
            // The unsigned subtraction may wrap and the mask corrects it: position 10 with delay
            // 2400 gives slot 63146. The largest delay, 65535, reaches the oldest frame in the
            // ring.
            const float* delayed = ring.Data.get() + size_t((ring.WritePosition - delay) & mask) * ring.Stride;
            delayedLeft = delayed[0];
            delayedRight = channels > 1 ? delayed[1] : 0.0f;
        }
        // Stored even at delay 0, so that raising the delay later finds real history.
        slot[0] = x[0];
        if (channels > 1)
            slot[1] = x[1];
        ring.WritePosition = (ring.WritePosition + 1) & mask;
        y[0] = delayedLeft;
        if (channels > 1)
            y[1] = delayedRight;
        for (uint32_t c = 2; c < channels; ++c)
            y[c] = 0.0f;
    }
    // Mono skips the model and gets only the delayed signal. Other layouts pass channels 0 and 1
    // as left and right, with the channel count as stride.
    if (channels >= 2)
        model.ProcessReplace(output, output + 1, output, output + 1, int32_t(frames), int32_t(channels));
}

const Graph::NodeVTable ReverbVTable{&ProcessReverb, 1, 1, Graph::ContinuousProcessing};

} // namespace

Reverb::~Reverb()
{
    m_Node.Release();
}

bool Reverb::Initialize(MiniAudio::NodeBus target, bool start)
{
    m_Node.Release();
    const MiniAudio::Engine& engine = MiniAudio::GetEngine();
    m_SampleRate = engine.GetSampleRate();
    if (m_SampleRate == 0 || !engine.Get())
        return false;
    const uint32_t channels = target.Node ? target.Node->GetInputChannels(target.Bus) : 0;
    if (channels == 0)
        return false;

    // Ring and model are filled in before Init, because the callback dereferences both without a
    // check.
    auto node = std::make_unique<process_reverb>();
    node->Ring = std::make_unique<PreDelayRing>();
    node->Ring->Data = std::make_unique<float[]>(size_t(PreDelayRingFrames) * channels);
    node->Ring->Stride = channels;
    node->Ring->Channels = channels;
    node->Model = std::make_unique<ReverbModel>(double(m_SampleRate));
    MiniAudio::NodeBusConfig buses{{channels}, {channels}};
    Graph::NodeConfig config = MiniAudio::MakeNodeConfig(buses, false);
    config.VTable = &ReverbVTable;
    if (node->Init(*engine.Get(), config) != Graph::Result::Success)
        return false;
    // Starts at 50 ms, which is 2400 frames at 48000 Hz.
    node->PreDelayFrames.store(uint32_t(double(m_SampleRate) * 0.05));
    // Pending starts with the model's own values. One change makes the callback apply the whole
    // set, so an unseeded entry would overwrite a setting nobody touched.
    for (uint32_t index = 1; index < ParameterCount; ++index)
        node->Pending[index - 1].store(ReadParameter(*node->Model, index));
    m_Node.Reset(std::move(node));

    if (!MiniAudio::AttachBus(m_Node.GetBus(), target))
        return false;
    if (start)
        return m_Node->SetState(Graph::NodeState::Started) == Graph::Result::Success;
    return true;
}

std::string Reverb::GetParameterName(uint32_t index)
{
    static const char* const names[ParameterCount] = {"Pre-delay", "Mode",      "Room size", "Damping",
                                                      "Width",     "Wet level", "Dry level"};
    return index < ParameterCount ? names[index] : "";
}

float Reverb::GetParameter(uint32_t index) const
{
    if (!m_Node || index >= ParameterCount)
        return 0.0f;
    // Converts back from whole frames, so a value can read slightly lower than it was set: 0.99 ms
    // at 48000 Hz is kept as 47 frames and reads as about 0.979 ms.
    if (index == 0)
        return float(double(m_Node->PreDelayFrames.load()) * 1000.0 / double(m_SampleRate));
    // Reads the stored value and not the model, which belongs to the callback; a new value is thus
    // visible before it is applied.
    return m_Node->Pending[index - 1].load(std::memory_order_relaxed);
}

void Reverb::SetParameter(uint32_t index, float value)
{
    if (!m_Node || index >= ParameterCount)
        return;
    if (index > 0) {
        m_Node->Pending[index - 1].store(value, std::memory_order_relaxed);
        m_Node->Changed.store(true, std::memory_order_release);
        return;
    }
    // Scene files give the pre-delay: anything outside the ring is clamped and reported.
    const double frames = std::floor(double(m_SampleRate) * double(value) * 0.001);
    // The range is checked as a double because converting an out-of-range value to uint32_t is
    // undefined. At 48000 Hz, 20 ms gives 960 frames, while 2000 ms gives 96000 and is cut to
    // 65535, about 1365.3 ms.
    uint32_t clamped;
    if (frames >= 0.0 && frames <= double(MaxPreDelayFrames))
        clamped = uint32_t(frames);
    else {
        clamped = frames > 0.0 ? MaxPreDelayFrames : 0; // NaN and negatives become 0
        TV_CORE_WARN_TAG("Audio", "Reverb pre-delay {} ms is outside 0..{} ms; using {} ms", value,
                         double(MaxPreDelayFrames) * 1000.0 / m_SampleRate, double(clamped) * 1000.0 / m_SampleRate);
    }
    m_Node->PreDelayFrames.store(clamped);
}

} // namespace Tovin::Audio::DSP

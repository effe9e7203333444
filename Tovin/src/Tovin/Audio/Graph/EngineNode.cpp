/*
 * Turns the frames of one input bus or one data source into gained, channel-mapped output at every
 * pull. Init builds the buffers and the converter; Process then runs on the device thread and
 * takes its settings from atomics that the setters write. For a source, Process either passes the
 * source's own memory on as output or calls ProduceSourceFrames, which copies frames or lets the
 * converter fetch them through ReadForConverter. The volume ramp and the fade advance frame by
 * frame and are multiplied into one gain.
 */
#include "Tovin/Audio/Graph/EngineNode.h"

#include <samplerate.h>

#include "Tovin/Audio/Graph/Engine.h"

namespace Tovin::Audio::Graph {

namespace {
constexpr uint32_t ConverterChunkFrames = 1024;
} // namespace

EngineNode::~EngineNode()
{
    Release();
}

// Serves the destructor as well as a half-finished Init: null pointers are accepted, and clearing
// the members makes a second call do nothing.
void EngineNode::Release()
{
    if (m_Converter)
        src_delete(m_Converter);
    m_Converter = nullptr;
    Free(m_Allocation, m_SourceBuffer);
    Free(m_Allocation, m_Mapped);
    m_SourceBuffer = nullptr;
    m_Mapped = nullptr;
}

Result EngineNode::Init(Engine& engine, const EngineNodeConfig& config, NodeState state)
{
    if (config.InputChannels == 0 || config.OutputChannels == 0 || config.InputChannels > 8 || config.OutputChannels > 8)
        return Result::InvalidArgs;
    // Source frames are read straight into buffers laid out for InputChannels, so another channel
    // count would overrun or misalign them.
    if (config.Source && config.Source->GetChannels() != config.InputChannels)
        return Result::InvalidArgs;
    // Static, because Node keeps the pointer to the table and uses it at later pulls.
    static const NodeVTable withInput{&EngineNode::Process, 1, 1, 0};
    static const NodeVTable withSource{&EngineNode::Process, 0, 1, 0};
    NodeConfig nodeConfig{config.Source ? &withSource : &withInput, state, config.Source ? 0u : 1u, 1,
                          &config.InputChannels, &config.OutputChannels};
    Result result = Node::Init(engine, nodeConfig);
    if (result != Result::Success)
        return result;
    m_Config = config;
    m_EngineRate = engine.GetSampleRate();
    const AllocationCallbacks* allocation = engine.GetAllocationCallbacks();
    m_Allocation = allocation;
    m_Mapped = static_cast<float*>(Allocate(allocation, sizeof(float) * MaxPeriodFrames * config.InputChannels));
    if (config.Source) {
        m_SourceBuffer = static_cast<float*>(Allocate(allocation, sizeof(float) * ConverterChunkFrames * config.InputChannels));
        int error = 0;
        // The converter holds this node's address for its callback, so the node must stay at that
        // address while the converter exists.
        m_Converter = src_callback_new(&EngineNode::ReadForConverter, SRC_SINC_FASTEST, int(config.InputChannels), &error, this);
    }
    if (!m_Mapped || (config.Source && (!m_SourceBuffer || !m_Converter))) {
        Release();
        Uninit();
        return Result::Error;
    }
    // A volume set before Init becomes the starting level, so playback does not open with a ramp
    // from 1.
    m_CurrentVolume = m_Volume.load(std::memory_order_relaxed);
    m_RampStart = m_RampTarget = m_CurrentVolume;
    return Result::Success;
}

// The version is raised last, with release order: once Process sees the new number, it also sees
// the three values stored before it. Of several fades set between two periods, the last one is
// applied.
void EngineNode::SetFade(float from, float to, uint64_t frames)
{
    m_FadeFrom.store(from, std::memory_order_relaxed);
    m_FadeTo.store(to, std::memory_order_relaxed);
    m_FadeFrames.store(frames, std::memory_order_relaxed);
    m_FadeVersion.fetch_add(1, std::memory_order_release);
}

// Raises flags and leaves the source's read position alone. ProduceSourceFrames resets the
// converter later, on the thread that uses it.
void EngineNode::ResetSource()
{
    m_SourceAtEnd.store(false, std::memory_order_release);
    m_ResetRequested.store(true, std::memory_order_release);
}

long EngineNode::ReadForConverter(void* data, float** frames)
{
    auto* self = static_cast<EngineNode*>(data);
    *frames = self->m_SourceBuffer;
    // A count of 0 tells the converter that its input is over; it hands out what it still holds,
    // and src_callback_read then comes back short.
    return long(self->m_Config.Source->ReadFrames(self->m_SourceBuffer, ConverterChunkFrames));
}

// Source frames consumed per output frame: a 44100 Hz source in a 48000 Hz engine gives 0.91875 at
// pitch 1 and 1.8375 at pitch 2.
double EngineNode::CurrentRatio() const
{
    double ratio = double(m_Config.Source->GetSampleRate()) / double(m_EngineRate ? m_EngineRate : 1);
    if (!m_Config.PitchDisabled)
        ratio *= double(m_Pitch.load(std::memory_order_relaxed)) * double(m_DopplerPitch.load(std::memory_order_relaxed));
    // Zero, negative and NaN ratios fall back to 1, so a pitch of 0 copies frames one to one.
    return ratio > 0.0 ? ratio : 1.0;
}

uint32_t EngineNode::ProduceSourceFrames(float* frames, uint32_t count)
{
    if (m_ResetRequested.exchange(false, std::memory_order_acq_rel)) {
        src_reset(m_Converter);
        m_Resampling = false;
    }
    const double ratio = CurrentRatio();
    if (ratio == 1.0) {
        if (m_Resampling) {
            // Back to copying: the converter's history is dropped.
            src_reset(m_Converter);
            m_Resampling = false;
        }
        return uint32_t(m_Config.Source->ReadFrames(frames, count));
    }
    m_Resampling = true;
    // libsamplerate wants output rate over input rate, the inverse of ratio, within 1/256 to 256.
    // A ratio of 2 becomes 0.5; a ratio of 1000 is held at 256.
    const double outputPerInput = 1.0 / (ratio > 256.0 ? 256.0 : ratio < 1.0 / 256.0 ? 1.0 / 256.0 : ratio);
    const long produced = src_callback_read(m_Converter, outputPerInput, long(count), frames);
    return produced > 0 ? uint32_t(produced) : 0;
}

void EngineNode::Process(Node* node, const float** in, uint32_t*, float** out, uint32_t* outCount)
{
    auto* self = static_cast<EngineNode*>(node);
    const uint32_t frames = outCount[0];
    const uint32_t inChannels = self->m_Config.InputChannels;
    const uint32_t outChannels = self->m_Config.OutputChannels;

    // Volume: a linear ramp over the smoothing time towards the latest target.
    const float target = self->m_Volume.load(std::memory_order_relaxed);
    const uint32_t smooth = self->m_Config.VolumeSmoothTimeInFrames;
    // A new target restarts the ramp from the volume of the last frame, even in mid-ramp, so the
    // level does not jump.
    if (target != self->m_RampTarget) {
        self->m_RampStart = smooth ? self->m_CurrentVolume : target;
        self->m_RampTarget = target;
        self->m_RampDone = 0;
    }
    // Fade: picked up at the start of a period.
    const uint32_t fadeVersion = self->m_FadeVersion.load(std::memory_order_acquire);
    if (fadeVersion != self->m_AppliedFadeVersion) {
        self->m_AppliedFadeVersion = fadeVersion;
        const float from = self->m_FadeFrom.load(std::memory_order_relaxed);
        self->m_FadeStart = from < 0.0f ? self->m_FadeVolume.load(std::memory_order_relaxed) : from;
        self->m_FadeEnd = self->m_FadeTo.load(std::memory_order_relaxed);
        self->m_FadeLength = self->m_FadeFrames.load(std::memory_order_relaxed);
        self->m_FadePosition = 0;
    }
    // Steady means the gain is constant over the whole period, which allows the source view and
    // the plain loop below.
    const bool steady = (!smooth || self->m_RampDone >= smooth) && self->m_FadePosition >= self->m_FadeLength;
    const float steadyGain = self->m_RampTarget * self->m_FadeEnd;

    const float* input = in[0];
    if (self->m_Config.Source) {
        if (self->m_SourceAtEnd.load(std::memory_order_relaxed)) {
            SilenceFrames(out[0], frames, outChannels);
            return;
        }
        // Unity gain, same channels, no conversion: the source's own frames are the output.
        if (steady && steadyGain == 1.0f && inChannels == outChannels && !self->m_Resampling &&
            !self->m_ResetRequested.load(std::memory_order_relaxed) && self->CurrentRatio() == 1.0) {
            if (const float* view = self->m_Config.Source->ReadView(frames)) {
                self->SetOutputView(0, view);
                // The levels are recorded on this path too, because the next ramp or fade may
                // start from them.
                self->m_CurrentVolume = self->m_RampTarget;
                self->m_FadeVolume.store(self->m_FadeEnd, std::memory_order_relaxed);
                return;
            }
        }
        const uint32_t produced = self->ProduceSourceFrames(self->m_Mapped, frames);
        // A short read marks the end. With 300 of 512 stereo frames produced, the 212 frames from
        // sample 600 on are silenced.
        if (produced < frames) {
            SilenceFrames(self->m_Mapped + size_t(produced) * inChannels, frames - produced, inChannels);
            self->m_SourceAtEnd.store(true, std::memory_order_release);
        }
        input = self->m_Mapped;
    }

    float* output = out[0];
    if (steady && inChannels == outChannels) {
        const size_t samples = size_t(frames) * outChannels;
        for (size_t s = 0; s < samples; ++s)
            output[s] = input[s] * steadyGain;
        self->m_CurrentVolume = self->m_RampTarget;
        self->m_FadeVolume.store(self->m_FadeEnd, std::memory_order_relaxed);
        return;
    }
    float fade = self->m_FadeEnd;
    for (uint32_t f = 0; f < frames; ++f) {
        float volume = self->m_RampTarget;
        if (smooth && self->m_RampDone < smooth) {
            // The first ramp frame still has the start volume: 0 to 1 over 4 frames gives 0, 0.25,
            // 0.5, 0.75, and the next frame is at 1.
            volume = self->m_RampStart + (self->m_RampTarget - self->m_RampStart) * (float(self->m_RampDone) / float(smooth));
            ++self->m_RampDone;
        }
        self->m_CurrentVolume = volume;
        fade = self->m_FadeEnd;
        if (self->m_FadePosition < self->m_FadeLength) {
            fade = self->m_FadeStart +
                   (self->m_FadeEnd - self->m_FadeStart) * float(double(self->m_FadePosition) / double(self->m_FadeLength));
            ++self->m_FadePosition;
        }
        const float gain = volume * fade;
        const float* x = input + size_t(f) * inChannels;
        float* y = output + size_t(f) * outChannels;
        // Mono feeds every output channel; otherwise channels pair by index. From 2 to 4 the last
        // two outputs are 0; from 6 to 2 the last four inputs are dropped.
        for (uint32_t c = 0; c < outChannels; ++c)
            y[c] = inChannels == 1 ? x[0] * gain : c < inChannels ? x[c] * gain : 0.0f;
    }
    self->m_FadeVolume.store(fade, std::memory_order_relaxed);
}

} // namespace Tovin::Audio::Graph

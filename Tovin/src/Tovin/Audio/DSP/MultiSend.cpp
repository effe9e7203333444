/*
 * Feeds a signal through an input node into a send node, which adds it to each output bus at that
 * bus's own gain. Initialize builds and links the two nodes, and ProcessSend then works through
 * the send node's gain list block by block. A bus without a gain entry stays silent.
 */
#include "Tovin/Audio/DSP/MultiSend.h"

#include <algorithm>

namespace Tovin::Audio {

namespace {
void ProcessPassthrough(Graph::Node* node, const float** in, uint32_t* inCount, float** out, uint32_t* outCount)
{
    const uint32_t buses = std::min(node->GetInputBusCount(), node->GetOutputBusCount());
    for (uint32_t i = 0; i < buses; ++i) {
        if (!in[i])
            continue;
        // Interleaved samples are counted from the smaller side: 2 channels with 480 frames in and
        // 512 out copy 960 samples.
        const size_t samples = size_t(std::min(node->GetInputChannels(i), node->GetOutputChannels(i))) *
                               std::min(inCount[i], outCount[i]);
        std::copy_n(in[i], samples, out[i]);
    }
}
const Graph::NodeVTable PassthroughVTable{&ProcessPassthrough, 1, 1, Graph::Passthrough};
const Graph::NodeVTable SendVTable{&MultiSend::ProcessSend, Graph::UnknownBusCount, Graph::UnknownBusCount,
                                   Graph::ContinuousProcessing | Graph::AllowNullInput};
} // namespace

void MultiSend::ProcessSend(Graph::Node* node, const float** in, uint32_t*, float** out, uint32_t* outCount)
{
    auto* self = static_cast<SendNode*>(node);
    const uint32_t frames = outCount[0];
    // Silence comes first because the mixing below adds to the buffer, and because it skips buses
    // beyond the gain list.
    for (uint32_t bus = 0; bus < node->GetOutputBusCount(); ++bus)
        Graph::SilenceFrames(out[bus], frames, node->GetOutputChannels(bus));
    // The outputs are already silent here. The gains don't move, so a pending ramp waits for the
    // next block with input.
    if (!in[0])
        return;
    for (uint32_t bus = 0; bus < node->GetOutputBusCount() && bus < self->Gains.size(); ++bus) {
        GainEntry& entry = self->Gains[bus];
        // The input is indexed with the output bus's channel count, so both must match; Initialize
        // gives them the same count.
        const uint32_t channels = node->GetOutputChannels(bus);
        float* y = out[bus];
        const float* x = in[0];
        if (entry.Target == entry.Current) {
            for (size_t s = 0; s < size_t(frames) * channels; ++s)
                y[s] += entry.Current * x[s];
            continue;
        }
        float g = entry.Current;
        // The ramp spans exactly one block. From 0 to 1 over 4 frames the step is 0.25 and the
        // frames get 0, 0.25, 0.5 and 0.75; the next block starts at 1.
        const float step = (entry.Target - entry.Current) / float(frames);
        for (uint32_t f = 0; f < frames; ++f) {
            for (uint32_t c = 0; c < channels; ++c)
                y[size_t(f) * channels + c] += g * x[size_t(f) * channels + c];
            g += step;
        }
        // Assigned rather than taken from g, whose rounding error could keep the equality test
        // above from ever matching.
        entry.Current = entry.Target;
    }
}

bool MultiSend::Initialize(uint32_t channels)
{
    Release();
    Graph::Engine* engine = MiniAudio::GetEngine().Get();
    if (!engine)
        return false;
    MiniAudio::NodeBusConfig buses{{channels}, {channels}};
    Graph::NodeConfig config = MiniAudio::MakeNodeConfig(buses, true);
    config.VTable = &PassthroughVTable;
    auto input = std::make_unique<input_passthrough>();
    if (input->Init(*engine, config) != Graph::Result::Success)
        return false;
    m_Input.Reset(std::move(input));

    // This is the slot GetSendNode reads, as both index with m_Count.
    m_Tail = &m_SendNodes[m_Count];
    config = MiniAudio::MakeNodeConfig(buses, false);
    config.VTable = &SendVTable;
    auto send = std::make_unique<SendNode>();
    if (send->Init(*engine, config) != Graph::Result::Success) {
        // Drops the input node made above as well, so a failure here leaves no half-built pair.
        Release();
        return false;
    }
    m_Tail->Reset(std::move(send));
    return MiniAudio::AttachBus(m_Input.GetBus(), m_Tail->GetBus());
}

void MultiSend::Release()
{
    for (auto& slot : m_SendNodes)
        slot.Release();
    // The tail points into m_SendNodes, so it is cleared along with the slots.
    m_Tail = nullptr;
    m_Input.Release();
}

} // namespace Tovin::Audio

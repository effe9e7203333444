/*
 * Renders a live sound graph into interleaved stereo, in runs of many frames where nothing changes
 * and frame by frame elsewhere. BindChannels has to come first, and again after any rewiring,
 * because Render reads the channel pointers and the run flag it caches.
 */
#include <algorithm>

#include "Tovin/SoundGraph/SoundGraph.h"

namespace Tovin::SoundGraph {

void SoundGraph::BindChannels()
{
    m_Channels = {};
    // The empty check is needed because all_of holds for an empty list.
    m_RunsPossible = !Processors.empty() && std::all_of(Processors.begin(), Processors.end(),
                                                        [](const auto& processor) { return processor->HasRuns(); });
    const auto& inputs = OutputNode.Streams.InStreams;
    for (size_t channel = 0; channel < SteadyChannels::Count && channel < OutputChannels.size(); ++channel) {
        const auto input = inputs.find(OutputChannels[channel]);
        const void* member = input == inputs.end() ? nullptr : input->second.GetRawData();
        m_Channels.Members[channel] = member;
        // A channel with no source stays null, which means silence and does not rule out runs.
        if (!member)
            continue;
        // A run writes only what processors produce: a channel reading a graph input or variable goes frame by frame.
        const bool produced = std::any_of(Processors.begin(), Processors.end(), [member](const auto& processor) {
            const auto& outputs = processor->Streams.OutStreams;
            return std::any_of(outputs.begin(), outputs.end(),
                               [member](const auto& output) { return output.second.GetRawData() == member; });
        });
        m_RunsPossible = m_RunsPossible && produced;
    }
}

uint32_t SoundGraph::SteadyFrames(uint32_t limit) const
{
    if (!m_RunsPossible)
        return 0;
    for (const auto& [id, ramp] : ParameterRamps)
        if (ramp.StepsLeft > 0)
            return 0;
    for (const std::unique_ptr<NodeProcessor>& processor : Processors) {
        // Each processor is asked about the frames still left by those before it: with a limit of
        // 512 and answers of 200 and then 64, the run is 64 frames.
        limit = std::min(limit, processor->SteadyFrames(limit));
        if (limit == 0)
            return 0;
    }
    return limit;
}

// The buffer must hold two floats per frame, left then right.
void SoundGraph::Render(float* out, uint32_t frames)
{
    const auto* left = static_cast<const float*>(m_Channels.Members[0]);
    const auto* right = static_cast<const float*>(m_Channels.Members[1]);
    const auto frame = [&](uint32_t at) {
        Process();
        out[size_t(at) * 2] = left ? *left : 0.0f;
        out[size_t(at) * 2 + 1] = right ? *right : 0.0f;
    };
    if (!m_RunsPossible) {
        for (uint32_t done = 0; done < frames; ++done)
            frame(done);
        return;
    }
    for (uint32_t done = 0; done < frames;) {
        if (const uint32_t run = SteadyFrames(frames - done)) {
            SteadyChannels channels = m_Channels;
            channels.Out = out + size_t(done) * SteadyChannels::Count;
            // No processor writes a channel without a source, so its silence is filled in here.
            for (size_t channel = 0; channel < SteadyChannels::Count; ++channel)
                if (!channels.Members[channel])
                    for (uint32_t frame = 0; frame < run; ++frame)
                        channels.At(frame, channel) = 0.0f;
            for (const std::unique_ptr<NodeProcessor>& processor : Processors)
                processor->ProcessSteady(run, channels);
            // A run does not go through Process, so the frame count is moved on by hand.
            FrameIndex += run;
            done += run;
            continue;
        }
        // With no run possible a single frame is processed and the question is asked again, so
        // each pass moves forward by at least one frame.
        frame(done++);
    }
}

} // namespace Tovin::SoundGraph

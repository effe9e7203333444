/*
 * Builds, tunes and frees the nodes that follow a voice's playback. The splitter is first linked
 * straight to the upstream node, then the filters are inserted into that link one after the other.
 */
#include "Tovin/Audio/SoundNodeChain.h"

#include "Tovin/Asset/SoundConfig.h"

namespace Tovin::Audio {

void SoundNodeChain::Initialize(MiniAudio::NodeBus upstream, const SoundConfig& config)
{
    // Without an upstream node the chain is set up with 0 channels.
    const uint32_t channels = upstream.Node ? upstream.Node->GetOutputChannels(upstream.Bus) : 0;
    MiniAudio::CreateSplitter(Splitter, channels, 2);
    Bus.Initialize(channels);
    Multi.Initialize(channels);
    MiniAudio::AttachBus(upstream, Splitter.GetBus(0));
    MiniAudio::AttachBus(Splitter.GetBus(0), {Bus.GetInputNode(), 0});
    MiniAudio::AttachBus(Splitter.GetBus(1), {Multi.GetInputNode(), 0});
    LowPass.Initialize({Splitter.Get(), 0, upstream.Node, upstream.Bus});
    // Goes between the low-pass and the splitter, so the low-pass has to be in place first.
    HighPass.Initialize({Splitter.Get(), 0, LowPass.GetNode(), 0});
    SetLowPassValue(config.LPFilterValue);
    SetHighPassValue(config.HPFilterValue);
}

void SoundNodeChain::SetLowPassValue(float value)
{
    LowPass.SetCutoff(FilterValueToCutoff(value, MiniAudio::GetEngine().GetSampleRate()));
}

void SoundNodeChain::SetHighPassValue(float value)
{
    HighPass.SetCutoff(FilterValueToCutoff(value, MiniAudio::GetEngine().GetSampleRate()));
}

void SoundNodeChain::Release()
{
    // Dropped first, as the send it points to ends with the bus.
    ReverbSend = nullptr;
    Splitter.Release();
    Bus.Uninitialize();
    Multi.Release();
    LowPass.Release();
    HighPass.Release();
}

} // namespace Tovin::Audio

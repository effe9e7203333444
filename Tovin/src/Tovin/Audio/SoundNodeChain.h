#pragma once

#include "Tovin/Audio/DSP/EffectBus.h"
#include "Tovin/Audio/DSP/MultiSend.h"
#include "Tovin/Audio/DSP/PassFilters.h"
#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"

namespace Tovin {
class SoundConfig;
}

namespace Tovin::Audio {

// The nodes every voice owns after its playback: upstream -> low-pass -> high-pass -> splitter, whose
// output 0 feeds the effect bus and output 1 the multi-send.
struct SoundNodeChain {
    DSP::EffectBus Bus;
    MiniAudio::Resource<Graph::SplitterNode> Splitter;
    MultiSend Multi;
    DSP::EffectBus::Send* ReverbSend = nullptr; // owned by the effect bus
    LowPassFilter LowPass;
    HighPassFilter HighPass;

    // Links made only where the channel counts match; the filters' cutoffs from the config's values.
    void Initialize(MiniAudio::NodeBus upstream, const SoundConfig& config);
    void SetLowPassValue(float value);
    void SetHighPassValue(float value);
    // Frees every node; the reverb send goes with the effect bus.
    void Release();
};

} // namespace Tovin::Audio

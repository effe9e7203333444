#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "Tovin/Audio/DSP/ReverbModel.h"
#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"

namespace Tovin::Audio::DSP {

// The engine's master reverb: a pre-delay ring in front of the reverb model, as one continuous node.
// Parameters 0..6: "Pre-delay" (ms), "Mode", "Room size", "Damping", "Width", "Wet level", "Dry level".
// Any thread may set or read them; the node applies model changes at the start of its next period.
class Reverb {
public:
    using RevModel = ReverbModel;
    using CombFilter = ReverbBlocks::CombFilter;
    using AllpassFilter = ReverbBlocks::AllpassFilter;

    static constexpr uint32_t PreDelayRingFrames = 65536;
    static constexpr uint32_t MaxPreDelayFrames = PreDelayRingFrames - 1;
    static constexpr uint32_t ParameterCount = 7;

    struct PreDelayRing {
        uint32_t WritePosition = 0;
        uint32_t Size = PreDelayRingFrames;
        std::unique_ptr<float[]> Data; // Size x Channels, silent at first
        uint32_t Stride = 0;
        uint32_t Channels = 0;
    };

    // The node owns the ring and the model, so that both outlive every period that can still read them.
    struct process_reverb : Graph::Node {
        std::unique_ptr<PreDelayRing> Ring;
        std::unique_ptr<ReverbModel> Model;
        std::atomic<uint32_t> PreDelayFrames{0};
        // Parameters 1..6 as set, and whether the model has yet to take them.
        std::atomic<float> Pending[6];
        std::atomic<bool> Changed{false};
    };

    Reverb() = default;
    ~Reverb();
    Reverb(const Reverb&) = delete;
    Reverb& operator=(const Reverb&) = delete;

    // Without an engine (sample rate 0) it makes no node and returns false.
    bool Initialize(MiniAudio::NodeBus target, bool start);

    static std::string GetParameterName(uint32_t index);
    // 0 for an index above 6 and without a node.
    float GetParameter(uint32_t index) const;
    void SetParameter(uint32_t index, float value);

    process_reverb* GetNode() const { return m_Node.Get(); }

private:
    MiniAudio::Resource<process_reverb> m_Node;
    uint32_t m_SampleRate = 0;
};

} // namespace Tovin::Audio::DSP

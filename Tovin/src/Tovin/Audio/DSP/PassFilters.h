#pragma once

#include <cstdint>

#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"

namespace Tovin::Audio {

// Where a filter goes: between upstream's output bus and downstream's input bus.
struct FilterSplice {
    Graph::Node* Downstream = nullptr;
    uint32_t DownstreamBus = 0;
    Graph::Node* Upstream = nullptr;
    uint32_t UpstreamBus = 0;
};

// A sound's 0..1 filter value as a cutoff: 20 Hz at 0, the Nyquist frequency at 1, logarithmic between.
float FilterValueToCutoff(float value, uint32_t sampleRate);

// The order every pass filter of a sound is made with: four second-order sections.
constexpr uint32_t PassFilterOrder = 8;

// Holders of a sound's low-pass and high-pass node. Audio thread.
class LowPassFilter {
public:
    bool Initialize(const FilterSplice& splice);
    // Records the target; with a node, retunes every section in place (state kept).
    void SetCutoff(double cutoff);
    void Release() { m_Node.Release(); }

    Graph::LowPassNode* GetNode() const { return m_Node.Get(); }
    uint32_t GetOrder() const { return m_Order; }
    double GetTargetCutoff() const { return m_TargetCutoff; }
    double GetAppliedCutoff() const { return m_AppliedCutoff; }

private:
    MiniAudio::FilterResource<Graph::LowPassNode> m_Node;
    uint32_t m_Order = 0;
    double m_AppliedCutoff = 0.0;
    uint32_t m_SampleRate = 0;
    double m_TargetCutoff = 24000.0;
};

class HighPassFilter {
public:
    bool Initialize(const FilterSplice& splice);
    void SetCutoff(double cutoff);
    void Release() { m_Node.Release(); }

    Graph::HighPassNode* GetNode() const { return m_Node.Get(); }
    uint32_t GetOrder() const { return m_Order; }
    double GetTargetCutoff() const { return m_TargetCutoff; }
    double GetAppliedCutoff() const { return m_AppliedCutoff; }

private:
    MiniAudio::FilterResource<Graph::HighPassNode> m_Node;
    uint32_t m_Order = 0;
    double m_AppliedCutoff = 0.0;
    uint32_t m_SampleRate = 0;
    double m_TargetCutoff = 0.0;
};

} // namespace Tovin::Audio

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

// The holder of a sound's low-pass or high-pass node: it splices the node into a link and retunes it.
// Audio thread.
template <typename NodeType>
class PassFilter {
public:
    explicit PassFilter(double targetCutoff) : m_TargetCutoff(targetCutoff) {}

    bool Initialize(const FilterSplice& splice);
    // Records the target; with a node, retunes every section in place (state kept).
    void SetCutoff(double cutoff);
    void Release() { m_Node.Release(); }

    NodeType* GetNode() const { return m_Node.Get(); }
    uint32_t GetOrder() const { return m_Order; }
    double GetTargetCutoff() const { return m_TargetCutoff; }
    double GetAppliedCutoff() const { return m_AppliedCutoff; }

private:
    MiniAudio::FilterResource<NodeType> m_Node;
    uint32_t m_Order = 0;
    double m_AppliedCutoff = 0.0;
    uint32_t m_SampleRate = 0;
    double m_TargetCutoff;
};

// A new low-pass node starts at 24000 Hz, a new high-pass node at 0 Hz, until the first SetCutoff.
class LowPassFilter : public PassFilter<Graph::LowPassNode> {
public:
    LowPassFilter() : PassFilter(24000.0) {}
};

class HighPassFilter : public PassFilter<Graph::HighPassNode> {
public:
    HighPassFilter() : PassFilter(0.0) {}
};

extern template class PassFilter<Graph::LowPassNode>;
extern template class PassFilter<Graph::HighPassNode>;

} // namespace Tovin::Audio

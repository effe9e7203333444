#pragma once

#include "Tovin/Audio/Graph/ButterworthFilter.h"
#include "Tovin/Audio/Graph/Node.h"

namespace Tovin::Audio::Graph {

// A node with one input and one output bus of the same channel count that runs a Butterworth filter.
// Reinit retunes it from the control thread; the device thread picks the new design up at its next period.
class FilterNode : public Node {
public:
    Result Init(Engine& engine, ButterworthFilter::Kind kind, uint32_t channels, uint32_t sampleRate, double cutoff,
                uint32_t order);
    Result Reinit(double cutoff);

    uint32_t GetOrder() const { return m_Order; }
    uint32_t GetSampleRate() const { return m_SampleRate; }
    double GetCutoff() const { return m_Cutoff; }
    // How often Reinit retuned the node.
    uint32_t GetRetuneCount() const { return m_Retunes; }

private:
    static void Process(Node* node, const float** in, uint32_t* inCount, float** out, uint32_t* outCount);

    ButterworthFilter::Kind m_Kind = ButterworthFilter::Kind::LowPass;
    uint32_t m_Order = 0;
    uint32_t m_SampleRate = 0;
    double m_Cutoff = 0;
    uint32_t m_Retunes = 0;
    void PickUpDesign();

    static constexpr uint32_t CoefficientCount = ButterworthFilter::MaxSections * 5 + 2;
    ButterworthFilter m_Filter; // device thread
    // The latest design as plain numbers under a sequence counter (odd while Reinit writes): the device
    // thread copies it in at the start of a period when the counter is even and unchanged over the copy.
    std::atomic<float> m_Pending[CoefficientCount];
    std::atomic<uint32_t> m_Sequence{0};
    uint32_t m_AppliedSequence = 0; // device thread
};

class LowPassNode : public FilterNode {
public:
    Result Init(Engine& engine, uint32_t channels, uint32_t sampleRate, double cutoff, uint32_t order)
    {
        return FilterNode::Init(engine, ButterworthFilter::Kind::LowPass, channels, sampleRate, cutoff, order);
    }
};

class HighPassNode : public FilterNode {
public:
    Result Init(Engine& engine, uint32_t channels, uint32_t sampleRate, double cutoff, uint32_t order)
    {
        return FilterNode::Init(engine, ButterworthFilter::Kind::HighPass, channels, sampleRate, cutoff, order);
    }
};

} // namespace Tovin::Audio::Graph

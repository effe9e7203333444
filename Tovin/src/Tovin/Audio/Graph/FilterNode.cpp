/*
 * Runs a filter over one bus and lets it be retuned while audio is playing, without a lock. Reinit
 * computes the new design on the caller's thread and writes it as plain floats between two steps
 * of a sequence counter. Process calls PickUpDesign first, which takes the design over when the
 * copy is consistent and otherwise keeps the old one for another period.
 */
#include "Tovin/Audio/Graph/FilterNode.h"

namespace Tovin::Audio::Graph {

Result FilterNode::Init(Engine& engine, ButterworthFilter::Kind kind, uint32_t channels, uint32_t sampleRate,
                        double cutoff, uint32_t order)
{
    if (channels == 0 || channels > ButterworthFilter::MaxChannels)
        return Result::InvalidArgs;
    static const NodeVTable vtable{&FilterNode::Process, 1, 1, 0};
    NodeConfig config{&vtable, NodeState::Started, 1, 1, &channels, &channels};
    Result result = Node::Init(engine, config);
    if (result != Result::Success)
        return result;
    m_Kind = kind;
    // The order is clamped, not refused, so GetOrder may differ from the argument.
    m_Order = order < 1 ? 1 : order > ButterworthFilter::MaxOrder ? ButterworthFilter::MaxOrder : order;
    m_SampleRate = sampleRate;
    m_Cutoff = cutoff;
    m_Filter.Configure(kind, channels, sampleRate, cutoff, m_Order);
    for (auto& value : m_Pending)
        value.store(0.0f, std::memory_order_relaxed);
    return Result::Success;
}

// Expects one caller at a time, since the counter is read and then stored in separate steps. Going
// from 4, it is 5 during the write and 6 afterwards.
Result FilterNode::Reinit(double cutoff)
{
    if (!IsInitialized())
        return Result::InvalidArgs;
    m_Cutoff = cutoff;
    ++m_Retunes;
    const ButterworthFilter::Design design = ButterworthFilter::MakeDesign(m_Kind, m_SampleRate, cutoff, m_Order);
    const uint32_t sequence = m_Sequence.load(std::memory_order_relaxed);
    m_Sequence.store(sequence + 1, std::memory_order_relaxed);
    // Keeps the odd counter ahead of the coefficient writes, so a reader that meets a new value
    // also notices the changed counter.
    std::atomic_thread_fence(std::memory_order_release);
    uint32_t i = 0;
    // The order of values here must match the order in which PickUpDesign reads them.
    for (const ButterworthFilter::Section& section : design.Sections)
        for (float value : {section.B0, section.B1, section.B2, section.A1, section.A2})
            m_Pending[i++].store(value, std::memory_order_relaxed);
    m_Pending[i++].store(float(design.SectionCount), std::memory_order_relaxed);
    m_Pending[i++].store(design.Identity ? 1.0f : 0.0f, std::memory_order_relaxed);
    m_Sequence.store(sequence + 2, std::memory_order_release);
    return Result::Success;
}

void FilterNode::PickUpDesign()
{
    const uint32_t sequence = m_Sequence.load(std::memory_order_acquire);
    if (sequence == m_AppliedSequence || (sequence & 1))
        return;
    float values[CoefficientCount];
    for (uint32_t i = 0; i < CoefficientCount; ++i)
        values[i] = m_Pending[i].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (m_Sequence.load(std::memory_order_relaxed) != sequence)
        return; // rewritten meanwhile: the next period takes it
    ButterworthFilter::Design design;
    uint32_t i = 0;
    for (ButterworthFilter::Section& section : design.Sections) {
        section.B0 = values[i++];
        section.B1 = values[i++];
        section.B2 = values[i++];
        section.A1 = values[i++];
        section.A2 = values[i++];
    }
    design.SectionCount = uint32_t(values[i++]);
    design.Identity = values[i++] != 0.0f;
    m_Filter.SetDesign(design);
    // Set after a complete copy, so an abandoned one is tried again next period.
    m_AppliedSequence = sequence;
}

void FilterNode::Process(Node* node, const float** in, uint32_t* inCount, float** out, uint32_t*)
{
    auto* self = static_cast<FilterNode*>(node);
    self->PickUpDesign();
    // An identity design hands the input on without copying. in[0] is not null here, because
    // Node::Pull silences the output itself when nothing is attached.
    if (self->m_Filter.IsIdentity())
        self->SetOutputView(0, in[0]);
    else
        self->m_Filter.Process(out[0], in[0], inCount[0]);
}

} // namespace Tovin::Audio::Graph

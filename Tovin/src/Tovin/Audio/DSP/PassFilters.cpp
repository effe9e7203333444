#include "Tovin/Audio/DSP/PassFilters.h"

#include <algorithm>
#include <cmath>

#include "Tovin/Core/Log.h"

namespace Tovin::Audio {

float FilterValueToCutoff(float value, uint32_t sampleRate)
{
    const double nyquist = double(sampleRate) * 0.5;
    return float(std::min(nyquist, 20.0 * std::pow(2.0, double(value) * std::log2(nyquist * 0.05))));
}

namespace {
bool CreateNode(MiniAudio::FilterResource<Graph::LowPassNode>& node, uint32_t channels, double cutoff)
{
    return MiniAudio::CreateLowPassNode(node, channels, cutoff, PassFilterOrder, 0);
}
bool CreateNode(MiniAudio::FilterResource<Graph::HighPassNode>& node, uint32_t channels, double cutoff)
{
    return MiniAudio::CreateHighPassNode(node, channels, cutoff, PassFilterOrder, 0);
}
} // namespace

// Created for the upstream's channel count, then linked downstream first and upstream second, so that a
// refused link leaves the old connection in place.
template <typename NodeType>
bool PassFilter<NodeType>::Initialize(const FilterSplice& splice)
{
    m_Node.Release();
    m_SampleRate = MiniAudio::GetEngine().GetSampleRate();
    const uint32_t channels = splice.Upstream ? splice.Upstream->GetOutputChannels(splice.UpstreamBus) : 0;
    if (!CreateNode(m_Node, channels, m_TargetCutoff)) {
        TV_CONSOLE_LOG_ERROR("Node Init failed");
        m_Node.Release();
        return false;
    }
    m_Order = m_Node.Order;
    m_AppliedCutoff = m_Node.Cutoff;
    if (!MiniAudio::AttachBus(m_Node.GetBus(), {splice.Downstream, splice.DownstreamBus}) ||
        !MiniAudio::AttachBus({splice.Upstream, splice.UpstreamBus}, m_Node.GetBus())) {
        TV_CONSOLE_LOG_ERROR("Node attach failed");
        m_Node.Release();
        return false;
    }
    return true;
}

// Every section is retuned (for the high-pass too, not only its first), so the new cutoff applies in full.
template <typename NodeType>
void PassFilter<NodeType>::SetCutoff(double cutoff)
{
    if (cutoff == m_TargetCutoff)
        return;
    m_TargetCutoff = cutoff;
    if (!m_Node)
        return;
    m_AppliedCutoff = cutoff;
    m_Node.Cutoff = cutoff;
    m_Node->Reinit(cutoff);
}

template class PassFilter<Graph::LowPassNode>;
template class PassFilter<Graph::HighPassNode>;

} // namespace Tovin::Audio

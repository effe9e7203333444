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

// The shared splice: create for the upstream's channel count, then downstream first, upstream second, so
// that a refused link leaves the old connection in place.
template <typename Holder, typename Create>
bool Splice(Holder& node, const FilterSplice& splice, double cutoff, Create&& create, uint32_t& order,
            double& applied, uint32_t& sampleRate)
{
    node.Release();
    sampleRate = MiniAudio::GetEngine().GetSampleRate();
    const uint32_t channels = splice.Upstream ? splice.Upstream->GetOutputChannels(splice.UpstreamBus) : 0;
    if (!create(node, channels, cutoff, PassFilterOrder, 0)) {
        TV_CONSOLE_LOG_ERROR("Node Init failed");
        node.Release();
        return false;
    }
    order = node.Order;
    applied = node.Cutoff;
    if (!MiniAudio::AttachBus(node.GetBus(), {splice.Downstream, splice.DownstreamBus}) ||
        !MiniAudio::AttachBus({splice.Upstream, splice.UpstreamBus}, node.GetBus())) {
        TV_CONSOLE_LOG_ERROR("Node attach failed");
        node.Release();
        return false;
    }
    return true;
}

} // namespace

bool LowPassFilter::Initialize(const FilterSplice& splice)
{
    return Splice(m_Node, splice, m_TargetCutoff, &MiniAudio::CreateLowPassNode, m_Order, m_AppliedCutoff, m_SampleRate);
}

void LowPassFilter::SetCutoff(double cutoff)
{
    if (cutoff == m_TargetCutoff)
        return;
    m_TargetCutoff = cutoff;
    if (!m_Node)
        return;
    m_AppliedCutoff = cutoff;
    MiniAudio::SetLowPassCutoff(m_Node, cutoff);
}

bool HighPassFilter::Initialize(const FilterSplice& splice)
{
    return Splice(m_Node, splice, m_TargetCutoff, &MiniAudio::CreateHighPassNode, m_Order, m_AppliedCutoff, m_SampleRate);
}

void HighPassFilter::SetCutoff(double cutoff)
{
    if (cutoff == m_TargetCutoff)
        return;
    m_TargetCutoff = cutoff;
    if (!m_Node)
        return;
    // Every section is retuned, not only the first, so the new cutoff applies in full.
    m_AppliedCutoff = cutoff;
    m_Node.Cutoff = cutoff;
    m_Node->Reinit(cutoff);
}

} // namespace Tovin::Audio

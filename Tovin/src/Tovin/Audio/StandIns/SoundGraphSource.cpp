/*
 * Keeps the state of a sound graph source and its engine node while producing no sound of its own.
 * OnInitialize creates the node, and OnUninitialize or the destructor releases it. StartGraph
 * succeeds only once ReplaceGraph has stored a graph.
 */
#include "Tovin/Audio/SoundGraphSource.h"

#include <fmt/format.h>

#include "Tovin/Core/StandIns/StandInRecorder.h"

namespace Tovin {

using StandIns::StandInRecorder;

// The graph runtime does not exist yet: the source renders silence through its engine node and records
// every call; StartGraph sets the started and playing flags, which tests change to play out the graph.

SoundGraphSource::SoundGraphSource() = default;
SoundGraphSource::~SoundGraphSource()
{
    // Also runs after OnUninitialize, so Release has to accept a node that was already released.
    m_EngineNode.Release();
}

void SoundGraphSource::SuspendProcessing(bool suspend)
{
    // Only the flag changes; ProcessBlock does not consult it.
    m_Suspended.store(suspend);
    StandInRecorder::Record(suspend ? "SoundGraphSource::SuspendProcessing true" : "SoundGraphSource::SuspendProcessing false");
}

bool SoundGraphSource::IsSuspended()
{
    return m_Suspended.load();
}

bool SoundGraphSource::OnInitialize(uint32_t, uint32_t, const BusConfig& busConfig)
{
    StandInRecorder::Record("SoundGraphSource::OnInitialize");
    // The first output bus sets the channel count, with stereo when none is configured; the same
    // count fills the first two node settings.
    const uint32_t channels = busConfig.OutputChannels.empty() ? 2 : busConfig.OutputChannels[0];
    if (!MiniAudio::CreateProcessingNode(m_EngineNode, {channels, channels, 256, false}))
        return false;
    // Without m_Node the engine node stays unattached, and initialization still succeeds.
    if (m_Node)
        MiniAudio::AttachBus(m_Node.GetBus(0), m_EngineNode.GetBus(0));
    return true;
}

void SoundGraphSource::ProcessBlock(const Audio::AudioCallbackBlock&) {}

void SoundGraphSource::OnUninitialize()
{
    StandInRecorder::Record("SoundGraphSource::OnUninitialize");
    m_EngineNode.Release();
}

bool SoundGraphSource::SetParameter(uint32_t parameterID, const GraphValue::Value&)
{
    // Only the ID is recorded: the value is dropped, and every ID is accepted.
    StandInRecorder::Record(fmt::format("SoundGraphSource::SetParameter {}", parameterID));
    return true;
}

void SoundGraphSource::ApplyParameterPreset(const PropertySet& preset)
{
    StandInRecorder::Record(fmt::format("SoundGraphSource::ApplyParameterPreset {}", preset.GetCount()));
}

void SoundGraphSource::UninitializeWaveSources()
{
    StandInRecorder::Record("SoundGraphSource::UninitializeWaveSources");
    m_Waves.clear();
}

bool SoundGraphSource::InitializeWaveSources(const std::vector<AssetHandle>& waves)
{
    StandInRecorder::Record(fmt::format("SoundGraphSource::InitializeWaveSources {}", waves.size()));
    // Replaces the previous list instead of adding to it; an empty list succeeds too.
    m_Waves = waves;
    return true;
}

void SoundGraphSource::ReplaceGraph(const Ref<SoundGraph::SoundGraph>& graph)
{
    StandInRecorder::Record("SoundGraphSource::ReplaceGraph");
    m_Graph = graph;
}

bool SoundGraphSource::StartGraph()
{
    // Recorded before the graph check, so a refused start appears in the record as well.
    StandInRecorder::Record("SoundGraphSource::StartGraph");
    if (!m_Graph)
        return false;
    m_Started.store(true);
    m_Playing.store(true);
    return true;
}

bool SoundGraphSource::AreWaveSourcesAtEnd() const
{
    // Holds even while the playing flag is set, and does not depend on m_Waves.
    return true;
}

void SoundGraphSource::Update(float)
{
    StandInRecorder::Record("SoundGraphSource::Update");
}

} // namespace Tovin

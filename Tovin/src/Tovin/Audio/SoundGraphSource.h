#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Audio/DSP/AudioCallback.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/NodeGraph/PropertySet.h"
#include "Tovin/SoundGraph/SoundGraph.h"

namespace Tovin {

// Plays a live sound graph: its processing node renders the graph each block into the engine node, a
// group node (volume smoothed over 256 frames) whose output bus 0 carries the graph's audio. Audio thread,
// except the processing.
class SoundGraphSource : public Audio::AudioCallback {
public:
    SoundGraphSource();
    ~SoundGraphSource() override;

    void SuspendProcessing(bool suspend) override;
    bool IsSuspended() override;
    bool OnInitialize(uint32_t sampleRate, uint32_t blockFrames, const BusConfig& busConfig) override;
    void ProcessBlock(const Audio::AudioCallbackBlock& block) override;
    void OnUninitialize() override;

    bool SetParameter(uint32_t parameterID, const GraphValue::Value& value);
    void ApplyParameterPreset(const PropertySet& preset);
    void UninitializeWaveSources();
    bool InitializeWaveSources(const std::vector<AssetHandle>& waves);
    void ReplaceGraph(const Ref<SoundGraph::SoundGraph>& graph);
    // True when there is a graph.
    bool StartGraph();
    bool AreWaveSourcesAtEnd() const;
    // Drains what the graph posted and runs its handlers.
    void Update(float seconds);

    const Ref<SoundGraph::SoundGraph>& GetGraph() const { return m_Graph; }
    MiniAudio::Resource<Audio::Graph::EngineNode>& GetEngineNode() { return m_EngineNode; }
    // The graph has stopped playing when started is set and playing is clear.
    bool HasStoppedPlaying() const { return m_Started.load() && !m_Playing.load(); }

    std::atomic<bool> m_Started{false};
    std::atomic<bool> m_Playing{false};

private:
    Ref<SoundGraph::SoundGraph> m_Graph;
    MiniAudio::Resource<Audio::Graph::EngineNode> m_EngineNode;
    std::atomic<bool> m_Suspended{false};
    std::vector<AssetHandle> m_Waves;
};

} // namespace Tovin

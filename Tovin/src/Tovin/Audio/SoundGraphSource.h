#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Audio/DSP/AudioCallback.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/GraphValue/Type.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/NodeGraph/PropertySet.h"
#include "Tovin/SoundGraph/SampleQueue.h"
#include "Tovin/SoundGraph/SoundGraph.h"

namespace Tovin {

// Plays a live sound graph inside the engine's node graph. The processing node renders the graph into the
// engine node, a group node (volume smoothed over 256 frames) whose output bus 0 carries the graph's audio.
// Two threads: the audio thread (the control thread: every public call but the processing) and the device
// thread, which renders blocks. Between them parameters, the graph itself and the requests cross without a
// lock on the device thread, and the graph's events and messages come back through two one-item queues that
// Update drains. The device thread neither locks nor allocates.
class SoundGraphSource : public Audio::AudioCallbackInterleaved<SoundGraphSource> {
public:
    class ParameterSet;

    // The hand-over of one parameter set from the control thread to the device thread: the control thread
    // edits a copy under the writer lock and publishes it once the device thread does not hold the current
    // one; the device thread only exchanges a pointer.
    struct ParameterSetHolder {
        ParameterSetHolder();
        ~ParameterSetHolder();

        // Control thread.
        ParameterSet& AcquireForWriting();
        void ReleaseWriting();
        // Device thread: the published set, held until released.
        ParameterSet* AcquireForProcessing() { return Published.exchange(nullptr, std::memory_order_acquire); }
        void ReleaseProcessing(ParameterSet* held) { Published.store(held, std::memory_order_release); }

        std::unique_ptr<ParameterSet> Current;
        std::atomic<ParameterSet*> Published{nullptr};
        std::mutex WriterLock;
        std::unique_ptr<ParameterSet> EditCopy;
    };

    // What the device thread hands back: an event of the graph or a console message (static text).
    struct GraphCall {
        enum class Kind : uint8_t { Event, Message } CallKind = Kind::Event;
        uint64_t FrameIndex = 0;
        Identifier EndpointID;
        float Value = 0.0f;
        const char* Text = nullptr;
    };

    // A wave asset decoded whole at 48,000 frames per second, two channels.
    struct WaveSourceEntry {
        std::vector<float> Samples;
        uint64_t TotalFrames = 0;
        uint32_t Channels = 0; // of the file
        // The frame after the last one a refill read.
        std::atomic<uint64_t> Cursor{0};
    };

    static constexpr uint32_t WaveRateHz = 48000;
    // The largest piece a block is rendered in: what a wave player's ring holds.
    static constexpr uint32_t MaxPieceFrames = 960;
    static constexpr const char* PresetFailedMessage =
        "!SoundGraphSource::ApplyParameterPreset - failed to set all parameters of a preset.";

    SoundGraphSource();
    ~SoundGraphSource() override;

    void SuspendProcessing(bool suspend) override;
    bool IsSuspended() override;
    bool OnInitialize(uint32_t sampleRate, uint32_t blockFrames, const BusConfig& busConfig) override;
    void OnUninitialize() override;
    // Device thread: one block of interleaved stereo into out[0].
    void ProcessInterleaved(const float** in, float** out, uint32_t frames);

    // Queues one input value for the next block; false for an unknown input or a value of another type.
    bool SetParameter(uint32_t parameterID, const GraphValue::Value& value);
    // Queues a whole preset, applied without ramps at the next block; false without a graph or when a name
    // is no input of the graph.
    bool ApplyParameterPreset(const PropertySet& preset);
    // Prepares the graph here and hands it to the device thread, which takes it at its next block; the
    // graph it replaces is released by the next Update after that.
    void ReplaceGraph(const Ref<SoundGraph::SoundGraph>& graph);
    // False without a graph; otherwise "Play" goes to the graph at the next block.
    bool SendPlayEvent();
    // Runs the queued event and message calls; releases a replaced graph the device thread let go.
    void Update(float seconds);
    // The device thread empties the graph's two queues (to 1024 items each) at its next block.
    void ResetGraphQueues() { m_ResetGraphQueues.store(true); }

    // Wave sources, control thread, while no block of this source renders (before the node starts).
    bool InitializeWaveSources(const std::vector<AssetHandle>& waves);
    bool InitializeWaveSource(AssetHandle handle);
    void UninitializeWaveSources();
    bool AreAllWaveSourcesAtEnd() const;
    // The refill of every wave player; userData is the source's WaveSources.
    static bool RefillWaveSourceBuffer(Audio::WaveSource* source, void* userData, uint32_t frames);

    // Given to the graph's DispatchOutgoing; device thread.
    static void HandleEvent(void* context, uint64_t frameIndex, Identifier endpoint, const GraphValue::ValueView& value);
    static void HandleConsole(void* context, uint64_t frameIndex, const char* text);

    const Ref<SoundGraph::SoundGraph>& GetGraph() const { return m_Graph; }
    MiniAudio::Resource<Audio::Graph::EngineNode>& GetEngineNode() { return m_EngineNode; }
    // The graph has played out: "OnFinished" arrived and the device thread has stopped playing it.
    bool HasStoppedPlaying() const { return m_Finished && !m_Playing.load(); }
    bool IsPlaying() const { return m_Playing.load(); }
    bool IsFinished() const { return m_Finished; }
    uint64_t GetFramesPlayed() const { return m_FramesPlayed.load(); }
    const std::unordered_map<AssetHandle, WaveSourceEntry>& GetWaveSources() const { return m_WaveSources; }
    // Filled in place by a host that decodes itself; the same rules as InitializeWaveSources.
    std::unordered_map<AssetHandle, WaveSourceEntry>& GetWaveSources() { return m_WaveSources; }
    const std::unordered_map<uint32_t, uint32_t>& GetParameterIDs() const { return m_ParameterIDs; }
    // Device thread, tests: the graph it renders.
    SoundGraph::SoundGraph* GetProcessingGraph() const { return m_ProcessingGraph; }

private:
    void TakeRequests();
    bool ApplyPresetNow();
    void ApplyChangedParameters();
    void RenderPiece(float* out, uint32_t frames);
    void DrainCalls();

    std::atomic<bool> m_Suspended{false};
    std::atomic<bool> m_SuspendRequested{false};
    uint32_t m_SampleRate = 0;
    uint32_t m_MaxBlockSize = MaxPieceFrames;
    std::atomic<bool> m_Playing{false};
    std::atomic<uint64_t> m_FramesPlayed{0};
    bool m_Finished = false;
    MiniAudio::Resource<Audio::Graph::EngineNode> m_EngineNode;
    Ref<SoundGraph::SoundGraph> m_Graph;
    std::unordered_map<uint32_t, uint32_t> m_ParameterIDs;
    // The types of the graph's input values, for refusing a value of another type.
    std::unordered_map<uint32_t, GraphValue::Type> m_ParameterTypes;
    ParameterSetHolder m_PendingParameters;
    ParameterSet* m_HeldParameters = nullptr;
    std::atomic<bool> m_PresetPending{false};
    std::atomic<bool> m_PlayPending{false};
    bool m_PresetApplied = false;
    std::unordered_map<AssetHandle, WaveSourceEntry> m_WaveSources;

public:
    // Run on the audio thread by Update: log the message; note "OnFinished".
    std::function<void(uint64_t frameIndex, std::string_view text)> OnGraphMessage;
    std::function<void(uint64_t frameIndex, Identifier endpoint, const GraphValue::ValueView& value)> OnGraphEvent;

private:
    SoundGraph::SampleQueue<GraphCall> m_EventCalls;
    SoundGraph::SampleQueue<GraphCall> m_MessageCalls;

    // The graph hand-over: ReplaceGraph puts the prepared graph into the slot, the device thread takes it at
    // its next block start; until then the graph it renders stays alive among the retired ones.
    std::atomic<SoundGraph::SoundGraph*> m_IncomingGraph;
    SoundGraph::SoundGraph* m_ProcessingGraph = nullptr;
    std::vector<Ref<SoundGraph::SoundGraph>> m_RetiredGraphs;
    std::atomic<bool> m_ResetGraphQueues{false};
};

} // namespace Tovin

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Tovin/Audio/Graph/EngineNode.h"
#include "Tovin/Audio/Graph/FilterNode.h"
#include "Tovin/Audio/Graph/GraphLog.h"
#include "Tovin/Audio/Graph/SplitterNode.h"
#include "Tovin/Audio/Graph/VfsCallbacks.h"
#include "Tovin/Audio/MiniAudio/MiniAudioResource.h"

// The seam between the engine's audio classes and the audio graph layer: the one graph engine, the
// creation of nodes behind resource holders, connections, and the layer's log routed to the engine's.
namespace Tovin::MiniAudio {

// Holder of the one graph engine (empty until Init). The audio engine embeds one.
class Engine {
public:
    Engine() = default;
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Mixing channel count and the file system sounds are opened through; the device follows
    // TV_AUDIO_DEVICE unless a kind is given (tests use the manual null device).
    bool Init(uint32_t channels, Audio::Graph::VfsCallbacks* vfs,
              Audio::Graph::DeviceKind device = Audio::Graph::DeviceKind::FromEnvironment);
    void Uninit();

    Audio::Graph::Engine* Get() const { return m_Engine.get(); }
    explicit operator bool() const { return m_Engine != nullptr; }
    // Null node without an engine.
    NodeBus GetEndpoint() const;
    // 0 without an engine.
    uint32_t GetSampleRate() const;

private:
    std::unique_ptr<Audio::Graph::Engine> m_Engine;
};

// Replaceable hooks, written once by the audio engine's initialisation before anything else here runs.
// GetEngine's first value returns a function-local static holder that never gets an engine unless someone
// calls Init on it; Print's writes the text and a newline to standard output.
using EngineHook = Engine& (*)();
using PrintHook = void (*)(const char* text);
extern EngineHook GetEngine;
extern PrintHook Print;
Engine& DefaultEngine();
void DefaultPrint(const char* text);

// Passed to every init and uninit call of the layer; all null (malloc and free) until the audio engine sets it.
Audio::Graph::AllocationCallbacks& GetAllocationCallbacks();
// The process-wide log record: its callback is LogCallback once an engine was initialised.
Audio::Graph::GraphLog& GetLog();

// "[miniaudio]: Trace: {LEVEL}: {message}" to the print hook, without line feeds or braces.
void LogCallback(void* userData, uint32_t level, const char* message);

// Channel counts of a node's input and output buses (bus count = list length).
struct NodeBusConfig {
    std::vector<uint32_t> InputChannels;
    std::vector<uint32_t> OutputChannels;
};
// The caller fills in VTable and keeps busConfig alive until Node::Init.
Audio::Graph::NodeConfig MakeNodeConfig(const NodeBusConfig& busConfig, bool started);

struct EngineNodeDescription {
    uint32_t InputChannels = 0;
    uint32_t OutputChannels = 0;
    uint32_t VolumeSmoothTimeInFrames = 0;
    bool PitchDisabled = false;
};

// Each releases what the holder owns first and leaves it empty on failure (without an engine too).
bool CreateSplitter(Resource<Audio::Graph::SplitterNode>& holder, uint32_t channels, uint32_t outputBusCount);
// Order clamped to 1..8 and recorded with the cutoff; sample rate 0: the engine's.
bool CreateLowPassNode(FilterResource<Audio::Graph::LowPassNode>& holder, uint32_t channels, double cutoff,
                       uint32_t order, uint32_t sampleRate);
bool CreateHighPassNode(FilterResource<Audio::Graph::HighPassNode>& holder, uint32_t channels, double cutoff,
                        uint32_t order, uint32_t sampleRate);
bool CreateProcessingNode(Resource<Audio::Graph::EngineNode>& holder, const EngineNodeDescription& description);

// Connects only when the output bus has channels, the input bus has as many and the nodes differ.
bool AttachBus(NodeBus output, NodeBus input);

// Above 0 only; nothing without a node.
void SetEngineNodePitch(Resource<Audio::Graph::EngineNode>& holder, float pitch);
float GetEngineNodePitch(const Resource<Audio::Graph::EngineNode>& holder);

// Records the cutoff and retunes the whole filter in place, keeping its state.
void SetLowPassCutoff(FilterResource<Audio::Graph::LowPassNode>& holder, double cutoff);

} // namespace Tovin::MiniAudio

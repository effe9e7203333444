#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/SoundGraph/NodeProcessor.h"
#include "Tovin/SoundGraph/SampleQueue.h"

namespace Tovin::Audio {
struct WaveSource;
}

namespace Tovin::SoundGraph {

class WavePlayer;
class Prototype;

// A graph input of type float32 moving to its target over a number of frames.
struct ParameterRamp {
    float Current = 0.0f;
    float Target = 0.0f;
    float Increment = 0.0f;
    int32_t StepsLeft = 0;
    StreamWriter* Writer = nullptr;
};

// An event the graph posts for its host; the view points at constant storage.
struct GraphEvent {
    uint64_t FrameIndex = 0;
    Identifier EndpointID;
    GraphValue::ValueView Value;
};

// A console message the graph posts for its host; the text is static.
struct GraphMessage {
    uint64_t FrameIndex = 0;
    const char* Text = nullptr;
};

// A live sound graph: processors run from a flat list once per sample frame on the processing thread, inputs
// read their producers' storage in place through views, events are direct calls. The graph is built (every
// list, map, connection and queue slot made) before it is processed and never grows after; it talks back to
// its host only through the two queues, which DispatchOutgoing drains.
class SoundGraph : public NodeProcessor, public RefCounted {
public:
    // The graph's input event that starts playback, and its output event that reaches the host.
    static constexpr Identifier PlayEventID{0x1BE08B39u};
    static constexpr Identifier OnFinishedEventID{0x40BBC51Au};
    static constexpr uint32_t QueueCapacity = 1024;
    // Frames over which an interpolated input reaches its target (10 ms at 48,000 frames per second).
    static constexpr int32_t RampFrames = 480;

    using RefillCallback = bool (*)(Audio::WaveSource* source, void* userData, uint32_t frames);
    using EventFunction = void (*)(void* context, uint64_t frameIndex, Identifier endpoint,
                                   const GraphValue::ValueView& value);
    using MessageFunction = void (*)(void* context, uint64_t frameIndex, const char* text);

    SoundGraph(std::string_view name, UUID id);
    ~SoundGraph() override;

    // A graph of its own, not yet initialised, or null, with one error line naming the first cause: no
    // prototype or no nodes (silently), a node type no processor implements, an endpoint a processor or the
    // graph lacks, a connection of an unknown kind or naming a missing node, or a result that is not valid.
    // Any thread: it reads the prototype and touches only the new graph.
    static Ref<SoundGraph> CreateFromPrototype(const Ref<Prototype>& prototype);

    // "OnFinished" forwarded to the host; dropped when the queue is full.
    void PostFinished(float value);
    // The first processor of that ID, or null.
    NodeProcessor* FindProcessor(UUID id) const;

    // The destination reads what the source views, in place.
    static void ConnectStream(const GraphValue::ValueView& source, GraphValue::ValueView& destination);
    // False when either processor is missing.
    bool ConnectEvents(UUID source, Identifier sourceEvent, UUID destination, Identifier destinationEvent);
    // The graph input event drives the processor's event; a later route of the same input replaces it.
    void AddRoute(InputEvent& graphInput, InputEvent& destination);
    // The processor's output event also fires the other output event.
    void AddRoute(OutputEvent& source, OutputEvent& destination);
    // False when the processor is missing.
    bool ConnectToGraphOutputEvent(UUID processor, Identifier processorEvent, Identifier graphEvent);
    // A float channel the output node reads; the caller appends the ID to OutputChannels. False, nothing
    // added, beyond the two channels (left, right) the graph has room for.
    bool AddOutputChannel(Identifier id);
    void AddLocalVariable(Identifier id, const GraphValue::Value& value);
    // A graph input value fed by a writer holding the value; a float32 input also gets its ramp, which starts
    // from that value.
    StreamWriter& AddInputValue(Identifier id, const GraphValue::Value& value);
    // Every wave player of the graph refills its source through the function.
    void SetRefillWavePlayerBufferCallback(RefillCallback callback, void* userData, uint32_t frames);
    // The player posts its console messages to this graph's queue.
    void AttachWavePlayer(WavePlayer& player);

    void Init() override;
    // Advances the ramps, runs every processor in list order and counts the frame.
    void Process() override;
    // That many frames of interleaved stereo, as as many Process calls each followed by a read of the output
    // channels (0.0 for a channel the graph lacks). Runs in which every processor can go without an event
    // and no ramp moves are rendered a run at a time; the rest frame by frame.
    void Render(float* out, uint32_t frames);
    bool IsValid() const;
    // The same, naming the first thing that fails ("no processors", "'Play' is not routed", ...).
    bool IsValid(std::string& failure) const;

    // Sets a graph input value; false, nothing written, for an endpoint that is no graph input or a value of
    // another type than the input's. Processing thread, between frames.
    bool SendInputValue(Identifier endpoint, const GraphValue::Value& value, bool interpolate);
    // The same from a view, copying only the bytes (no allocation).
    bool SendInputValue(Identifier endpoint, const GraphValue::ValueView& value, bool interpolate);
    // Drains the events, then the messages, oldest first. Processing thread.
    void DispatchOutgoing(void* context, EventFunction onEvent, MessageFunction onMessage);

    // Destroyed in reverse order: the queues, the writers, the ramps and the output node go before the
    // processors, which go in list order, and the graph's own event last.
    OutputEvent OnFinished{*this};
    struct ProcessorList : std::vector<std::unique_ptr<NodeProcessor>> {
        ~ProcessorList();
    } Processors;
    std::vector<WavePlayer*> WavePlayers;
    std::vector<std::unique_ptr<StreamWriter>> InputWriters;
    NodeProcessor OutputNode;
    std::unordered_map<Identifier, ParameterRamp> ParameterRamps;
    std::vector<std::unique_ptr<StreamWriter>> VariableWriters;
    std::vector<Identifier> OutputChannels; // left, then right
    std::vector<float> OutputValues;        // never beyond the two slots reserved: the channel views point in
    bool Initialized = false;
    uint64_t FrameIndex = 0;
    SampleQueue<GraphEvent> OutgoingEvents;
    SampleQueue<GraphMessage> OutgoingMessages;

private:
    // At Init: what each output channel reads, and whether every channel reads a processor's member (or
    // nothing), which runs need.
    void BindChannels();
    uint32_t SteadyFrames(uint32_t limit) const override;

    SteadyChannels m_Channels;
    bool m_RunsPossible = false;
};

static_assert(SoundGraph::PlayEventID == Identifier("Play"));
static_assert(SoundGraph::OnFinishedEventID == Identifier("OnFinished"));

} // namespace Tovin::SoundGraph

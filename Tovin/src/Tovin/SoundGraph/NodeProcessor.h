#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/NodeGraph/StreamTables.h"

namespace Tovin::SoundGraph {

class StreamWriter;

// Where a run of frames goes (NodeProcessor::ProcessSteady): the graph's interleaved output and, per output
// channel, the processor member that channel reads (null when it reads none).
struct SteadyChannels {
    static constexpr size_t Count = 2;
    std::array<const void*, Count> Members{};
    float* Out = nullptr; // Count samples a frame

    // The output sample of channel `channel` in frame `frame`.
    float& At(uint32_t frame, size_t channel) const { return Out[size_t(frame) * Count + channel]; }
};

// The base of every sound-graph processor, of the graph itself, of its output node and of the stream
// writers. A processor's endpoints are its members ("in_Frequency", "out_Sine", the events), entered in the
// maps below under the Identifier of the member name without its prefix. The graph's build connects them;
// after that the processing thread alone uses them: Process reads its inputs through the pointers Init bound
// and never looks anything up.
class NodeProcessor {
public:
    // The common part of an input endpoint.
    struct Input {
        NodeProcessor& Owner;
    };

    // An event the processor reacts to. A handler only raises a pending flag (or forwards the event), so it
    // may run at any time during a frame; an empty handler throws std::bad_function_call.
    struct InputEvent : Input {
        std::function<void(float)> Handler;

        void operator()(float value) const { Handler(value); }
    };

    // An event the processor fires: every destination is called in the order it was connected.
    struct OutputEvent {
        NodeProcessor& Owner;
        std::vector<std::shared_ptr<InputEvent>> Destinations;

        explicit OutputEvent(NodeProcessor& owner) : Owner(owner) {}
        void Fire(float value) const;
    };

    NodeProcessor(std::string_view name, UUID id) : DebugName(name), ID(id) {}
    NodeProcessor(const NodeProcessor&) = default;
    NodeProcessor& operator=(const NodeProcessor&) = delete;
    virtual ~NodeProcessor();

    virtual void Init() {}
    // One sample frame, on the processing thread.
    virtual void Process() {}
    // Whether it ever produces frames in runs (below); a graph with one processor that does not goes frame by
    // frame throughout.
    virtual bool HasRuns() const { return false; }
    // How many of the next frames (at most limit) it can produce in one run: frames in which it neither takes
    // nor fires an event and reads no input that may change. 0, the default, runs it frame by frame.
    virtual uint32_t SteadyFrames(uint32_t /*limit*/) const { return 0; }
    // As many Process calls as frames, inside what SteadyFrames allowed, writing each frame's value of the
    // members the channels read.
    virtual void ProcessSteady(uint32_t /*frames*/, const SteadyChannels& /*channels*/) {}

    // The first registration of a name wins.
    bool RegisterInputEvent(Identifier id, std::function<void(float)> handler);
    // The member address is not kept: Init binds the member from the entry.
    bool RegisterInputStream(const void* member, std::string_view memberName);
    // A view of the member itself, which must not move for the processor's life.
    template <typename T>
    bool RegisterOutputStream(T& member, std::string_view memberName);
    bool RegisterOutputEvent(OutputEvent& event, std::string_view memberName);
    // *member = the data of the entry's view; std::out_of_range when the name was never registered.
    template <typename T>
    bool BindInputStream(const T*& member, std::string_view memberName)
    {
        return Streams.BindInputStream(reinterpret_cast<const void**>(&member), memberName);
    }

    // The map entries; std::out_of_range for a key the processor does not have.
    InputEvent& GetInputEvent(Identifier id) { return InEvents.at(id); }
    GraphValue::ValueView& GetInputStream(Identifier id) { return Streams.InStreams.at(id); }
    OutputEvent& GetOutputEvent(Identifier id) { return *OutEvents.at(id); }
    GraphValue::ValueView& GetOutputStream(Identifier id) { return Streams.OutStreams.at(id); }

    std::string DebugName;
    UUID ID;
    std::unordered_map<Identifier, InputEvent> InEvents;
    std::unordered_map<Identifier, OutputEvent*> OutEvents; // members of the processor
    NodeGraph::StreamTables Streams;                        // in-streams empty until connected or defaulted
    // The writers of this processor's default input values; shared, so a copy of the processor keeps them.
    std::vector<std::shared_ptr<StreamWriter>> DefaultValueWriters;
};

extern template bool NodeProcessor::RegisterOutputStream<int32_t>(int32_t&, std::string_view);
extern template bool NodeProcessor::RegisterOutputStream<float>(float&, std::string_view);
extern template bool NodeProcessor::RegisterOutputStream<int64_t>(int64_t&, std::string_view);

// The pending flags of a processor's input events, one per event in the order of its member list. Raising
// a flag twice before one Process counts once.
template <size_t N>
class PendingEvents {
public:
    void Raise(size_t event) { m_Raised[event] = true; }
    // True once per raise: clears the flag it finds set.
    bool Take(size_t event)
    {
        const bool raised = m_Raised[event];
        m_Raised[event] = false;
        return raised;
    }
    bool Any() const
    {
        for (bool raised : m_Raised)
            if (raised)
                return true;
        return false;
    }

private:
    std::array<bool, N> m_Raised{};
};

// Owns a value that views are pointed at: a graph input, a local variable or a processor's default input.
// Writing assigns in place, so every view copied from the writer's value sees the new value at once.
class StreamWriter : public NodeProcessor {
public:
    // Points `destination` (null for a local variable, which feeds no view of its own) at the value.
    StreamWriter(GraphValue::ValueView* destination, Identifier destinationID, GraphValue::Value value);
    StreamWriter(const StreamWriter&) = delete;

    // Copies the bytes of a value of the writer's own type into its storage, which does not move; false, and
    // nothing written, for a value of another type.
    bool Write(const GraphValue::Value& value);
    bool Write(const GraphValue::ValueView& value);

    Identifier DestinationID;
    GraphValue::Value Value;
    GraphValue::ValueView* Destination = nullptr;
};

} // namespace Tovin::SoundGraph

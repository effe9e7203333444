#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/NodeGraph/StreamTables.h"

struct mjModel_;
struct mjData_;

namespace Tovin::MotionGraph {

class StreamWriter;

// The base of every motion-graph processor. A processor declares its pins in its constructor by member
// name ("in_Speed", "out_Value"), the factory binds the in-streams to what drives them, and Init points the
// input members at the bound data; from then on Process reads through those pointers and copies nothing.
// Main thread only.
class NodeProcessor {
public:
    using EventHandler = std::function<void(Identifier)>;

    // An event a processor reacts to. Its handlers run in list order; an empty handler raises
    // std::bad_function_call.
    struct InputEvent {
        std::vector<EventHandler> Handlers;

        InputEvent() = default;
        // Holds that handler, or nothing when it is empty.
        explicit InputEvent(EventHandler handler);
        virtual ~InputEvent() = default;
        InputEvent(const InputEvent&) = default;
        InputEvent& operator=(const InputEvent&) = default;

        virtual void operator()(Identifier id);
    };

    // An event a processor fires; each destination is invoked in the order it was added.
    struct OutputEvent {
        std::vector<std::shared_ptr<InputEvent>> Destinations;

        void operator()(Identifier id) const;
    };

    explicit NodeProcessor(UUID id) : ID(id) {}
    NodeProcessor(const NodeProcessor&) = default;
    virtual ~NodeProcessor() = default;

    virtual void Init(const mjModel_* model, const mjData_* data);
    // Returns the part of the timestep not consumed (0 except in state machines).
    virtual float Process(float timestep);
    virtual float GetMotionDuration();
    virtual float GetMotionTime();
    virtual void SetTime(float time);

    // The member argument is not used; the name keys the stream.
    bool RegisterInputStream(const void*, std::string_view memberName) { return Streams.RegisterInputStream(memberName); }
    bool RegisterOutputStream(GraphValue::Value& value, std::string_view memberName)
    {
        return Streams.RegisterOutputStream(value.GetView(), memberName);
    }
    bool RegisterOutputStream(const GraphValue::ValueView& view, std::string_view memberName)
    {
        return Streams.RegisterOutputStream(view, memberName);
    }
    bool RegisterOutputStream(int32_t& member, std::string_view memberName);
    bool RegisterOutputStream(float& member, std::string_view memberName);
    bool RegisterOutputStream(int64_t& member, std::string_view memberName);
    bool RegisterOutputStream(bool& member, std::string_view memberName);
    // std::out_of_range when the name was never registered.
    template <typename T>
    bool BindInputStream(const T*& member, std::string_view memberName)
    {
        return Streams.BindInputStream(reinterpret_cast<const void**>(&member), memberName);
    }

    // A second event under the same id is dropped; the first handler stays.
    bool RegisterInputEvent(Identifier id, EventHandler handler);
    bool RegisterOutputEvent(OutputEvent& event, std::string_view memberName);

    // The stream of that key, or null.
    GraphValue::ValueView* FindInStream(Identifier id);
    GraphValue::ValueView* FindOutStream(Identifier id);

    UUID ID;
    std::unordered_map<Identifier, InputEvent> InEvents;
    std::unordered_map<Identifier, OutputEvent*> OutEvents; // the processor's own members
    NodeGraph::StreamTables Streams;
    std::vector<std::shared_ptr<StreamWriter>> DefaultWriters;
};

// Owns a value that in-streams view: a graph input, a local variable or a node's default input value.
class StreamWriter : public NodeProcessor {
public:
    StreamWriter(Identifier name, const GraphValue::Value& value) : NodeProcessor(UUID()), Name(name), Value(value) {}
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    Identifier Name;
    GraphValue::Value Value;
};

} // namespace Tovin::MotionGraph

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

namespace Tovin::NodeGraph {

// The part of a node processor both graph runtimes share (motion and animation): its events, its streams and
// the helpers that register them by member name ("in_Speed", "out_Value"). Each runtime's processor adds its
// virtual operations. Main thread only.
class ProcessorBase {
public:
    using EventHandler = std::function<void(Identifier)>;

    // An event a processor reacts to. Its handlers run in list order; an empty handler raises
    // std::bad_function_call. Copying it copies the list, so a copy does not see handlers added later.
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

    explicit ProcessorBase(UUID id) : ID(id) {}
    ProcessorBase(const ProcessorBase&) = default;
    virtual ~ProcessorBase() = default;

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
    StreamTables Streams;
    // The prototype's default input values the in-streams view. Sized once when the node is made and never
    // grown after, so the views stay valid.
    std::vector<GraphValue::Value> DefaultValues;
};

// The value of from copied into to's data in place when both are of the same kind: bool, int32, int64,
// float32 and float64 by value, strings by text, "vec<3,float,0>" objects by x, y and z. Others are left alone.
void CopyInputValue(const GraphValue::ValueView& from, GraphValue::ValueView& to);

// Graph inputs (the InStreams of a graph) of from copied into the inputs of to with the same id, by CopyInputValue.
template <typename Graph>
void CopyGraphInputs(Graph& from, Graph& to)
{
    for (const auto& [key, view] : from.Streams.InStreams) {
        if (GraphValue::ValueView* input = to.FindInStream(key.ID))
            CopyInputValue(view, *input);
    }
}

} // namespace Tovin::NodeGraph

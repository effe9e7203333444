/*
 * Holds the endpoint registration shared by the processors, the firing of events, and the writer
 * that owns a value for others to view. Registration fills the maps that connecting and binding
 * later read; from then on values pass through memory, with no further calls between processors
 * except events.
 */
#include "Tovin/SoundGraph/NodeProcessor.h"

#include <cstring>
#include <type_traits>

namespace Tovin::SoundGraph {

void NodeProcessor::OutputEvent::Fire(float value) const
{
    // Each handler runs before Fire returns, on the calling thread.
    for (const std::shared_ptr<InputEvent>& destination : Destinations)
        (*destination)(value);
}

NodeProcessor::~NodeProcessor() = default;

bool NodeProcessor::RegisterInputEvent(Identifier id, std::function<void(float)> handler)
{
    // Returns true even if the name was taken; the new handler is then dropped.
    InEvents.try_emplace(id, InputEvent{{*this}, std::move(handler)});
    return true;
}

bool NodeProcessor::RegisterInputStream(const void*, std::string_view memberName)
{
    return Streams.RegisterInputStream(memberName);
}

template <typename T>
bool NodeProcessor::RegisterOutputStream(T& member, std::string_view memberName)
{
    using GraphValue::Kind;
    // Whatever is neither float nor int64_t becomes Int32, which holds for the three
    // instantiations below.
    constexpr Kind kind = std::is_same_v<T, float> ? Kind::Float32 : std::is_same_v<T, int64_t> ? Kind::Int64 : Kind::Int32;
    return Streams.RegisterOutputStream(NodeGraph::ScalarView(kind, &member), memberName);
}

// The template body is visible only here, so another output type needs a line here, its extern
// twin in the header and a Kind above.
template bool NodeProcessor::RegisterOutputStream<int32_t>(int32_t&, std::string_view);
template bool NodeProcessor::RegisterOutputStream<float>(float&, std::string_view);
template bool NodeProcessor::RegisterOutputStream<int64_t>(int64_t&, std::string_view);

bool NodeProcessor::RegisterOutputEvent(OutputEvent& event, std::string_view memberName)
{
    OutEvents.try_emplace(NodeGraph::MakeEndpointKey(memberName).ID, &event);
    return true;
}

StreamWriter::StreamWriter(GraphValue::ValueView* destination, Identifier destinationID, GraphValue::Value value)
    : NodeProcessor("Stream Writer", UUID()), DestinationID(destinationID), Value(std::move(value)),
      Destination(destination)
{
    // The view is taken from the member, not from the parameter, which is gone after construction.
    if (Destination)
        *Destination = Value.GetView();
}

bool StreamWriter::Write(const GraphValue::Value& value)
{
    return Write(value.GetView());
}

bool StreamWriter::Write(const GraphValue::ValueView& value)
{
    // No conversion takes place: an int32 value given to a float writer returns false.
    if (!(value.GetType() == Value.GetType()))
        return false;
    if (Value.IsString()) {
        // The text goes into the writer's own dictionary; the handle's slot stays where it is.
        Value.GetView().Set(value.GetString());
        return true;
    }
    // Strings inside a larger value are handles, which a raw byte copy would carry over without
    // their text.
    if (Value.GetType().ContainsStrings())
        return false;
    const uint64_t size = Value.GetType().GetValueDataSize();
    if (size > 0)
        std::memcpy(Value.GetRawData(), value.GetRawData(), size);
    return true;
}

} // namespace Tovin::SoundGraph

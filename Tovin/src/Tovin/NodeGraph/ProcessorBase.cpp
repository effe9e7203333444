/*
 * Registers a processor's streams and events by key, finds streams again, passes fired events on
 * and copies input values. Output events are held by address, and scalar outputs are registered as
 * views made from the member's address, so the members have to outlive their entries.
 */
#include "Tovin/NodeGraph/ProcessorBase.h"

namespace Tovin::NodeGraph {

using GraphValue::Kind;

ProcessorBase::InputEvent::InputEvent(EventHandler handler)
{
    // An empty handler is left out so that firing the event does nothing instead of raising
    // std::bad_function_call.
    if (handler)
        Handlers.push_back(std::move(handler));
}

void ProcessorBase::InputEvent::operator()(Identifier id)
{
    // A handler may add handlers to this event (routes refer to their target); those run too.
    for (size_t i = 0; i < Handlers.size(); i++)
        Handlers[i](id);
}

void ProcessorBase::OutputEvent::operator()(Identifier id) const
{
    // Iterates directly, unlike the indexed loop above, so Destinations must not grow while the
    // event fires.
    for (const std::shared_ptr<InputEvent>& destination : Destinations)
        (*destination)(id);
}

bool ProcessorBase::RegisterOutputStream(int32_t& member, std::string_view memberName)
{
    return Streams.RegisterOutputStream(ScalarView(Kind::Int32, &member), memberName);
}

bool ProcessorBase::RegisterOutputStream(float& member, std::string_view memberName)
{
    return Streams.RegisterOutputStream(ScalarView(Kind::Float32, &member), memberName);
}

bool ProcessorBase::RegisterOutputStream(int64_t& member, std::string_view memberName)
{
    return Streams.RegisterOutputStream(ScalarView(Kind::Int64, &member), memberName);
}

bool ProcessorBase::RegisterOutputStream(bool& member, std::string_view memberName)
{
    return Streams.RegisterOutputStream(ScalarView(Kind::Bool, &member), memberName);
}

bool ProcessorBase::RegisterInputEvent(Identifier id, EventHandler handler)
{
    // The result is true even when the id was taken and the handler dropped, so it does not reveal
    // a duplicate.
    InEvents.try_emplace(id, std::move(handler));
    return true;
}

bool ProcessorBase::RegisterOutputEvent(OutputEvent& event, std::string_view memberName)
{
    OutEvents.try_emplace(MakeEndpointKey(memberName).ID, &event);
    return true;
}

GraphValue::ValueView* ProcessorBase::FindInStream(Identifier id)
{
    auto it = Streams.InStreams.find(id);
    // The pointer stays valid when other streams are added, as an unordered_map keeps its elements
    // in place on a rehash.
    return it == Streams.InStreams.end() ? nullptr : &it->second;
}

void CopyInputValue(const GraphValue::ValueView& from, GraphValue::ValueView& to)
{
    constexpr std::string_view Vec3ClassName = "vec<3,float,0>";
    // No conversion takes place: an int32 never reaches a float32 input, and a view without data
    // is skipped.
    if (from.GetKind() != to.GetKind() || !from.GetRawData() || !to.GetRawData())
        return;
    switch (from.GetKind()) {
    case Kind::Bool: to.Set(from.GetBool()); break;
    case Kind::Int32: to.Set(from.GetInt32()); break;
    case Kind::Int64: to.Set(from.GetInt64()); break;
    case Kind::Float32: to.Set(from.GetFloat32()); break;
    case Kind::Float64: to.Set(from.GetFloat64()); break;
    case Kind::String:
        // Without a dictionary on both sides the target keeps its old text.
        if (from.GetDictionary() && to.GetDictionary())
            to.Set(from.GetString());
        break;
    case Kind::Object:
        // The size tests keep the indices 0 to 2 in range; the components are then written one by
        // one through the target's view.
        if (from.IsObjectWithClassName(Vec3ClassName) && to.IsObjectWithClassName(Vec3ClassName) && from.Size() >= 3 &&
            to.Size() >= 3) {
            for (uint32_t i = 0; i < 3; i++)
                to[i].Set(from[i].GetFloat32());
        }
        break;
    default: break;
    }
}

GraphValue::ValueView* ProcessorBase::FindOutStream(Identifier id)
{
    auto it = Streams.OutStreams.find(id);
    return it == Streams.OutStreams.end() ? nullptr : &it->second;
}

} // namespace Tovin::NodeGraph

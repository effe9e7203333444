#include "Tovin/MotionGraph/NodeProcessor.h"

namespace Tovin::MotionGraph {

using GraphValue::Kind;
using NodeGraph::ScalarView;

NodeProcessor::InputEvent::InputEvent(EventHandler handler)
{
    if (handler)
        Handlers.push_back(std::move(handler));
}

void NodeProcessor::InputEvent::operator()(Identifier id)
{
    // A handler may add handlers to this event (routes refer to their target); those run too.
    for (size_t i = 0; i < Handlers.size(); i++)
        Handlers[i](id);
}

void NodeProcessor::OutputEvent::operator()(Identifier id) const
{
    for (const std::shared_ptr<InputEvent>& destination : Destinations)
        (*destination)(id);
}

void NodeProcessor::Init(const mjModel_*, const mjData_*) {}
float NodeProcessor::Process(float) { return 0.0f; }
float NodeProcessor::GetMotionDuration() { return 0.0f; }
float NodeProcessor::GetMotionTime() { return 0.0f; }
void NodeProcessor::SetTime(float) {}

bool NodeProcessor::RegisterOutputStream(int32_t& member, std::string_view memberName)
{
    return Streams.RegisterOutputStream(ScalarView(Kind::Int32, &member), memberName);
}

bool NodeProcessor::RegisterOutputStream(float& member, std::string_view memberName)
{
    return Streams.RegisterOutputStream(ScalarView(Kind::Float32, &member), memberName);
}

bool NodeProcessor::RegisterOutputStream(int64_t& member, std::string_view memberName)
{
    return Streams.RegisterOutputStream(ScalarView(Kind::Int64, &member), memberName);
}

bool NodeProcessor::RegisterOutputStream(bool& member, std::string_view memberName)
{
    return Streams.RegisterOutputStream(ScalarView(Kind::Bool, &member), memberName);
}

bool NodeProcessor::RegisterInputEvent(Identifier id, EventHandler handler)
{
    InEvents.try_emplace(id, std::move(handler));
    return true;
}

bool NodeProcessor::RegisterOutputEvent(OutputEvent& event, std::string_view memberName)
{
    OutEvents.try_emplace(NodeGraph::MakeEndpointKey(memberName).ID, &event);
    return true;
}

GraphValue::ValueView* NodeProcessor::FindInStream(Identifier id)
{
    auto it = Streams.InStreams.find(id);
    return it == Streams.InStreams.end() ? nullptr : &it->second;
}

GraphValue::ValueView* NodeProcessor::FindOutStream(Identifier id)
{
    auto it = Streams.OutStreams.find(id);
    return it == Streams.OutStreams.end() ? nullptr : &it->second;
}

} // namespace Tovin::MotionGraph

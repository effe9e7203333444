/*
 * Builds a graph of processors and runs it one frame per Process: parameter ramps advance first,
 * then the processors run in list order. The Add and Connect calls wire it up, IsValid tells
 * whether every endpoint has data and every event a handler, and Init prepares the nodes before
 * the first frame. Streams are joined by views and most routes by references, so the storage they
 * point at must neither move nor die while the graph runs. Events and messages leave through two
 * fixed queues that DispatchOutgoing empties.
 */
#include "Tovin/SoundGraph/SoundGraph.h"

#include <cstring>
#include <string>

#include <fmt/format.h>

#include "Tovin/SoundGraph/Nodes/WavePlayer.h"

namespace Tovin::SoundGraph {

using GraphValue::ValueView;

namespace {
    // Static because a queued event holds a view of it, which is read only when the event is
    // dispatched.
    const float s_FinishedValue = 1.0f;
}

// Destroys the processors from first to last explicitly, rather than leaving the order to the
// container.
SoundGraph::ProcessorList::~ProcessorList()
{
    for (std::unique_ptr<NodeProcessor>& processor : *this)
        processor.reset();
}

SoundGraph::SoundGraph(std::string_view name, UUID id)
    : NodeProcessor(name, id), OutputNode(static_cast<const NodeProcessor&>(*this))
{
    // Reserves the channel slots before any view points at them; AddOutputChannel refuses a
    // channel once this room is used.
    OutputValues.reserve(2);
    OutgoingEvents.Reset(QueueCapacity);
    OutgoingMessages.Reset(QueueCapacity);
    // Registered without a handler, so IsValid fails until AddRoute gives "Play" a destination.
    RegisterInputEvent(PlayEventID, {});
    // Makes OnFinished post to the outgoing queue whenever something inside the graph fires it.
    auto finished = std::make_shared<InputEvent>(InputEvent{{*this}, [this](float value) { PostFinished(value); }});
    OnFinished.Destinations.push_back(std::move(finished));
    OutEvents.try_emplace(OnFinishedEventID, &OnFinished);
}

SoundGraph::~SoundGraph() = default;

void SoundGraph::PostFinished(float)
{
    const ValueView value = NodeGraph::ScalarView(GraphValue::Kind::Float32, const_cast<float*>(&s_FinishedValue));
    // FrameIndex still names the frame in progress, as Process raises it last. Push does not wait:
    // with the queue full the event is dropped.
    OutgoingEvents.Push(GraphEvent{FrameIndex, OnFinishedEventID, value});
}

NodeProcessor* SoundGraph::FindProcessor(UUID id) const
{
    for (const std::unique_ptr<NodeProcessor>& processor : Processors)
        if (processor->ID == id)
            return processor.get();
    return nullptr;
}

// Copies the view and not the value, so the destination reads the source's storage from then on
// and follows its changes.
void SoundGraph::ConnectStream(const ValueView& source, ValueView& destination)
{
    destination = source;
}

bool SoundGraph::ConnectEvents(UUID source, Identifier sourceEvent, UUID destination, Identifier destinationEvent)
{
    NodeProcessor* from = FindProcessor(source);
    NodeProcessor* to = FindProcessor(destination);
    if (!from || !to)
        return false;
    // Stores a copy of the input event, so a handler given to the destination later does not reach
    // this connection. Connecting the same pair twice delivers the event twice.
    from->GetOutputEvent(sourceEvent).Destinations.push_back(std::make_shared<InputEvent>(to->GetInputEvent(destinationEvent)));
    return true;
}

void SoundGraph::AddRoute(InputEvent& graphInput, InputEvent& destination)
{
    // Replaces the handler: a graph input drives one destination and the last route wins. The
    // destination is held by reference and must outlive the graph input.
    graphInput.Handler = [&destination](float value) { destination(value); };
}

void SoundGraph::AddRoute(OutputEvent& source, OutputEvent& destination)
{
    source.Destinations.push_back(
        std::make_shared<InputEvent>(InputEvent{{*this}, [&destination](float value) { destination.Fire(value); }}));
}

bool SoundGraph::ConnectToGraphOutputEvent(UUID processor, Identifier processorEvent, Identifier graphEvent)
{
    NodeProcessor* node = FindProcessor(processor);
    if (!node)
        return false;
    OutputEvent& graphOutput = GetOutputEvent(graphEvent);
    AddRoute(node->GetOutputEvent(processorEvent), graphOutput);
    return true;
}

bool SoundGraph::AddOutputChannel(Identifier id)
{
    // A third slot would move the storage the channel views point at.
    if (OutputValues.size() == OutputValues.capacity())
        return false;
    OutputValues.push_back(0.0f);
    auto [entry, added] =
        Streams.OutStreams.try_emplace(id, NodeGraph::ScalarView(GraphValue::Kind::Float32, &OutputValues.back()));
    // The output node first reads the channel's own zero, so it has data before a node is
    // connected.
    OutputNode.Streams.InStreams.insert_or_assign(id, entry->second);
    return true;
}

void SoundGraph::AddLocalVariable(Identifier id, const GraphValue::Value& value)
{
    VariableWriters.push_back(std::make_unique<StreamWriter>(nullptr, id, value));
}

StreamWriter& SoundGraph::AddInputValue(Identifier id, const GraphValue::Value& value)
{
    auto [entry, added] = Streams.InStreams.try_emplace(id, NodeGraph::EmptyView());
    StreamWriter& writer = *InputWriters.emplace_back(std::make_unique<StreamWriter>(&entry->second, id, value));
    if (value.IsFloat32()) {
        const float start = value.GetFloat32();
        // The ramp starts settled, with no steps left, so Process skips it until a value is sent.
        // Its writer pointer stays good when InputWriters grows, because each writer has its own
        // allocation.
        ParameterRamps.try_emplace(id, ParameterRamp{start, start, 0.0f, 0, &writer});
    }
    return writer;
}

// Reaches only the players already in the graph, and has to come before Init, where a player with
// a wave calls its refill callback. userData is kept as a bare pointer and must stay valid as long
// as the players may refill.
void SoundGraph::SetRefillWavePlayerBufferCallback(RefillCallback callback, void* userData, uint32_t frames)
{
    for (const std::unique_ptr<NodeProcessor>& processor : Processors)
        if (auto* player = dynamic_cast<WavePlayer*>(processor.get())) {
            player->Source.RefillCallback = [callback, userData, frames](Audio::WaveSource* source) {
                return callback(source, userData, frames);
            };
            AttachWavePlayer(*player);
        }
}

void SoundGraph::AttachWavePlayer(WavePlayer& player)
{
    player.Messages = &OutgoingMessages;
    player.FrameIndex = &FrameIndex;
}

void SoundGraph::Init()
{
    // Emptied first so that a repeated Init does not list a player twice.
    WavePlayers.clear();
    for (const std::unique_ptr<NodeProcessor>& processor : Processors)
        if (auto* player = dynamic_cast<WavePlayer*>(processor.get())) {
            AttachWavePlayer(*player);
            WavePlayers.push_back(player);
        }
    // A separate pass, so every player has its message queue and frame counter before any node
    // initializes.
    for (const std::unique_ptr<NodeProcessor>& processor : Processors)
        processor->Init();
    BindChannels();
    Initialized = true;
}

void SoundGraph::Process()
{
    for (auto& [id, ramp] : ParameterRamps) {
        if (ramp.StepsLeft <= 0)
            continue;
        ramp.Current += ramp.Increment;
        // The last step lands on the target itself, dropping the rounding error of the repeated
        // additions. From 0 to 1 in four steps the values are 0.25, 0.5, 0.75 and exactly 1.
        if (--ramp.StepsLeft == 0)
            ramp.Current = ramp.Target;
        // Writes into the storage the input's views already point at, so nothing has to be bound
        // again.
        std::memcpy(ramp.Writer->Value.GetRawData(), &ramp.Current, sizeof(float));
    }
    // List order matters: a node sees this frame's output of those before it and the previous
    // frame's output of those after it.
    for (const std::unique_ptr<NodeProcessor>& processor : Processors)
        processor->Process();
    ++FrameIndex;
}

bool SoundGraph::IsValid() const
{
    std::string failure;
    return IsValid(failure);
}

// Pass an empty string: it is never cleared here, and the result is simply whether it is still
// empty. The checks run from the graph's own endpoints to its nodes, and only the first failure
// found is described.
bool SoundGraph::IsValid(std::string& failure) const
{
    using Map = NodeGraph::StreamTables::Map;
    // The first endpoint of the map with no data, or null.
    auto unfed = [](const Map& map) -> const NodeGraph::EndpointKey* {
        for (const auto& [key, view] : map)
            if (!view.GetRawData())
                return &key;
        return nullptr;
    };
    auto unhandled = [](const std::unordered_map<Identifier, InputEvent>& events) -> const Identifier* {
        for (const auto& [id, event] : events)
            if (!event.Handler)
                return &id;
        return nullptr;
    };
    auto empty = [](const std::vector<std::unique_ptr<StreamWriter>>& writers) -> const StreamWriter* {
        // An identifier whose hash is 0 counts as unset, even if the writer holds a value.
        for (const std::unique_ptr<StreamWriter>& writer : writers)
            if (writer->DestinationID.GetHash() == 0 || !writer->Value.GetRawData())
                return writer.get();
        return nullptr;
    };
    if (Processors.empty())
        failure = "no processors";
    else if (const NodeGraph::EndpointKey* key = unfed(Streams.InStreams))
        failure = fmt::format("graph input {} has no value", key->ID.GetHash());
    else if (const NodeGraph::EndpointKey* key = unfed(Streams.OutStreams))
        failure = fmt::format("graph output {} has no value", key->ID.GetHash());
    else if (const Identifier* id = unhandled(InEvents))
        failure = *id == PlayEventID ? std::string("'Play' is not routed") : fmt::format("graph input event {} is not routed", id->GetHash());
    else if (const StreamWriter* writer = empty(InputWriters))
        failure = fmt::format("graph input {} has no value", writer->DestinationID.GetHash());
    else if (const StreamWriter* writer = empty(VariableWriters))
        failure = fmt::format("local variable {} has no value", writer->DestinationID.GetHash());
    else if (const NodeGraph::EndpointKey* key = unfed(OutputNode.Streams.InStreams))
        failure = fmt::format("graph output {} is not connected", key->ID.GetHash());
    else {
        for (const std::unique_ptr<NodeProcessor>& processor : Processors) {
            const uint64_t node = processor->ID;
            if (const NodeGraph::EndpointKey* key = unfed(processor->Streams.InStreams))
                failure = fmt::format("node {} input {} has neither a default nor a connection", node, key->ID.GetHash());
            else if (const NodeGraph::EndpointKey* key = unfed(processor->Streams.OutStreams))
                failure = fmt::format("node {} output {} has no value", node, key->ID.GetHash());
            else if (const Identifier* id = unhandled(processor->InEvents))
                failure = fmt::format("node {} event {} has no handler", node, id->GetHash());
            if (!failure.empty())
                break;
        }
    }
    return failure.empty();
}

bool SoundGraph::SendInputValue(Identifier endpoint, const GraphValue::Value& value, bool interpolate)
{
    return SendInputValue(endpoint, value.GetView(), interpolate);
}

bool SoundGraph::SendInputValue(Identifier endpoint, const ValueView& value, bool interpolate)
{
    StreamWriter* writer = nullptr;
    for (const std::unique_ptr<StreamWriter>& input : InputWriters)
        if (input->DestinationID == endpoint) {
            writer = input.get();
            break;
        }
    // Types must match exactly; an integer sent to a float input is refused, not converted.
    if (!writer || !(value.GetType() == writer->Value.GetType()))
        return false;
    // Other types have no ramp and change at once, whatever interpolate says.
    if (!value.IsFloat32())
        return writer->Write(value);
    // The lookup finds an entry because AddInputValue makes a ramp for each Float32 input and the
    // type has just been checked.
    ParameterRamp& ramp = ParameterRamps.at(endpoint);
    const float target = value.GetFloat32();
    ramp.Target = target;
    if (interpolate) {
        // Starts from the current value, not the old target, so a new target in mid-ramp causes no
        // jump: a rise to 1 that has reached 0.4 turns back from 0.4. The input itself first
        // changes in the next Process.
        ramp.Increment = (target - ramp.Current) / float(RampFrames);
        ramp.StepsLeft = RampFrames;
        return true;
    }
    // Ends a ramp still under way, which would otherwise overwrite the new value in the next
    // frame.
    ramp.Current = target;
    ramp.Increment = 0.0f;
    ramp.StepsLeft = 0;
    return writer->Write(value);
}

// Hands over all waiting events before the messages, so the two are not merged by frame. It is the
// consumer side of both queues, which allow a single consumer thread.
void SoundGraph::DispatchOutgoing(void* context, EventFunction onEvent, MessageFunction onMessage)
{
    while (std::optional<GraphEvent> event = OutgoingEvents.Pop())
        onEvent(context, event->FrameIndex, event->EndpointID, event->Value);
    while (std::optional<GraphMessage> message = OutgoingMessages.Pop())
        onMessage(context, message->FrameIndex, message->Text);
}

} // namespace Tovin::SoundGraph

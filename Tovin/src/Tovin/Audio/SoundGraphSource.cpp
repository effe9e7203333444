/*
 * Connects a sound graph to the audio engine across two threads. The control side leaves requests
 * in atomics (new graph, queue reset, suspend, preset, play) and parameter values in a shared set;
 * ProcessInterleaved picks them up at the start of a block on the device thread and renders.
 * Events and messages travel back through two queues, which Update empties on the control side.
 * Rendering stays silent until a graph has been taken and a preset has been applied to it
 * completely. A replaced graph is kept alive until the device thread has taken its successor.
 */
#include "Tovin/Audio/SoundGraphSource.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "Tovin/Audio/SoundGraphParameters.h"
#include "Tovin/Core/Log.h"
#include "Tovin/SoundGraph/Nodes/WavePlayer.h"

namespace Tovin {

using GraphValue::Value;
using GraphValue::ValueView;

namespace {
constexpr uint32_t GraphQueueCapacity = 1024;
// "Play"'s value and the event values handed to OnGraphEvent live here, never allocated per call.
const float s_PlayValue = 2.0f;
// The slot holds this while no new graph waits (a replacement may also hand over none).
SoundGraph::SoundGraph* const NoNewGraph = reinterpret_cast<SoundGraph::SoundGraph*>(uintptr_t(1));

const char* KindName(GraphValue::Kind kind)
{
    switch (kind) {
    case GraphValue::Kind::Bool: return "bool";
    case GraphValue::Kind::Int32: return "int32";
    case GraphValue::Kind::Int64: return "int64";
    case GraphValue::Kind::Float32: return "float32";
    case GraphValue::Kind::Float64: return "float64";
    case GraphValue::Kind::String: return "string";
    case GraphValue::Kind::Vector: return "vector";
    case GraphValue::Kind::Object: return "object";
    case GraphValue::Kind::Void: return "void";
    // Both array kinds share one name.
    default: return "array";
    }
}

// A value as JSON text, for messages.
std::string ToJson(const ValueView& value)
{
    switch (value.GetKind()) {
    case GraphValue::Kind::Bool: return value.GetBool() ? "true" : "false";
    case GraphValue::Kind::Int32: return fmt::format("{}", value.GetInt32());
    case GraphValue::Kind::Int64: return fmt::format("{}", value.GetInt64());
    case GraphValue::Kind::Float32: return fmt::format("{}", value.GetFloat32());
    case GraphValue::Kind::Float64: return fmt::format("{}", value.GetFloat64());
    case GraphValue::Kind::String: return fmt::format("\"{}\"", value.GetString());
    case GraphValue::Kind::Vector:
    case GraphValue::Kind::PrimitiveArray:
    case GraphValue::Kind::ComplexArray: {
        std::string text = "[";
        // The separator goes before each element but the first, and nested values recurse: an
        // array of the int32 values 1, 2 and 3 gives [1, 2, 3].
        for (uint32_t i = 0; i < value.Size(); ++i)
            text += (i ? ", " : "") + ToJson(value[i]);
        return text + "]";
    }
    case GraphValue::Kind::Object: {
        std::string text = "{";
        for (uint32_t i = 0; i < value.GetType().GetNumMembers(); ++i) {
            const ValueView::MemberView member = value.GetObjectMemberAt(i);
            text += fmt::format("{}\"{}\": {}", i ? ", " : "", member.Name, ToJson(member.Value));
        }
        return text + "}";
    }
    default: return "null";
    }
}
} // namespace

SoundGraphSource::SoundGraphSource() : m_IncomingGraph(NoNewGraph)
{
    // The first character of the text picks the log level: '!' is an error, '*' a warning,
    // anything else or an empty text a trace. The mark stays in the logged message.
    OnGraphMessage = [](uint64_t frameIndex, std::string_view text) {
        const char first = text.empty() ? '\0' : text.front();
        if (first == '!')
            TV_CORE_ERROR("[Sound Graph] Frame index: {0}\n    Message: {1}", frameIndex, text);
        else if (first == '*')
            TV_CORE_WARN("[Sound Graph] Frame index: {0}\n    Message: {1}", frameIndex, text);
        else
            TV_CORE_TRACE("[Sound Graph] Frame index: {0}\n    Message: {1}", frameIndex, text);
    };
    // Called from DrainCalls, so m_Finished is written on the thread that runs Update and not on
    // the device thread.
    OnGraphEvent = [this](uint64_t, Identifier endpoint, const ValueView&) {
        if (endpoint == SoundGraph::SoundGraph::OnFinishedEventID)
            m_Finished = true;
    };
}

SoundGraphSource::~SoundGraphSource()
{
    m_Node.Release();
    m_EngineNode.Release();
}

void SoundGraphSource::SuspendProcessing(bool suspend)
{
    // Only a request: the device thread carries it out in TakeRequests at its next block.
    // Resuming, in contrast, acts at once and also clears the playing state, the frame count, the
    // finished flag and the calls not yet delivered.
    if (suspend) {
        m_SuspendRequested.store(true);
        return;
    }
    m_Playing.store(false);
    m_FramesPlayed.store(0);
    m_Finished = false;
    // Emptied from the consumer's side, so a block posting meanwhile is no race.
    while (m_EventCalls.Pop()) {
    }
    while (m_MessageCalls.Pop()) {
    }
    // The waiting request is withdrawn first. With the flag lowered first, a block could take the
    // request in between and suspend again.
    m_SuspendRequested.store(false);
    m_Suspended.store(false);
}

bool SoundGraphSource::IsSuspended()
{
    // Tells whether the device thread has carried the request out, so it can still be false right
    // after SuspendProcessing(true).
    return m_Suspended.load();
}

bool SoundGraphSource::OnInitialize(uint32_t sampleRate, uint32_t blockFrames, const BusConfig& busConfig)
{
    m_SampleRate = sampleRate;
    // A block size of 0 counts as unknown and takes the upper limit; a larger one is cut to it, as
    // rendering never exceeds that many frames at a time.
    m_MaxBlockSize = blockFrames == 0 ? MaxPieceFrames : std::min(blockFrames, MaxPieceFrames);
    const uint32_t inputs = busConfig.InputChannels.empty() ? 0 : busConfig.InputChannels[0];
    const uint32_t outputs = busConfig.OutputChannels.empty() ? 0 : busConfig.OutputChannels[0];
    if (!MiniAudio::CreateProcessingNode(m_EngineNode, {inputs, outputs, 256, false}))
        return false;
    if (m_Node)
        MiniAudio::AttachBus(m_Node.GetBus(0), m_EngineNode.GetBus(0));
    const MiniAudio::NodeBus endpoint = MiniAudio::GetEngine().GetEndpoint();
    Audio::Graph::Node* node = m_EngineNode.Get();
    // The node is attached directly to the endpoint, so the channel counts have to agree. A
    // configuration without output channels fails here as well.
    if (!endpoint.Node || node == endpoint.Node || node->GetOutputChannels(0) == 0 ||
        node->GetOutputChannels(0) != endpoint.Node->GetInputChannels(0))
        return false;
    return MiniAudio::AttachBus(m_EngineNode.GetBus(0), endpoint);
}

void SoundGraphSource::OnUninitialize()
{
    // Rendering is asked to stop before the wave sources it reads from are removed.
    SuspendProcessing(true);
    UninitializeWaveSources();
    m_EngineNode.Release();
}

bool SoundGraphSource::SetParameter(uint32_t parameterID, const Value& value)
{
    const auto id = m_ParameterIDs.find(parameterID);
    if (id == m_ParameterIDs.end()) {
        TV_CONSOLE_LOG_WARN("SetParameter(parameterID {0}, value {1}) - Parameter with ID {0} doesn't exist in current context.",
                            parameterID, ToJson(value));
        return false;
    }
    const auto type = m_ParameterTypes.find(parameterID);
    // Input events have an ID but no recorded type, so they pass this check.
    if (type != m_ParameterTypes.end() && !(type->second == value.GetType())) {
        TV_CONSOLE_LOG_WARN("SetParameter(parameterID {0}, value {1}) - Parameter with ID {0} takes a {2} value.",
                            parameterID, ToJson(value), KindName(type->second.GetKind()));
        return false;
    }
    ParameterSet& set = m_PendingParameters.AcquireForWriting();
    // Also false when the graph has the parameter but the current set has no record for it, as
    // before the first preset.
    const bool stored = set.SetValue(id->second, value);
    m_PendingParameters.ReleaseWriting();
    return stored;
}

bool SoundGraphSource::ApplyParameterPreset(const PropertySet& preset)
{
    if (!m_Graph)
        return false;
    std::vector<uint32_t> ids;
    for (const std::string& name : preset.GetNames()) {
        std::string key = name;
        // Identifiers are made from names without spaces: "Low Pass" is looked up as "LowPass".
        std::erase(key, ' ');
        const uint32_t id = Identifier(key).GetHash();
        if (!m_ParameterIDs.contains(id)) {
            TV_CORE_WARN_TAG("SoundGraphSource", "ApplyParameterPreset - SoundGraphSource doesn't have parameter '{}'", name);
            // One unknown name rejects the whole preset before the shared set is touched, so the
            // previous values remain.
            return false;
        }
        ids.push_back(id);
    }
    ParameterSet& set = m_PendingParameters.AcquireForWriting();
    set.FillFromPreset(preset, ids);
    m_PendingParameters.ReleaseWriting();
    // Raised after the set is published, so a block that sees the flag finds the preset's values.
    m_PresetPending.store(true);
    return true;
}

void SoundGraphSource::ReplaceGraph(const Ref<SoundGraph::SoundGraph>& graph)
{
    if (graph == m_Graph)
        return;
    if (graph) {
        // The graph gets its callback and Init while the device thread cannot see it yet; it
        // becomes visible only with the store at the end.
        graph->SetRefillWavePlayerBufferCallback(&RefillWaveSourceBuffer, &m_WaveSources, m_MaxBlockSize);
        graph->Init();
    }
    m_ParameterIDs.clear();
    m_ParameterTypes.clear();
    if (graph) {
        m_ParameterIDs.reserve(graph->InEvents.size() + graph->InputWriters.size());
        // Events and input values share one table of IDs, but only the input values get a type,
        // taken from the writer's current value.
        for (const auto& [id, event] : graph->InEvents)
            m_ParameterIDs.emplace(id.GetHash(), id.GetHash());
        for (const std::unique_ptr<SoundGraph::StreamWriter>& writer : graph->InputWriters) {
            const uint32_t id = writer->DestinationID.GetHash();
            m_ParameterIDs.emplace(id, id);
            m_ParameterTypes.try_emplace(id, writer->Value.GetType());
        }
    }
    // The device thread may still render the old graph: it stays alive until the new one is taken.
    if (m_Graph)
        m_RetiredGraphs.push_back(m_Graph);
    m_Graph = graph;
    // Only a raw pointer crosses over; m_Graph and m_RetiredGraphs hold the references. A null
    // pointer is a real replacement that leads to silence, unlike NoNewGraph, which means that
    // nothing is waiting.
    m_IncomingGraph.store(graph ? graph.Raw() : nullptr, std::memory_order_release);
}

bool SoundGraphSource::SendPlayEvent()
{
    if (!m_Graph)
        return false;
    // Taken by the next block that is able to render; until then the request stays raised.
    m_PlayPending.store(true);
    return true;
}

void SoundGraphSource::Update(float)
{
    // The slot reads NoNewGraph once a block has taken the latest graph, and that block no longer
    // uses an older one. The references are dropped here, which keeps this release off the device
    // thread.
    if (!m_RetiredGraphs.empty() && m_IncomingGraph.load(std::memory_order_acquire) == NoNewGraph)
        m_RetiredGraphs.clear();
    const bool wasFinished = m_Finished;
    DrainCalls();
    // Suspends only when the finished event arrived during this call, so a source that already
    // ended is not suspended anew at each Update.
    if (!wasFinished && m_Finished)
        SuspendProcessing(true);
}

void SoundGraphSource::DrainCalls()
{
    while (std::optional<GraphCall> call = m_EventCalls.Pop()) {
        float value = call->Value;
        // The view points at the local copy, so a handler must not keep it beyond the call.
        const ValueView view = NodeGraph::ScalarView(GraphValue::Kind::Float32, &value);
        OnGraphEvent(call->FrameIndex, call->EndpointID, view);
    }
    // All events are delivered before any message. The order between the two kinds is lost, and
    // the frame index is what relates them.
    while (std::optional<GraphCall> call = m_MessageCalls.Pop())
        OnGraphMessage(call->FrameIndex, call->Text ? call->Text : "");
}

void SoundGraphSource::HandleEvent(void* context, uint64_t frameIndex, Identifier endpoint, const ValueView& value)
{
    auto& source = *static_cast<SoundGraphSource*>(context);
    // The queue carries a single float: a value without data or of another type arrives as 0.
    const float number = value.GetRawData() && value.IsFloat32() ? value.GetFloat32() : 0.0f;
    source.m_EventCalls.Push(GraphCall{GraphCall::Kind::Event, frameIndex, endpoint, number, nullptr});
}

void SoundGraphSource::HandleConsole(void* context, uint64_t frameIndex, const char* text)
{
    auto& source = *static_cast<SoundGraphSource*>(context);
    // The pointer is queued, not the characters, so the text has to stay valid until Update has
    // delivered it.
    source.m_MessageCalls.Push(GraphCall{GraphCall::Kind::Message, frameIndex, {}, 0.0f, text});
}

void SoundGraphSource::TakeRequests()
{
    // Taking the graph and putting NoNewGraph back is one step, so a graph stored at the same
    // moment is not lost. It comes before the queue reset, which then applies to the new graph.
    SoundGraph::SoundGraph* incoming = m_IncomingGraph.exchange(NoNewGraph, std::memory_order_acq_rel);
    if (incoming != NoNewGraph)
        m_ProcessingGraph = incoming;
    if (m_ResetGraphQueues.exchange(false) && m_ProcessingGraph) {
        // Same capacity as they were made with: nothing is allocated.
        m_ProcessingGraph->OutgoingEvents.Reset(GraphQueueCapacity);
        m_ProcessingGraph->OutgoingMessages.Reset(GraphQueueCapacity);
    }
    // The request is used up here, and m_Suspended keeps the result until processing is resumed.
    if (m_SuspendRequested.exchange(false)) {
        m_Suspended.store(true);
        m_Playing.store(false);
    }
}

bool SoundGraphSource::ApplyPresetNow()
{
    SoundGraph::SoundGraph& graph = *m_ProcessingGraph;
    ParameterSet* set = m_PendingParameters.AcquireForProcessing();
    if (!set)
        return false;
    size_t applied = 0;
    for (const ParameterSet::Record& record : *set) {
        SoundGraph::StreamWriter* writer = nullptr;
        for (const std::unique_ptr<SoundGraph::StreamWriter>& input : graph.InputWriters)
            if (input->DestinationID.GetHash() == record.ID) {
                writer = input.get();
                break;
            }
        if (!writer)
            continue;
        if (record.Value.IsFloat32()) {
            const auto ramp = graph.ParameterRamps.find(writer->DestinationID);
            if (ramp != graph.ParameterRamps.end()) {
                const float value = record.Value.GetFloat32();
                // Ends a ramp that is still moving toward an older target, so that the preset
                // value holds at once.
                ramp->second.Current = ramp->second.Target = value;
                ramp->second.Increment = 0.0f;
                ramp->second.StepsLeft = 0;
            }
        }
        writer->Write(record.Value.GetView());
        ++applied;
    }
    // Every record needs a writer: with 5 records and 4 found, the four are written but the preset
    // counts as failed. An empty set counts as complete, so a graph without preset values can
    // play.
    const bool complete = applied == set->Size();
    m_PendingParameters.ReleaseProcessing(set);
    return complete;
}

void SoundGraphSource::ApplyChangedParameters()
{
    ParameterSet* set = m_PendingParameters.AcquireForProcessing();
    m_HeldParameters = set;
    if (!set)
        return;
    // Exchanging Consumed sends each published change once, and also tells SetValue that it may
    // drop the old change marks. After a preset ChangedEnd is null and nothing is sent.
    if (set->Consumed.exchange(1) == 0 && set->ChangedEnd())
        for (const ParameterSet::Record* record = set->begin(); record != set->ChangedEnd(); ++record)
            m_ProcessingGraph->SendInputValue(Identifier(record->ID), record->Value.GetView(), true);
    m_PendingParameters.ReleaseProcessing(set);
    m_HeldParameters = nullptr;
}

void SoundGraphSource::ProcessInterleaved(const float**, float** out, uint32_t frames)
{
    // Seen before the graph is taken: a request made after a replacement then finds the new graph.
    const bool presetAsked = m_PresetPending.load(std::memory_order_acquire);
    const bool playAsked = m_PlayPending.load(std::memory_order_acquire);
    TakeRequests();
    SoundGraph::SoundGraph* graph = m_ProcessingGraph;
    float* output = out[0];
    const auto silence = [&] { std::fill(output, output + size_t(frames) * 2, 0.0f); };
    // Checked after TakeRequests, so graphs and suspend requests are accepted during silence too.
    // Pending preset and play requests stay raised for a later block.
    if (!graph || !graph->Initialized || IsSuspended()) {
        silence();
        return;
    }
    // The flag is cleared whether or not the preset fits, so a failed one is reported once and not
    // tried again until another is applied.
    if (presetAsked && m_PresetPending.exchange(false)) {
        if (ApplyPresetNow())
            m_PresetApplied = true;
        else
            HandleConsole(this, m_FramesPlayed.load(), PresetFailedMessage);
    }
    if (!m_PresetApplied) {
        silence();
        return;
    }
    // Goes before the play event, so that the graph starts with the latest values.
    ApplyChangedParameters();
    if (playAsked && m_PlayPending.exchange(false)) {
        const auto play = graph->InEvents.find(SoundGraph::SoundGraph::PlayEventID);
        if (play != graph->InEvents.end() && play->second.Handler)
            play->second.Handler(s_PlayValue);
        // Counted from the block that takes the play event: with blocks of 480 frames, the count
        // is 480 after the first and 960 after the second.
        m_FramesPlayed.store(0);
        m_Playing.store(true);
    }
    // In pieces a wave player's ring holds, each after a refill.
    for (uint32_t done = 0; done < frames;) {
        // If the limit were 1024, a block of 2500 frames would be rendered as 1024, 1024 and 452.
        // The output is stereo, so each frame moves the pointer by two floats.
        const uint32_t piece = std::min(frames - done, MaxPieceFrames);
        RenderPiece(output + size_t(done) * 2, piece);
        done += piece;
    }
    // Runs once after all pieces and only fills the two queues; the handlers themselves run later,
    // in Update.
    graph->DispatchOutgoing(this, &HandleEvent, &HandleConsole);
    m_FramesPlayed.fetch_add(frames);
}

void SoundGraphSource::RenderPiece(float* out, uint32_t frames)
{
    SoundGraph::SoundGraph& graph = *m_ProcessingGraph;
    // The players read from their buffers during Render, so these are topped up first. A player
    // without a callback is left as it is.
    for (SoundGraph::WavePlayer* player : graph.WavePlayers)
        if (player->Source.RefillCallback)
            player->Source.RefillCallback(&player->Source);
    graph.Render(out, frames);
}

} // namespace Tovin

/*
 * Builds small sound graphs for tests, either live through the graph's own connection calls or as
 * prototypes, and plays them one frame per Process call. A wiring is used in order: add
 * processors, give their inputs defaults or streams, route the events, Start, then Run or Render.
 * The probe joins the graph as one more processor and stamps what it receives with the graph's
 * frame counter, so recorded frames can be set against the level VoiceEnvelope predicts.
 * VoicePrototype describes the same voice as WiredVoice with its default times, and PlayLeft turns
 * a prototype into samples.
 */
#include "Support/SoundGraphFixtures.h"

#include "Tovin/Core/Buffer.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"
#include "Tovin/SoundGraph/PrototypeSerializer.h"

#include "Tovin/SoundGraph/Nodes/GeneratorNodes.h"
#include "Tovin/SoundGraph/Nodes/MathNodes.h"
#include "Tovin/SoundGraph/Nodes/TriggerNodes.h"

namespace Tovin::Testing {

using SoundGraph::StreamWriter;
using LiveGraph = SoundGraph::SoundGraph;

void SoundEventProbe::AddEvent(std::string_view label)
{
    // The handler holds `this`, so the probe must stay at one address while events can reach it.
    // The label is copied into the handler because the string_view may point at text that is gone
    // by the time an event fires.
    RegisterInputEvent(Identifier(label), [this, name = std::string(label)](float value) {
        Events.push_back({name, value, m_Graph.FrameIndex});
    });
}

size_t SoundEventProbe::Count(std::string_view label) const
{
    size_t count = 0;
    for (const Received& event : Events)
        count += event.Label == label ? 1 : 0;
    return count;
}

std::vector<uint64_t> SoundEventProbe::Frames(std::string_view label) const
{
    std::vector<uint64_t> frames;
    for (const Received& event : Events)
        if (event.Label == label)
            frames.push_back(event.Frame);
    return frames;
}

SoundGraphWiring::SoundGraphWiring(std::string_view name) : Graph(Ref<LiveGraph>::Create(name, UUID(0xC0FFEE))) {}

void SoundGraphWiring::Default(NodeProcessor& node, std::string_view input, GraphValue::Value value)
{
    // The writer is given the address of the node's own view, not a copy, so that view must stay
    // in place for as long as the writer is used.
    GraphValue::ValueView& view = node.GetInputStream(Identifier(input));
    node.DefaultValueWriters.push_back(std::make_shared<StreamWriter>(&view, Identifier(input), std::move(value)));
}

void SoundGraphWiring::Stream(NodeProcessor& from, std::string_view output, NodeProcessor& to, std::string_view input)
{
    LiveGraph::ConnectStream(from.GetOutputStream(Identifier(output)), to.GetInputStream(Identifier(input)));
}

void SoundGraphWiring::Event(NodeProcessor& from, std::string_view output, NodeProcessor& to, std::string_view input)
{
    Graph->ConnectEvents(from.ID, Identifier(output), to.ID, Identifier(input));
}

void SoundGraphWiring::Input(std::string_view name, GraphValue::Value value)
{
    Graph->AddInputValue(Identifier(name), value);
}

void SoundGraphWiring::InputTo(std::string_view name, NodeProcessor& to, std::string_view input)
{
    // The source is looked up among the graph's input writers, so Input has to be called with this
    // name first. A name that no writer carries connects nothing and reports nothing.
    for (const std::unique_ptr<StreamWriter>& writer : Graph->InputWriters)
        if (writer->DestinationID == Identifier(name))
            LiveGraph::ConnectStream(writer->Value.GetView(), to.GetInputStream(Identifier(input)));
}

void SoundGraphWiring::Play(NodeProcessor& to, std::string_view event)
{
    Graph->AddRoute(Graph->GetInputEvent(LiveGraph::PlayEventID), to.GetInputEvent(Identifier(event)));
}

void SoundGraphWiring::Output(NodeProcessor& from, std::string_view output, std::string_view channel)
{
    const Identifier id(channel);
    // Several outputs may name the same channel; only the first use adds it. The order of first
    // use is also the order Render reads: wiring "Right" before "Left" would put Right in the even
    // samples.
    if (!Graph->Streams.OutStreams.contains(id)) {
        Graph->AddOutputChannel(id);
        Graph->OutputChannels.push_back(id);
    }
    LiveGraph::ConnectStream(from.GetOutputStream(Identifier(output)), Graph->OutputNode.GetInputStream(id));
}

void SoundGraphWiring::Finished(NodeProcessor& from, std::string_view output)
{
    Graph->ConnectToGraphOutputEvent(from.ID, Identifier(output), LiveGraph::OnFinishedEventID);
}

SoundEventProbe& SoundGraphWiring::Probe()
{
    // Made on first use. The graph owns the probe from then on, and m_Probe stays valid when
    // Processors grows because only the owning pointer moves, not the probe itself.
    if (!m_Probe) {
        auto probe = std::make_unique<SoundEventProbe>(*Graph);
        m_Probe = probe.get();
        Graph->Processors.push_back(std::move(probe));
    }
    return *m_Probe;
}

void SoundGraphWiring::Listen(NodeProcessor& from, std::string_view output, std::string_view label)
{
    // Give a label when two processors have an output event of the same name, or their events are
    // counted together.
    const std::string_view name = label.empty() ? output : label;
    SoundEventProbe& probe = Probe();
    // The probe's event is registered before the connection is made, since ConnectEvents gets only
    // IDs and names and has to find both ends by them.
    probe.AddEvent(name);
    Graph->ConnectEvents(from.ID, Identifier(output), probe.ID, Identifier(name));
}

void SoundGraphWiring::SendPlay()
{
    Graph->GetInputEvent(LiveGraph::PlayEventID)(1.0f);
}

void SoundGraphWiring::Run(size_t frames)
{
    for (size_t frame = 0; frame < frames; ++frame)
        Graph->Process();
}

void SoundGraphWiring::Start(bool play)
{
    // Init comes before the event, the same order PlayLeft uses. Pass false to run some silent
    // frames first and call SendPlay later.
    Graph->Init();
    if (play)
        SendPlay();
}

std::vector<float> SoundGraphWiring::Render(size_t frames)
{
    // The addresses are taken once and read again after each Process, so the outputs must be wired
    // before this call; a channel added later is not picked up until the next Render.
    std::vector<const float*> channels;
    for (Identifier id : Graph->OutputChannels)
        channels.push_back(reinterpret_cast<const float*>(Graph->OutputNode.GetInputStream(id).GetRawData()));
    std::vector<float> samples;
    samples.reserve(frames * 2);
    for (size_t frame = 0; frame < frames; ++frame) {
        Graph->Process();
        // A channel that was never wired reads as silence, so the result always holds two samples
        // a frame: 3 frames give 6 values, with zeros at the odd places when only one channel
        // exists. Channels past the second are left out.
        samples.push_back(channels.size() > 0 ? *channels[0] : 0.0f);
        samples.push_back(channels.size() > 1 ? *channels[1] : 0.0f);
    }
    return samples;
}

// The times are kept in the fields so the same numbers can be handed to VoiceEnvelope.
WiredVoice::WiredVoice(float attackSeconds, float decaySeconds, bool looping) : AttackSeconds(attackSeconds), DecaySeconds(decaySeconds)
{
    using namespace Tovin::SoundGraph;
    SoundGraphWiring& w = Wiring;
    Sine& sine = w.Add<Sine>();
    w.Default(sine, "Frequency", 440.0f);
    w.Default(sine, "PhaseOffset", 0.0f);
    ADEnvelope& envelope = w.Add<ADEnvelope>("AD Envelope");
    w.Default(envelope, "AttackTime", attackSeconds);
    w.Default(envelope, "DecayTime", decaySeconds);
    w.Default(envelope, "AttackCurve", 1.0f);
    w.Default(envelope, "DecayCurve", 1.0f);
    w.Default(envelope, "Looping", looping);
    Multiply<float>& multiply = w.Add<Multiply<float>>("Multiply (Audio)");
    w.Stream(sine, "Sine", multiply, "Value");
    w.Stream(envelope, "OutEnvelope", multiply, "Multiplier");
    w.Output(multiply, "Out", "Left");
    w.Output(multiply, "Out", "Right");
    // Only the envelope is triggered; the sine has no event wired, and its level in the output
    // follows the envelope through the multiply.
    w.Play(envelope, "Trigger");
}

InputVoice::InputVoice(float decaySeconds)
{
    using namespace Tovin::SoundGraph;
    SoundGraphWiring& w = Wiring;
    Sine& sine = w.Add<Sine>();
    w.Input("Frequency", 440.0f);
    w.InputTo("Frequency", sine, "Frequency");
    w.Default(sine, "PhaseOffset", 0.0f);
    w.Input("BaseFrequency", 100.0f);
    // The value decides the input's type: this makes an int32 input, where 1.0f would make a float
    // one.
    w.Input("Count", int32_t(1));
    ADEnvelope& envelope = w.Add<ADEnvelope>("AD Envelope");
    w.Default(envelope, "AttackTime", 0.001f);
    w.Default(envelope, "DecayTime", decaySeconds);
    w.Default(envelope, "AttackCurve", 1.0f);
    w.Default(envelope, "DecayCurve", 1.0f);
    w.Default(envelope, "Looping", false);
    Multiply<float>& multiply = w.Add<Multiply<float>>("Multiply (Audio)");
    w.Stream(sine, "Sine", multiply, "Value");
    w.Stream(envelope, "OutEnvelope", multiply, "Multiplier");
    w.Output(multiply, "Out", "Left");
    w.Output(multiply, "Out", "Right");
    w.Play(envelope, "Trigger");
    w.Finished(envelope, "OnComplete");
}

float InputVoice::Input(std::string_view name) const
{
    // Reads what the writer holds now rather than the value given at construction, so a later
    // change of the input shows here. Use it for float inputs only; one that really holds -1 looks
    // the same as a missing one.
    for (const std::unique_ptr<StreamWriter>& writer : Wiring.Graph->InputWriters)
        if (writer->DestinationID == Identifier(name))
            return writer->Value.GetFloat32();
    return -1.0f;
}

double VoiceEnvelope(size_t frame, float attackSeconds, float decaySeconds)
{
    // The attack's first frame already steps up; the decay starts from 1 the frame after the peak.
    const double attackFrames = double(attackSeconds) * 48000.0;
    // Times become frames at 48000 a second, so the prediction fits only a graph running at that
    // rate. With attack 0.01 and decay 0.5 the attack is about 480 frames and the decay 24000:
    // frame 0 gives about 1/480, frame 479 about 1, frame 480 about 1 - 1/24000, and from about
    // frame 24480 on the level is 0.
    const double decayFrames = double(decaySeconds) * 48000.0;
    const double k = double(frame) + 1.0;
    // k is at least 1, so an attack of zero skips this branch and is never divided by.
    if (k <= attackFrames)
        return k / attackFrames;
    const double d = k - attackFrames;
    // The comparison comes before the division, so a decay of zero gives 0 at once.
    return d >= decayFrames ? 0.0 : 1.0 - d / decayFrames;
}

SoundGraph::PrototypeEndpoint SoundEndpoint(std::string_view name, GraphValue::Value value)
{
    return {Identifier(name), std::move(value)};
}

SoundGraph::PrototypeNode SoundNode(std::string_view type, UUID id, std::vector<SoundGraph::PrototypeEndpoint> defaults)
{
    return {Identifier(type), id, std::move(defaults)};
}

SoundGraph::PrototypeConnection SoundConnection(int32_t kind, UUID source, std::string_view sourceEndpoint, UUID destination,
                                                std::string_view destinationEndpoint)
{
    // The kind is the first argument here but the last member of the connection.
    return {source, Identifier(sourceEndpoint), destination, Identifier(destinationEndpoint), kind};
}

Ref<SoundGraph::Prototype> VoicePrototype()
{
    Ref<SoundGraph::Prototype> prototype = Ref<SoundGraph::Prototype>::Create();
    prototype->DebugName = "Voice";
    prototype->Outputs = {SoundEndpoint("Left", 0.0f), SoundEndpoint("Right", 0.0f)};
    // The Multiply node has no defaults because connections feed both of its inputs.
    prototype->Nodes = {
        SoundNode("Sine", UUID(1), {SoundEndpoint("Frequency", 440.0f), SoundEndpoint("PhaseOffset", 0.0f)}),
        SoundNode("AD Envelope", UUID(2),
                  {SoundEndpoint("AttackTime", 0.01f), SoundEndpoint("DecayTime", 0.5f), SoundEndpoint("AttackCurve", 1.0f),
                   SoundEndpoint("DecayCurve", 1.0f), SoundEndpoint("Looping", false)}),
        SoundNode("Multiply (Audio)", UUID(3)),
    };
    // UUID(0) stands for the graph itself. As used in these two prototypes, kind 0 joins a node's
    // value to another node, 2 a graph input value to a node, 3 a graph event to a node, 4 a
    // node's value to a graph output and 5 a node's event to a graph event.
    prototype->Connections = {
        SoundConnection(0, UUID(1), "Sine", UUID(3), "Value"),
        SoundConnection(0, UUID(2), "OutEnvelope", UUID(3), "Multiplier"),
        SoundConnection(4, UUID(3), "Out", UUID(0), "Left"),
        SoundConnection(4, UUID(3), "Out", UUID(0), "Right"),
        SoundConnection(3, UUID(0), "Play", UUID(2), "Trigger"),
    };
    return prototype;
}

Ref<SoundGraph::Prototype> BellPrototype()
{
    Ref<SoundGraph::Prototype> prototype = Ref<SoundGraph::Prototype>::Create();
    prototype->DebugName = "Bell";
    prototype->Inputs = {SoundEndpoint("Frequency", 660.0f), SoundEndpoint("Volume", 0.5f)};
    prototype->Outputs = {SoundEndpoint("Left", 0.0f), SoundEndpoint("Right", 0.0f)};
    // The Sine gets no default for "Frequency" since the graph input feeds it. The first Multiply
    // applies the envelope and the second the volume, so at the envelope's peak the sine passes at
    // half its level by default.
    prototype->Nodes = {
        SoundNode("AD Envelope", UUID(2),
                  {SoundEndpoint("AttackTime", 0.01f), SoundEndpoint("DecayTime", 1.0f), SoundEndpoint("AttackCurve", 1.0f),
                   SoundEndpoint("DecayCurve", 1.0f), SoundEndpoint("Looping", false)}),
        SoundNode("Sine", UUID(3), {SoundEndpoint("PhaseOffset", 0.0f)}),
        SoundNode("Multiply (Audio by Float)", UUID(4)),
        SoundNode("Multiply (Audio by Float)", UUID(5)),
    };
    prototype->Connections = {
        SoundConnection(3, UUID(0), "Play", UUID(2), "Trigger"),
        SoundConnection(2, UUID(0), "Frequency", UUID(3), "Frequency"),
        SoundConnection(0, UUID(3), "Sine", UUID(4), "Value"),
        SoundConnection(0, UUID(2), "OutEnvelope", UUID(4), "Multiplier"),
        SoundConnection(0, UUID(4), "Out", UUID(5), "Value"),
        SoundConnection(2, UUID(0), "Volume", UUID(5), "Multiplier"),
        SoundConnection(4, UUID(5), "Out", UUID(0), "Left"),
        SoundConnection(4, UUID(5), "Out", UUID(0), "Right"),
        SoundConnection(5, UUID(2), "OnComplete", UUID(0), "OnFinished"),
    };
    return prototype;
}

std::vector<float> PlayLeft(const Ref<SoundGraph::Prototype>& prototype, size_t frames)
{
    Ref<SoundGraph::SoundGraph> graph = SoundGraph::SoundGraph::CreateFromPrototype(prototype);
    // An empty result tells a failed build from a silent graph, which gives `frames` zeros; asking
    // for 0 frames gives an empty result too.
    if (!graph)
        return {};
    graph->Init();
    graph->GetInputEvent(SoundGraph::SoundGraph::PlayEventID)(1.0f);
    // One address serves the whole loop: Process updates the value behind it, and each pass reads
    // it afresh.
    const auto* left = reinterpret_cast<const float*>(graph->OutputNode.GetInputStream(Identifier("Left")).GetRawData());
    std::vector<float> samples;
    samples.reserve(frames);
    for (size_t frame = 0; frame < frames; ++frame) {
        graph->Process();
        samples.push_back(*left);
    }
    return samples;
}

std::vector<uint8_t> WriteSoundPrototype(const SoundGraph::Prototype& prototype)
{
    const uint64_t size = SoundGraph::SoundGraphPrototypeSerializer::GetSerializedSize(prototype);
    Buffer buffer;
    buffer.Allocate(size);
    MemoryStreamWriter stream(buffer, size);
    SoundGraph::SoundGraphPrototypeSerializer::Serialize(stream, prototype);
    // Only the bytes up to the stream position are copied, that is, what was written. The copy has
    // to be made before Release gives up the buffer.
    std::vector<uint8_t> bytes(buffer.Data, buffer.Data + stream.GetStreamPosition());
    buffer.Release();
    return bytes;
}

} // namespace Tovin::Testing

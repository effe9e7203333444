/*
 * Times a sound graph through its stages, each against the same work written by hand: spawning
 * editor nodes, compiling a document to a prototype, reading a prototype from bytes, building a
 * graph from it, and rendering, both directly and through a sound source. The inputs are made
 * before the timed loops by helpers that both sides of a pair share where they can. The hand
 * versions know the shape of their input and skip lookups and checks, so the gap in a pair is the
 * price of the general code. Rendering works in blocks of 480 frames, with state carried from
 * block to block.
 */
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <span>
#include <vector>

#include <benchmark/benchmark.h>

#include "Support/SoundGraphFixtures.h"
#include "Tovin/Audio/SoundGraphSource.h"
#include "Tovin/SoundGraph/Nodes/WavePlayer.h"
#include "Tovin/GraphValue/ByteForm.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/SoundGraph/Nodes/MathNodes.h"
#include "Tovin/SoundGraph/Nodes/TriggerNodes.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/Registry/SoundGraphRegistry.h"
#include "Tovin/SoundGraph/PrototypeSerializer.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"
#include "Tovin/SoundGraph/SoundGraphCompiler.h"
#include "Tovin/SoundGraph/SoundGraphSerializer.h"

using namespace Tovin;
using namespace Tovin::SoundGraph;
using Tovin::Testing::SoundGraphWiring;
using Tovin::Testing::WiredVoice;

namespace {
    // At the 48000 frames a second used by the hand voice this is 10 ms, exactly the length of its
    // attack.
    constexpr size_t BlockFrames = 480;
    // Even, so the chain has 16 additions and 16 multiplications and ends on a multiplication.
    constexpr int MathChain = 32;

    // The voice's work by hand: the sine's phase step (sinf, fmodf), the envelope's level step and its powf,
    // their product into a stereo buffer.
    struct HandVoice {
        float Phase = 0.0f;
        float Level = 0.0f;
        // 1 while the level rises; any other value means it falls. Render() switches between 1 and
        // 2.
        int Stage = 1;
        // The steps are one over the length in frames: 0.01 s at 48000 is 480 frames of attack,
        // and 0.5 s is 24000 frames of decay. They match the times given to WiredVoice in the
        // subjects and have to change with them.
        float AttackStep = 1.0f / 480.0f;
        float DecayStep = 1.0f / 24000.0f;
        // Neither pointer is owned or has a default, so both must be set before Render() and stay
        // valid while it runs.
        const float* Frequency;
        const float* Curve;

        // Writes 2 * BlockFrames floats, left and right in turn. Phase, level and stage stay in
        // the object, so the next block goes on where this one ended.
        void Render(float* stereo)
        {
            for (size_t frame = 0; frame < BlockFrames; ++frame) {
                float f = *Frequency;
                // Limits the frequency to the range 0 to 22000 before it turns into a phase step.
                f = f < 0.0f ? 0.0f : f > 22000.0f ? 22000.0f : f;
                // The phase advance per frame in radians: 440 Hz gives 440 * 6.2831855 / 48000,
                // about 0.0576.
                const float increment = float(double(f * 6.2831855f) * (1.0 / 48000.0));
                const float sine = sinf(Phase);
                // The sine is taken before this step, so the first frame is sin(0) = 0. The wrap
                // keeps the phase below one full turn, where a float still resolves the small
                // increments.
                Phase = fmodf(Phase + increment, 6.2831855f);
                float envelope = 0.0f;
                if (Stage == 1) {
                    Level += AttackStep;
                    // Clamping stops rounding from carrying the level past 1, which the decay
                    // branch would turn into a negative base for powf. The frame that reaches the
                    // top still puts out the attack value; decay starts with the next one.
                    if (Level >= 1.0f) {
                        Level = 1.0f;
                        Stage = 2;
                    }
                    envelope = powf(Level, *Curve);
                } else {
                    Level -= DecayStep;
                    // Reaching zero starts the attack again, so the voice loops and the work per
                    // frame never drops to an idle case. One cycle is about 480 + 24000 frames, or
                    // 51 blocks.
                    if (Level <= 0.0f) {
                        Level = 0.0f;
                        Stage = 1;
                    }
                    // Mirrors the attack's curve. With a curve of 2 and a level of 0.5, the attack
                    // gives 0.25 and the decay 0.75; with the curve of 1 used here, both give the
                    // level itself.
                    envelope = 1.0f - powf(1.0f - Level, *Curve);
                }
                stereo[2 * frame] = stereo[2 * frame + 1] = sine * envelope;
            }
        }
    };

    // Add<float> and Multiply<float> in turn, each taking its predecessor and a constant 1.0001.
    struct MathGraph {
        SoundGraphWiring Wiring;
        // Points at the last node's output inside the graph, so it must not be read after Wiring
        // is gone.
        const float* Out = nullptr;

        MathGraph()
        {
            NodeProcessor* previous = nullptr;
            for (int i = 0; i < MathChain; ++i) {
                const bool add = i % 2 == 0;
                NodeProcessor& node = add ? static_cast<NodeProcessor&>(Wiring.Add<Add<float>>())
                                          : static_cast<NodeProcessor&>(Wiring.Add<Multiply<float>>());
                // The two node types name their inputs differently, so the names are chosen along
                // with the type: the first takes the running value, the second the constant.
                const char* first = add ? "Value1" : "Value";
                const char* second = add ? "Value2" : "Multiplier";
                // The first node has no predecessor and starts from 0.5 instead, the same start
                // value as in the hand loop.
                if (previous)
                    Wiring.Stream(*previous, "Out", node, first);
                else
                    Wiring.Default(node, first, 0.5f);
                Wiring.Default(node, second, 1.0001f);
                previous = &node;
            }
            Wiring.Start(false);
            // After the loop, previous is the last node, whose output is the result of the whole
            // chain. The raw data has no type, so the cast depends on that node putting out a
            // float.
            Out = reinterpret_cast<const float*>(previous->GetOutputStream(Identifier("Out")).GetRawData());
        }
    };
}

// The hand voice, block after block.
static void RenderHandVoice(benchmark::State& state)
{
    // Read through pointers, as the graph's inputs are, so the compiler cannot fold powf(x, 1) away.
    float frequency = 440.0f, curve = 1.0f;
    benchmark::DoNotOptimize(frequency);
    benchmark::DoNotOptimize(curve);
    HandVoice voice{.Frequency = &frequency, .Curve = &curve};
    std::vector<float> stereo(2 * BlockFrames);
    for (auto _ : state) {
        // Makes the compiler assume that memory has changed, so the frequency and the curve are
        // loaded again for the block and earlier writes to the buffer are not dropped.
        benchmark::ClobberMemory();
        voice.Render(stereo.data());
        benchmark::DoNotOptimize(stereo.data());
    }
}

// Shares its loop with SoundGraphSourceBlock/Baseline, so the bare graph and the hosted graph are
// held against the same work.
static void SoundGraphProcessVoice_Baseline(benchmark::State& state)
{
    RenderHandVoice(state);
}
BENCHMARK(SoundGraphProcessVoice_Baseline)->Name("SoundGraphProcessVoice/Baseline");

// Beyond the hand loop: one virtual call per processor and frame, the pending-flag tests and the reads of
// both channels through the output node's views.
static void SoundGraphProcessVoice_Subject(benchmark::State& state)
{
    WiredVoice voice(0.01f, 0.5f, true); // looping, as the hand loop does
    SoundGraph::SoundGraph& graph = *voice.Wiring.Graph;
    voice.Wiring.Start();
    // Fetched once after Start() and then read for each frame, which depends on the output node's
    // views keeping their address while the graph runs.
    const auto* left = reinterpret_cast<const float*>(graph.OutputNode.GetInputStream(Identifier("Left")).GetRawData());
    const auto* right = reinterpret_cast<const float*>(graph.OutputNode.GetInputStream(Identifier("Right")).GetRawData());
    std::vector<float> stereo(2 * BlockFrames);
    for (auto _ : state) {
        for (size_t frame = 0; frame < BlockFrames; ++frame) {
            // One call advances the graph by a single frame, so both channels have to be read
            // before the next call replaces them.
            graph.Process();
            stereo[2 * frame] = *left;
            stereo[2 * frame + 1] = *right;
        }
        benchmark::DoNotOptimize(stereo.data());
    }
    state.SetLabel("limit=2.5");
}
BENCHMARK(SoundGraphProcessVoice_Subject)->Name("SoundGraphProcessVoice/Subject");

static void SoundGraphProcessMath_Baseline(benchmark::State& state)
{
    const float start = 0.5f, constant = 1.0001f;
    // The pointer itself is volatile and is loaded anew for each frame. The compiler therefore
    // cannot work the chain out once and reuse the result for the whole block.
    const float* volatile input = &start;
    for (auto _ : state) {
        float out = 0.0f;
        for (size_t frame = 0; frame < BlockFrames; ++frame) {
            float value = *input;
            // Follows the order of MathGraph, addition first: 0.5 becomes 1.5001, then about
            // 1.50025 after the first multiplication.
            for (int i = 0; i < MathChain; ++i)
                value = i % 2 == 0 ? value + constant : value * constant;
            // Summing makes each frame's result count, so none of the 480 chains can be dropped.
            out += value;
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(SoundGraphProcessMath_Baseline)->Name("SoundGraphProcessMath/Baseline");

// The price of one indirect call per node and frame over the same 32 operations.
static void SoundGraphProcessMath_Subject(benchmark::State& state)
{
    // Built and started before the loop, so only processing is timed. The nodes keep their inputs
    // and the graph gives the same value each frame.
    MathGraph graph;
    for (auto _ : state) {
        float out = 0.0f;
        for (size_t frame = 0; frame < BlockFrames; ++frame) {
            graph.Wiring.Graph->Process();
            out += *graph.Out;
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel("limit=8");
}
BENCHMARK(SoundGraphProcessMath_Subject)->Name("SoundGraphProcessMath/Subject");

namespace {
    constexpr int ReadNodes = 500;
    constexpr int BuildNodes = 64;

    // Nodes of two default values each and two connections per node.
    Ref<Prototype> ReadPrototype()
    {
        Ref<Prototype> prototype = Ref<Prototype>::Create();
        prototype->Outputs = {Testing::SoundEndpoint("Left", 0.0f), Testing::SoundEndpoint("Right", 0.0f)};
        // Ids start at 1, and the size is what matters here: 500 nodes, 1000 default values and
        // 1000 connections. The prototype is written and read back but not built into a graph, so
        // its connections need not form a playable one.
        for (int i = 1; i <= ReadNodes; ++i) {
            prototype->Nodes.push_back(Testing::SoundNode(
                "Add<float>", UUID(uint64_t(i)), {Testing::SoundEndpoint("Value1", float(i)), Testing::SoundEndpoint("Value2", 1.0f)}));
            prototype->Connections.push_back(Testing::SoundConnection(0, UUID(uint64_t(i)), "Out", UUID(uint64_t(i + 1)), "Value1"));
            prototype->Connections.push_back(Testing::SoundConnection(0, UUID(uint64_t(i)), "Out", UUID(uint64_t(i + 1)), "Value2"));
        }
        return prototype;
    }

    // The stream form by hand: the same fields copied with memcpy and the same values decoded.
    struct HandReader {
        // The read position, moved on by each step below. The reader knows no end, so it must be
        // given a complete prototype in exactly this layout.
        const uint8_t* At;

        template <typename T>
        T Take()
        {
            // Goes through memcpy because a value in the stream need not be aligned for its type.
            // T has to be trivially copyable.
            T value;
            std::memcpy(&value, At, sizeof(T));
            At += sizeof(T);
            return value;
        }
        // Reads a count and then, per endpoint, a 4-byte id, a 4-byte size and that many bytes of
        // value. A value of 12 bytes thus moves the position by 20.
        void Endpoints(std::vector<PrototypeEndpoint>& endpoints)
        {
            endpoints.resize(Take<uint32_t>());
            for (PrototypeEndpoint& endpoint : endpoints) {
                endpoint.EndpointID = Identifier(Take<uint32_t>());
                const uint32_t size = Take<uint32_t>();
                endpoint.DefaultValue = GraphValue::Deserialize(std::span<const uint8_t>(At, size));
                // The decoder gets a view of the bytes and cannot move the position, so the value
                // is stepped over here; without it the next id would be read from inside this
                // value.
                At += size;
            }
        }
        // The stream carries no field names, so the order of these steps is the format: a step
        // moved or left out would shift everything read after it.
        void Read(Prototype& prototype)
        {
            prototype.DebugName.assign(reinterpret_cast<const char*>(At + 8), Take<uint64_t>());
            At += prototype.DebugName.size();
            prototype.ID = Take<uint64_t>();
            Endpoints(prototype.Inputs);
            Endpoints(prototype.Outputs);
            prototype.ChannelIDs.resize(Take<uint32_t>());
            for (Identifier& channel : prototype.ChannelIDs)
                channel = Identifier(Take<uint32_t>());
            Endpoints(prototype.LocalVariables);
            prototype.Nodes.resize(Take<uint32_t>());
            for (PrototypeNode& node : prototype.Nodes) {
                node.TypeID = Identifier(Take<uint32_t>());
                node.ID = Take<uint64_t>();
                Endpoints(node.DefaultValues);
            }
            prototype.Connections.resize(Take<uint32_t>());
            for (PrototypeConnection& connection : prototype.Connections) {
                // A connection takes 72 bytes with gaps between its fields: the source at 0 and 8,
                // the destination at 32 and 40, the kind at 64. Positions are set from the start
                // of the record so that the gaps, and the 4 bytes after the kind, are skipped.
                const uint8_t* record = At;
                connection.SourceNode = Take<uint64_t>();
                connection.SourceEndpoint = Identifier(Take<uint32_t>());
                At = record + 32;
                connection.DestinationNode = Take<uint64_t>();
                connection.DestinationEndpoint = Identifier(Take<uint32_t>());
                At = record + 64;
                connection.Kind = Take<int32_t>();
                At = record + 72;
            }
        }
    };

    // An AD Envelope that "Play" triggers, then Add (Audio) nodes in a chain from it, each adding a default 1.
    Ref<Prototype> BuildPrototype()
    {
        Ref<Prototype> prototype = Ref<Prototype>::Create();
        prototype->Outputs = {Testing::SoundEndpoint("Left", 0.0f), Testing::SoundEndpoint("Right", 0.0f)};
        prototype->Nodes.push_back(Testing::SoundNode("AD Envelope", UUID(1),
                                                      {Testing::SoundEndpoint("AttackTime", 0.01f), Testing::SoundEndpoint("DecayTime", 0.5f),
                                                       Testing::SoundEndpoint("AttackCurve", 1.0f), Testing::SoundEndpoint("DecayCurve", 1.0f),
                                                       Testing::SoundEndpoint("Looping", false)}));
        // Node id 0 means the graph itself. Here it is the source, giving its Play event to the
        // envelope; in the last two connections it is the destination, with its Left and Right
        // outputs.
        prototype->Connections.push_back(Testing::SoundConnection(3, UUID(0), "Play", UUID(1), "Trigger"));
        // Starts at 2 because the envelope has id 1, which leaves 63 additions. Each adds 1, so
        // the output is the envelope plus 63.
        for (int i = 2; i <= BuildNodes; ++i) {
            prototype->Nodes.push_back(Testing::SoundNode("Add (Audio)", UUID(uint64_t(i)), {Testing::SoundEndpoint("Value2", 1.0f)}));
            // The first addition reads the envelope, whose output has its own name; the later ones
            // read the addition before them.
            prototype->Connections.push_back(
                Testing::SoundConnection(0, UUID(uint64_t(i - 1)), i == 2 ? "OutEnvelope" : "Out", UUID(uint64_t(i)), "Value1"));
        }
        prototype->Connections.push_back(Testing::SoundConnection(4, UUID(uint64_t(BuildNodes)), "Out", UUID(0), "Left"));
        prototype->Connections.push_back(Testing::SoundConnection(4, UUID(uint64_t(BuildNodes)), "Out", UUID(0), "Right"));
        return prototype;
    }

    // The same graph by hand: the processors through their creators, the default writers, the same views
    // copied by position, with no registry lookup and no check.
    Ref<SoundGraph::SoundGraph> HandBuild(const Prototype& prototype)
    {
        // Fits just the prototype made by BuildPrototype(): it takes positions in the node list
        // for granted and does not look at the prototype's connections.
        Ref<SoundGraph::SoundGraph> graph = Ref<SoundGraph::SoundGraph>::Create(prototype.DebugName, prototype.ID);
        graph->Processors.reserve(prototype.Nodes.size());
        for (const PrototypeEndpoint& output : prototype.Outputs) {
            // The channel is created on the output node and its id is also listed, because the
            // loop at the end goes through that list to connect the channels.
            graph->AddOutputChannel(output.EndpointID);
            graph->OutputChannels.push_back(output.EndpointID);
        }
        for (size_t i = 0; i < prototype.Nodes.size(); ++i) {
            // The envelope comes first in the prototype and everything after it is an addition, so
            // the position alone decides the type.
            std::unique_ptr<NodeProcessor> node = i == 0 ? CreateProcessor<ADEnvelope>("AD Envelope", prototype.Nodes[i].ID)
                                                         : CreateProcessor<Add<float>>("Add (Audio)", prototype.Nodes[i].ID);
            // A writer is given the address of the node's input. Moving the unique_ptr into the
            // list below does not move the node, so the address stays valid.
            for (const PrototypeEndpoint& value : prototype.Nodes[i].DefaultValues)
                node->DefaultValueWriters.push_back(
                    std::make_shared<Tovin::SoundGraph::StreamWriter>(&node->GetInputStream(value.EndpointID), value.EndpointID, value.DefaultValue));
            graph->Processors.push_back(std::move(node));
        }
        // Play is an event and gets a route, while the values that follow are joined as streams.
        graph->AddRoute(graph->GetInputEvent(SoundGraph::SoundGraph::PlayEventID), graph->Processors[0]->GetInputEvent(Identifier("Trigger")));
        const Identifier out("Out"), value1("Value1");
        // Starts at 1 because the envelope has no stream input to connect. The node at index 1
        // reads the envelope's output, and those after it read Out.
        for (size_t i = 1; i < graph->Processors.size(); ++i)
            SoundGraph::SoundGraph::ConnectStream(graph->Processors[i - 1]->GetOutputStream(i == 1 ? Identifier("OutEnvelope") : out),
                                                  graph->Processors[i]->GetInputStream(value1));
        for (Identifier channel : graph->OutputChannels)
            SoundGraph::SoundGraph::ConnectStream(graph->Processors.back()->GetOutputStream(out), graph->OutputNode.GetInputStream(channel));
        return graph;
    }
}

static void SoundGraphPrototypeRead_Baseline(benchmark::State& state)
{
    // Written once by the shared fixture, so both sides of the pair read identical bytes.
    const std::vector<uint8_t> bytes = Testing::WriteSoundPrototype(*ReadPrototype());
    for (auto _ : state) {
        Ref<Prototype> prototype = Ref<Prototype>::Create();
        // The reader is a temporary, so each turn starts again at the first byte and fills an
        // empty prototype.
        HandReader{bytes.data()}.Read(*prototype);
        benchmark::DoNotOptimize(prototype->Connections.data());
    }
}
BENCHMARK(SoundGraphPrototypeRead_Baseline)->Name("SoundGraphPrototypeRead/Baseline");

// Beyond the hand reader: every count and size checked against the bytes left, through the stream.
static void SoundGraphPrototypeRead_Subject(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Testing::WriteSoundPrototype(*ReadPrototype());
    for (auto _ : state) {
        Ref<Prototype> prototype = Ref<Prototype>::Create();
        // Made inside the loop because reading uses the stream up; a second read has to begin at
        // the start again.
        MemoryStreamReader stream(bytes);
        // Marks the run as failed, so that an early return from a bad read is not reported as a
        // fast result.
        if (!SoundGraphPrototypeSerializer::Deserialize(stream, *prototype))
            state.SkipWithError("the prototype did not read");
        benchmark::DoNotOptimize(prototype->Connections.data());
    }
    state.SetLabel("limit=2");
}
BENCHMARK(SoundGraphPrototypeRead_Subject)->Name("SoundGraphPrototypeRead/Subject");

static void SoundGraphBuild_Baseline(benchmark::State& state)
{
    const Ref<Prototype> prototype = BuildPrototype();
    for (auto _ : state) {
        // The graph is released at the end of the turn, so taking it apart is timed as well, here
        // and in the subject.
        Ref<SoundGraph::SoundGraph> graph = HandBuild(*prototype);
        benchmark::DoNotOptimize(graph.Raw());
    }
}
BENCHMARK(SoundGraphBuild_Baseline)->Name("SoundGraphBuild/Baseline");

// Beyond the hand build: a registry lookup per node, a search for both nodes of each connection, a check of
// every endpoint and the validity walk.
static void SoundGraphBuild_Subject(benchmark::State& state)
{
    const Ref<Prototype> prototype = BuildPrototype();
    for (auto _ : state) {
        Ref<SoundGraph::SoundGraph> graph = SoundGraph::SoundGraph::CreateFromPrototype(prototype);
        // Creation reports failure with a null graph; the run is then marked as failed instead of
        // timing the failure.
        if (!graph)
            state.SkipWithError("the prototype did not build");
        benchmark::DoNotOptimize(graph.Raw());
    }
    state.SetLabel("limit=3");
}
BENCHMARK(SoundGraphBuild_Subject)->Name("SoundGraphBuild/Subject");

namespace {
    // Each entry's node as flat rows: what spawning makes, with nothing left to look up.
    struct FlatPin {
        // The number the original pin reported from GetType(), handed back to CreatePinOfType() to
        // get a pin of the same type.
        int Type;
        std::string Name;
        GraphValue::Value Value;
        EPinStorage Storage;
    };
    struct FlatNode {
        std::string Category, Name;
        glm::vec4 Colour;
        NodeType Type;
        glm::vec2 Size;
        std::vector<FlatPin> Inputs, Outputs;
    };

    // Spawns each catalogue entry once through the registry and copies the result into plain rows.
    // The baseline thus recreates the nodes the subject spawns and follows the catalogue when
    // entries are added.
    std::vector<FlatNode> FlatCatalogue()
    {
        std::vector<FlatNode> flat;
        for (const auto& [category, entries] : NodeRegistry()) {
            for (const auto& [name, creator] : entries) {
                // The node is freed at the end of the turn, so the row has to copy its names and
                // values rather than point at them.
                std::unique_ptr<Node> node(Nodes::SpawnNodeStatic(NodeRegistry(), category, name));
                // The reference points into the growing vector and is good until the next
                // emplace_back, so the pins are filled in before the next node.
                FlatNode& row = flat.emplace_back(FlatNode { category, node->Name, node->Color, node->Type, node->Size, {}, {} });
                for (const Pin* pin : node->Inputs)
                    row.Inputs.push_back({ pin->GetType(), pin->Name, pin->Value, pin->Storage });
                for (const Pin* pin : node->Outputs)
                    row.Outputs.push_back({ pin->GetType(), pin->Name, pin->Value, pin->Storage });
            }
        }
        return flat;
    }

    // Appends the pins in row order, since links and code elsewhere in these benchmarks address
    // pins by their position in the list.
    void AddFlatPins(std::vector<Pin*>& pins, const std::vector<FlatPin>& rows, EPinKind kind)
    {
        for (const FlatPin& row : rows) {
            Pin* pin = CreatePinOfType(row.Type, row.Name);
            pin->Value = row.Value;
            pin->Storage = row.Storage;
            // The kind is not stored in a row; it follows from which of the two lists is being
            // filled.
            pin->Kind = kind;
            pins.push_back(pin);
        }
    }
}

static void SoundGraphSpawnCatalogue_Baseline(benchmark::State& state)
{
    const std::vector<FlatNode> flat = FlatCatalogue();
    for (auto _ : state) {
        for (const FlatNode& row : flat) {
            // The constructor takes just the name and the colour, so category, type and size are
            // set afterwards. The node is freed at the end of the turn, so its destruction is
            // timed too.
            std::unique_ptr<Node> node(new SGTypes::SGNode(row.Name, row.Colour));
            node->Category = row.Category;
            node->Type = row.Type;
            node->Size = row.Size;
            AddFlatPins(node->Inputs, row.Inputs, EPinKind::Input);
            AddFlatPins(node->Outputs, row.Outputs, EPinKind::Output);
            benchmark::DoNotOptimize(node.get());
        }
    }
}
BENCHMARK(SoundGraphSpawnCatalogue_Baseline)->Name("SoundGraphSpawnCatalogue/Baseline");

// All 51 entries: a category and a name look-up, the described pins with their table look-ups and the
// audio-rate rule per node.
static void SoundGraphSpawnCatalogue_Subject(benchmark::State& state)
{
    const Nodes::NodeCatalogue& registry = NodeRegistry();
    for (auto _ : state) {
        for (const auto& [category, entries] : registry) {
            for (const auto& [name, creator] : entries) {
                // Spawns by category and name even though the loop already stands on the entry,
                // because the lookup is part of what is measured.
                std::unique_ptr<Node> node(Nodes::SpawnNodeStatic(registry, category, name));
                benchmark::DoNotOptimize(node.get());
            }
        }
    }
    state.SetLabel("limit=3");
}
BENCHMARK(SoundGraphSpawnCatalogue_Subject)->Name("SoundGraphSpawnCatalogue/Subject");

namespace {
    // A read document of 500 nodes: the voice's ends and a chain of Add (Float) nodes feeding the output's
    // Multiply (Audio), each add with one default.
    Ref<SoundGraphAsset> ChainDocument()
    {
        Ref<SoundGraphAsset> asset = Ref<SoundGraphAsset>::Create();
        // Pin ids start at 1000, clear of the node ids, which run from 1 to 500.
        uint64_t pinID = 1000;
        // Spawns a node, numbers it and its pins, and appends it to the document. The ids have to
        // be set before links are made, because a link is a pair of pin ids.
        auto add = [&](std::string_view category, std::string_view name) {
            Node* node = SpawnNodeStatic(category, name);
            // Taken before the node is appended, so the first node gets id 1 and no node gets 0.
            node->ID = asset->Nodes.size() + 1;
            for (auto* pins : { &node->Inputs, &node->Outputs })
                for (Pin* pin : *pins)
                    pin->ID = pinID++;
            asset->Nodes.push_back(node);
            return node;
        };
        Node* play = add("Base", "Input Action");
        Node* output = add("Base", "Output Audio");
        Node* sine = add("Generators", "Sine");
        Node* multiply = add("Math", "Multiply (Audio)");
        asset->Links.emplace_back(play->Outputs[0]->ID, sine->Inputs[0]->ID);
        asset->Links.emplace_back(sine->Outputs[0]->ID, multiply->Inputs[0]->ID);
        // The product is a single channel and goes to both inputs of the output node.
        asset->Links.emplace_back(multiply->Outputs[0]->ID, output->Inputs[0]->ID);
        asset->Links.emplace_back(multiply->Outputs[0]->ID, output->Inputs[1]->ID);
        Node* previous = multiply;
        // Together with the four nodes above this makes 500.
        for (int i = 0; i < 496; ++i) {
            Node* node = add("Math", "Add (Float)");
            // The chain grows away from the output: each new addition feeds the one made before
            // it. The first goes to the multiply's second input, as the sine holds the first one,
            // and the rest go to input 0. Nodes that must run earlier thus stand later in the
            // document, which gives the compiler a long chain to reorder.
            asset->Links.emplace_back(node->Outputs[0]->ID, previous->Inputs[previous == multiply ? 1 : 0]->ID);
            previous = node;
        }
        return asset;
    }

    // The same work by hand: a pin table, one record per link, producers ordered by an explicit stack and one
    // record per node with its unlinked inputs.
    Ref<Prototype> CompileByHand(const SoundGraphAsset& asset)
    {
        // Where a pin sits: the index of its node in the document and its position among that
        // node's inputs or outputs.
        struct Place {
            uint32_t Node, Index;
            bool IsInput;
        };
        std::unordered_map<uint64_t, Place> pins;
        for (uint32_t n = 0; n < asset.Nodes.size(); ++n) {
            const Node& node = *asset.Nodes[n];
            // If a pin id occurred twice, try_emplace would keep the first place it was seen.
            for (uint32_t i = 0; i < node.Inputs.size(); ++i)
                pins.try_emplace(uint64_t(node.Inputs[i]->ID), Place { n, i, true });
            for (uint32_t i = 0; i < node.Outputs.size(); ++i)
                pins.try_emplace(uint64_t(node.Outputs[i]->ID), Place { n, i, false });
        }
        Ref<Prototype> prototype = Ref<Prototype>::Create();
        // For each node, the nodes that feed it, with one entry per link. The output node lists
        // the multiply twice, which the walk below tolerates because it checks whether a producer
        // was already taken.
        std::vector<std::vector<uint32_t>> producers(asset.Nodes.size());
        // Marks the inputs that have a link, so that defaults are written for the others alone.
        std::vector<std::vector<bool>> linked(asset.Nodes.size());
        for (uint32_t n = 0; n < asset.Nodes.size(); ++n)
            linked[n].assign(asset.Nodes[n]->Inputs.size(), false);
        for (const Link& link : asset.Links) {
            // at() throws if a link names a pin that is not in the document.
            const Place from = pins.at(uint64_t(link.StartPinID)), to = pins.at(uint64_t(link.EndPinID));
            const Node& source = *asset.Nodes[from.Node];
            const Node& destination = *asset.Nodes[to.Node];
            producers[to.Node].push_back(from.Node);
            linked[to.Node][to.Index] = true;
            // Copies, because the spaces are removed for the endpoint's identifier and the nodes
            // must keep their names: \"Out Left\" would become \"OutLeft\".
            std::string sourceName = source.Outputs[from.Index]->Name, destinationName = destination.Inputs[to.Index]->Name;
            std::erase(sourceName, ' ');
            std::erase(destinationName, ' ');
            prototype->Connections.push_back({ source.ID, Identifier(sourceName), destination.ID, Identifier(destinationName), 0 });
        }
        // Set to 1 when a node goes on the stack and never cleared. A node is therefore pushed
        // once at most, and the walk ends even if the links form a circle.
        std::vector<uint8_t> state(asset.Nodes.size(), 0);
        // Holds a node and the index of the producer to look at next. Being explicit, it takes the
        // chain of 496 additions without recursing that deep.
        std::vector<std::pair<uint32_t, size_t>> stack;
        for (uint32_t root = 0; root < asset.Nodes.size(); ++root) {
            if (state[root])
                continue;
            stack.push_back({ root, 0 });
            state[root] = 1;
            while (!stack.empty()) {
                auto& [n, next] = stack.back();
                // A node is written once its producers are through, so they stand before it. For
                // the chain document this gives the input, the sine, the additions from last to
                // first, the multiply and then the output.
                if (next == producers[n].size()) {
                    const Node& node = *asset.Nodes[n];
                    PrototypeNode& record = prototype->Nodes.emplace_back();
                    record.TypeID = Identifier(node.Name);
                    record.ID = node.ID;
                    // A linked input gets its value from its producer and needs no default; inputs
                    // of type 0 are left out as well.
                    for (size_t i = 0; i < node.Inputs.size(); ++i)
                        if (!linked[n][i] && node.Inputs[i]->GetType() != 0)
                            record.DefaultValues.push_back({ Identifier(node.Inputs[i]->Name), node.Inputs[i]->Value });
                    // n and next refer to the top of the stack, so the pop comes after their last
                    // use.
                    stack.pop_back();
                    continue;
                }
                // The producer is copied and next advanced before the push, because growing the
                // stack can move its elements and leave n and next dangling.
                const uint32_t producer = producers[n][next++];
                if (!state[producer]) {
                    state[producer] = 1;
                    stack.push_back({ producer, 0 });
                }
            }
        }
        return prototype;
    }
}

static void SoundGraphCompile_Baseline(benchmark::State& state)
{
    const Ref<SoundGraphAsset> asset = ChainDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(CompileByHand(*asset).Raw());
}
BENCHMARK(SoundGraphCompile_Baseline)->Name("SoundGraphCompile/Baseline");

static void SoundGraphCompile_Subject(benchmark::State& state)
{
    const Ref<SoundGraphAsset> asset = ChainDocument();
    for (auto _ : state) {
        CompileResult result = CompileDocument(*asset, "Chain.sound_graph");
        // A document that fails to compile leaves no prototype and would look fast, so the run is
        // marked as failed.
        if (!result.Compiled)
            state.SkipWithError("the chain does not compile");
        benchmark::DoNotOptimize(result.Compiled.Raw());
    }
    state.SetLabel("limit=2");
}
BENCHMARK(SoundGraphCompile_Subject)->Name("SoundGraphCompile/Subject");

// The voice hosted by a sound graph source: one 480-frame block as the engine's node asks for it, against the
// hand loop above. Beyond the graph's own work: the block's requests and parameter hand-over (a pointer
// exchange), the outgoing dispatch and the interleaved writes.
static void SoundGraphSourceBlock_Baseline(benchmark::State& state)
{
    RenderHandVoice(state);
}
BENCHMARK(SoundGraphSourceBlock_Baseline)->Name("SoundGraphSourceBlock/Baseline");

static void SoundGraphSourceBlock_Subject(benchmark::State& state)
{
    WiredVoice voice(0.01f, 0.5f, true);
    SoundGraphSource source;
    // The graph, an empty set of parameters and the play event are handed over in this order
    // before timing, so the timed blocks come from a voice that has been told to play.
    source.ReplaceGraph(voice.Wiring.Graph);
    source.ApplyParameterPreset({});
    source.SendPlayEvent();
    std::vector<float> stereo(2 * BlockFrames);
    // The source takes an array of output pointers, so the single interleaved buffer is passed as
    // the address of this variable.
    float* out = stereo.data();
    for (auto _ : state) {
        source.ProcessInterleaved(nullptr, &out, uint32_t(BlockFrames));
        benchmark::DoNotOptimize(stereo.data());
    }
    state.SetLabel("limit=2.5");
}
BENCHMARK(SoundGraphSourceBlock_Subject)->Name("SoundGraphSourceBlock/Subject");

namespace {
    constexpr int PlayerSources = 32;
    // Counted in frames, so the stereo wave has 96000 samples and lasts 100 blocks before it
    // loops.
    constexpr uint64_t WaveFrames = 48000;

    std::vector<float> RampWave()
    {
        std::vector<float> samples(2 * WaveFrames);
        // A ramp from 0 to 0.999 that starts again every 1000 samples, which is 500 stereo frames.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(i % 1000) * 0.001f;
        return samples;
    }

    // A graph of one looping wave player into Left and Right, hosted by its own source with the wave decoded.
    struct PlayerSource {
        // Declared before the source and so destroyed after it: the wiring still exists while the
        // source is taken down.
        SoundGraphWiring Wiring{"Player"};
        SoundGraphSource Source;

        explicit PlayerSource(const std::vector<float>& wave)
        {
            WavePlayer& player = Wiring.Add<WavePlayer>();
            // The same number is the key of the wave entry below; the two must agree for the
            // player to find its samples.
            Wiring.Default(player, "WaveAsset", int64_t(5));
            Wiring.Default(player, "StartTime", 0.0f);
            Wiring.Default(player, "Loop", true);
            Wiring.Default(player, "NumberOfLoops", int32_t(-1));
            Wiring.Output(player, "OutLeft", "Left");
            Wiring.Output(player, "OutRight", "Right");
            Wiring.Play(player, "Play");
            // The samples are placed in the source directly, so no file is opened or decoded. This
            // is done before the graph is handed over and told to play, so the data is there for
            // the first block.
            SoundGraphSource::WaveSourceEntry& entry = Source.GetWaveSources()[5];
            // Each source has its own copy of the samples, so the 32 sources read from different
            // memory.
            entry.Samples = wave;
            entry.TotalFrames = WaveFrames;
            entry.Channels = 2;
            Source.ReplaceGraph(Wiring.Graph);
            Source.ApplyParameterPreset({});
            Source.SendPlayEvent();
        }
    };
}

// The ring reads by hand: 32 rings of 1920 samples, 480 frames each read into its stereo buffer with the
// ring's wrap.
static void SoundGraphWavePlayers_Baseline(benchmark::State& state)
{
    const std::vector<float> wave = RampWave();
    // 1920 samples are 960 stereo frames, or two blocks, so the read position goes from 0 to 960
    // and back to 0.
    std::vector<std::vector<float>> rings(PlayerSources, std::vector<float>(wave.begin(), wave.begin() + 1920));
    std::vector<std::vector<float>> stereo(PlayerSources, std::vector<float>(2 * BlockFrames));
    std::vector<int32_t> read(PlayerSources, 0);
    for (auto _ : state) {
        // The rings are never written in the loop; this keeps the compiler from treating their
        // contents as known from one block to the next.
        benchmark::ClobberMemory();
        for (int s = 0; s < PlayerSources; ++s) {
            const float* ring = rings[s].data();
            float* out = stereo[s].data();
            int32_t position = read[s];
            for (size_t frame = 0; frame < BlockFrames; ++frame) {
                out[2 * frame] = ring[position];
                out[2 * frame + 1] = ring[position + 1];
                position += 2;
                // The position moves in twos and 1920 is even, so it lands exactly on the end and
                // returns to 0. The right channel's index, one higher, stays at 1919 at most.
                if (position >= 1920)
                    position -= 1920;
            }
            // Kept per ring for the next iteration, which would otherwise read the first half
            // again.
            read[s] = position;
            benchmark::DoNotOptimize(out);
        }
    }
}
BENCHMARK(SoundGraphWavePlayers_Baseline)->Name("SoundGraphWavePlayers/Baseline");

// The same period through 32 sources: each refills its player's ring from the decoded wave, then renders the
// graph frame by frame.
static void SoundGraphWavePlayers_Subject(benchmark::State& state)
{
    const std::vector<float> wave = RampWave();
    // Held by pointer, so a source keeps its address when the vector grows and need not be
    // movable.
    std::vector<std::unique_ptr<PlayerSource>> sources;
    for (int s = 0; s < PlayerSources; ++s)
        sources.push_back(std::make_unique<PlayerSource>(wave));
    std::vector<std::vector<float>> stereo(PlayerSources, std::vector<float>(2 * BlockFrames));
    for (auto _ : state) {
        for (int s = 0; s < PlayerSources; ++s) {
            float* out = stereo[s].data();
            // One block from one source into its own buffer; 32 of these make up the period that
            // the baseline also covers per iteration.
            sources[s]->Source.ProcessInterleaved(nullptr, &out, uint32_t(BlockFrames));
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetLabel("limit=2");
}
BENCHMARK(SoundGraphWavePlayers_Subject)->Name("SoundGraphWavePlayers/Subject");

#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include <benchmark/benchmark.h>

#include "Support/SoundGraphFixtures.h"
#include "Tovin/GraphValue/ByteForm.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/SoundGraph/Nodes/MathNodes.h"
#include "Tovin/SoundGraph/Nodes/TriggerNodes.h"
#include "Tovin/SoundGraph/PrototypeSerializer.h"

using namespace Tovin;
using namespace Tovin::SoundGraph;
using Tovin::Testing::SoundGraphWiring;
using Tovin::Testing::WiredVoice;

namespace {
    constexpr size_t BlockFrames = 480;
    constexpr int MathChain = 32;

    // The voice's work by hand: the sine's phase step (sinf, fmodf), the envelope's level step and its powf,
    // their product into a stereo buffer.
    struct HandVoice {
        float Phase = 0.0f;
        float Level = 0.0f;
        int Stage = 1;
        float AttackStep = 1.0f / 480.0f;
        float DecayStep = 1.0f / 24000.0f;
        const float* Frequency;
        const float* Curve;

        void Render(float* stereo)
        {
            for (size_t frame = 0; frame < BlockFrames; ++frame) {
                float f = *Frequency;
                f = f < 0.0f ? 0.0f : f > 22000.0f ? 22000.0f : f;
                const float increment = float(double(f * 6.2831855f) * (1.0 / 48000.0));
                const float sine = sinf(Phase);
                Phase = fmodf(Phase + increment, 6.2831855f);
                float envelope = 0.0f;
                if (Stage == 1) {
                    Level += AttackStep;
                    if (Level >= 1.0f) {
                        Level = 1.0f;
                        Stage = 2;
                    }
                    envelope = powf(Level, *Curve);
                } else {
                    Level -= DecayStep;
                    if (Level <= 0.0f) {
                        Level = 0.0f;
                        Stage = 1;
                    }
                    envelope = 1.0f - powf(1.0f - Level, *Curve);
                }
                stereo[2 * frame] = stereo[2 * frame + 1] = sine * envelope;
            }
        }
    };

    // Add<float> and Multiply<float> in turn, each taking its predecessor and a constant 1.0001.
    struct MathGraph {
        SoundGraphWiring Wiring;
        const float* Out = nullptr;

        MathGraph()
        {
            NodeProcessor* previous = nullptr;
            for (int i = 0; i < MathChain; ++i) {
                const bool add = i % 2 == 0;
                NodeProcessor& node = add ? static_cast<NodeProcessor&>(Wiring.Add<Add<float>>())
                                          : static_cast<NodeProcessor&>(Wiring.Add<Multiply<float>>());
                const char* first = add ? "Value1" : "Value";
                const char* second = add ? "Value2" : "Multiplier";
                if (previous)
                    Wiring.Stream(*previous, "Out", node, first);
                else
                    Wiring.Default(node, first, 0.5f);
                Wiring.Default(node, second, 1.0001f);
                previous = &node;
            }
            Wiring.Start(false);
            Out = reinterpret_cast<const float*>(previous->GetOutputStream(Identifier("Out")).GetRawData());
        }
    };
}

static void SoundGraphProcessVoice_Baseline(benchmark::State& state)
{
    // Read through pointers, as the graph's inputs are, so the compiler cannot fold powf(x, 1) away.
    float frequency = 440.0f, curve = 1.0f;
    benchmark::DoNotOptimize(frequency);
    benchmark::DoNotOptimize(curve);
    HandVoice voice{.Frequency = &frequency, .Curve = &curve};
    std::vector<float> stereo(2 * BlockFrames);
    for (auto _ : state) {
        benchmark::ClobberMemory();
        voice.Render(stereo.data());
        benchmark::DoNotOptimize(stereo.data());
    }
}
BENCHMARK(SoundGraphProcessVoice_Baseline)->Name("SoundGraphProcessVoice/Baseline");

// Beyond the hand loop: one virtual call per processor and frame, the pending-flag tests and the reads of
// both channels through the output node's views.
static void SoundGraphProcessVoice_Subject(benchmark::State& state)
{
    WiredVoice voice(0.01f, 0.5f, true); // looping, as the hand loop does
    SoundGraph::SoundGraph& graph = *voice.Wiring.Graph;
    voice.Wiring.Start();
    const auto* left = reinterpret_cast<const float*>(graph.OutputNode.GetInputStream(Identifier("Left")).GetRawData());
    const auto* right = reinterpret_cast<const float*>(graph.OutputNode.GetInputStream(Identifier("Right")).GetRawData());
    std::vector<float> stereo(2 * BlockFrames);
    for (auto _ : state) {
        for (size_t frame = 0; frame < BlockFrames; ++frame) {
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
    const float* volatile input = &start;
    for (auto _ : state) {
        float out = 0.0f;
        for (size_t frame = 0; frame < BlockFrames; ++frame) {
            float value = *input;
            for (int i = 0; i < MathChain; ++i)
                value = i % 2 == 0 ? value + constant : value * constant;
            out += value;
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(SoundGraphProcessMath_Baseline)->Name("SoundGraphProcessMath/Baseline");

// The price of one indirect call per node and frame over the same 32 operations.
static void SoundGraphProcessMath_Subject(benchmark::State& state)
{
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
        const uint8_t* At;

        template <typename T>
        T Take()
        {
            T value;
            std::memcpy(&value, At, sizeof(T));
            At += sizeof(T);
            return value;
        }
        void Endpoints(std::vector<PrototypeEndpoint>& endpoints)
        {
            endpoints.resize(Take<uint32_t>());
            for (PrototypeEndpoint& endpoint : endpoints) {
                endpoint.EndpointID = Identifier(Take<uint32_t>());
                const uint32_t size = Take<uint32_t>();
                endpoint.DefaultValue = GraphValue::Deserialize(std::span<const uint8_t>(At, size));
                At += size;
            }
        }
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
        prototype->Connections.push_back(Testing::SoundConnection(3, UUID(0), "Play", UUID(1), "Trigger"));
        for (int i = 2; i <= BuildNodes; ++i) {
            prototype->Nodes.push_back(Testing::SoundNode("Add (Audio)", UUID(uint64_t(i)), {Testing::SoundEndpoint("Value2", 1.0f)}));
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
        Ref<SoundGraph::SoundGraph> graph = Ref<SoundGraph::SoundGraph>::Create(prototype.DebugName, prototype.ID);
        graph->Processors.reserve(prototype.Nodes.size());
        for (const PrototypeEndpoint& output : prototype.Outputs) {
            graph->AddOutputChannel(output.EndpointID);
            graph->OutputChannels.push_back(output.EndpointID);
        }
        for (size_t i = 0; i < prototype.Nodes.size(); ++i) {
            std::unique_ptr<NodeProcessor> node = i == 0 ? CreateProcessor<ADEnvelope>("AD Envelope", prototype.Nodes[i].ID)
                                                         : CreateProcessor<Add<float>>("Add (Audio)", prototype.Nodes[i].ID);
            for (const PrototypeEndpoint& value : prototype.Nodes[i].DefaultValues)
                node->DefaultValueWriters.push_back(
                    std::make_shared<Tovin::SoundGraph::StreamWriter>(&node->GetInputStream(value.EndpointID), value.EndpointID, value.DefaultValue));
            graph->Processors.push_back(std::move(node));
        }
        graph->AddRoute(graph->GetInputEvent(SoundGraph::SoundGraph::PlayEventID), graph->Processors[0]->GetInputEvent(Identifier("Trigger")));
        const Identifier out("Out"), value1("Value1");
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
    const std::vector<uint8_t> bytes = Testing::WriteSoundPrototype(*ReadPrototype());
    for (auto _ : state) {
        Ref<Prototype> prototype = Ref<Prototype>::Create();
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
        MemoryStreamReader stream(bytes);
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
        if (!graph)
            state.SkipWithError("the prototype did not build");
        benchmark::DoNotOptimize(graph.Raw());
    }
    state.SetLabel("limit=3");
}
BENCHMARK(SoundGraphBuild_Subject)->Name("SoundGraphBuild/Subject");

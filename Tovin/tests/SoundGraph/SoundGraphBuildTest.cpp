/*
 * Builds live sound graphs from prototypes and checks the road in steps: a registry name or number
 * becomes a processor, the prototype is checked and wired, and the finished graph is played.
 * Several tests start from the shared voice fixture and change it through the Voice helper, so a
 * failure points at that change. A refused build gives an empty reference, and its reason is read
 * from the log through a LogCapture opened before the build.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <typeindex>
#include <typeinfo>

#include "Support/AudioAnalysis.h"
#include "Support/LogCapture.h"
#include "Support/SoundGraphFixtures.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/SoundGraph/Factory.h"
#include "Tovin/SoundGraph/Nodes/GeneratorNodes.h"
#include "Tovin/SoundGraph/Nodes/MathNodes.h"
#include "Tovin/SoundGraph/Nodes/MusicNodes.h"
#include "Tovin/SoundGraph/Nodes/TriggerNodes.h"
#include "Tovin/SoundGraph/Nodes/ValueNodes.h"
#include "Tovin/SoundGraph/Nodes/WavePlayer.h"
#include "Tovin/SoundGraph/PrototypeSerializer.h"

using namespace Tovin;
using namespace Tovin::SoundGraph;
using Tovin::Testing::LogCapture;
using Tovin::Testing::SoundConnection;
using Tovin::Testing::SoundEndpoint;
using Tovin::Testing::SoundNode;
using Tovin::Testing::VoicePrototype;
using Tovin::Testing::WriteSoundPrototype;
using LiveGraph = Tovin::SoundGraph::SoundGraph;

namespace {

// The voice with one change made to it.
template <typename F>
Ref<Prototype> Voice(F&& change)
{
    // The change is made in place before a build sees the prototype, so a case can index the
    // fixture's own lists: Nodes[0] is the Sine with ID 1, and Nodes[2] has ID 3.
    Ref<Prototype> prototype = VoicePrototype();
    change(*prototype);
    return prototype;
}

} // namespace

TEST(SoundGraphBuild, EveryRegistryNameMakesItsClass)
{
    // Several names share a class, since audio and float variants run on the same float processor:
    // "Add (Audio)", "Add (Float to Audio)" and "Add<float>" all expect Add<float>. The wave
    // variants of Get and GetRandom expect int64_t.
    const std::pair<std::string_view, std::type_index> table[] = {
        {"WavePlayer", typeid(WavePlayer)},
        {"Add (Audio)", typeid(Add<float>)},
        {"Add (Float to Audio)", typeid(Add<float>)},
        {"Add<float>", typeid(Add<float>)},
        {"Add<int>", typeid(Add<int32_t>)},
        {"Divide<float>", typeid(Divide<float>)},
        {"Divide<int>", typeid(Divide<int32_t>)},
        {"Log", typeid(Log)},
        {"LinearToLogFrequency", typeid(LinearToLogFrequency)},
        {"FrequencyLogToLinear", typeid(FrequencyLogToLinear)},
        {"MapRange<float>", typeid(MapRange<float>)},
        {"MapRange<int>", typeid(MapRange<int32_t>)},
        {"Map Range (Audio)", typeid(MapRange<float>)},
        {"Min<float>", typeid(Min<float>)},
        {"Min<int>", typeid(Min<int32_t>)},
        {"Min (Audio)", typeid(Min<float>)},
        {"Max<float>", typeid(Max<float>)},
        {"Max<int>", typeid(Max<int32_t>)},
        {"Max (Audio)", typeid(Max<float>)},
        {"Clamp<float>", typeid(Clamp<float>)},
        {"Clamp<int>", typeid(Clamp<int32_t>)},
        {"Clamp (Audio)", typeid(Clamp<float>)},
        {"Modulo", typeid(Modulo)},
        {"Multiply (Audio by Float)", typeid(Multiply<float>)},
        {"Multiply (Audio)", typeid(Multiply<float>)},
        {"Multiply<float>", typeid(Multiply<float>)},
        {"Multiply<int>", typeid(Multiply<int32_t>)},
        {"Power", typeid(Power)},
        {"Subtract (Audio)", typeid(Subtract<float>)},
        {"Subtract<float>", typeid(Subtract<float>)},
        {"Subtract<int>", typeid(Subtract<int32_t>)},
        {"Get<float>", typeid(Get<float>)},
        {"Get<int>", typeid(Get<int32_t>)},
        {"Get (Wave)", typeid(Get<int64_t>)},
        {"GetRandom<float>", typeid(GetRandom<float>)},
        {"GetRandom<int>", typeid(GetRandom<int32_t>)},
        {"Get Random (Wave)", typeid(GetRandom<int64_t>)},
        {"Noise", typeid(Noise)},
        {"Sine", typeid(Sine)},
        {"Random<float>", typeid(Random<float>)},
        {"Random<int>", typeid(Random<int32_t>)},
        {"AD Envelope", typeid(ADEnvelope)},
        {"RepeatTrigger", typeid(RepeatTrigger)},
        {"TriggerCounter", typeid(TriggerCounter)},
        {"DelayedTrigger", typeid(DelayedTrigger)},
        {"BPM to Seconds", typeid(BPMToSeconds)},
        {"NoteToFrequency<float>", typeid(NoteToFrequency<float>)},
        {"NoteToFrequency<int>", typeid(NoteToFrequency<int32_t>)},
        {"FrequencyToNote", typeid(FrequencyToNote)},
    };
    // Equal sizes keep the table complete: a name added to the registry without a row here fails
    // before the loop starts.
    ASSERT_EQ(std::size(table), Factory::GetRegistryNames().size());
    for (const auto& [name, type] : table) {
        std::unique_ptr<NodeProcessor> processor = Factory::Create(Identifier(name), UUID(5));
        ASSERT_TRUE(processor) << name;
        // typeid on the dereferenced pointer gives the class of the object itself; on the pointer
        // it would be the same for every row.
        EXPECT_EQ(std::type_index(typeid(*processor)), type) << name;
        EXPECT_EQ(processor->DebugName, name);
        EXPECT_EQ(uint64_t(processor->ID), 5u);
    }
}

TEST(SoundGraphBuild, UnknownTypesAreNamedByNumberFromCodeAndFromAStream)
{
    const std::string line = "SoundGraph::Factory::Create - Node with type ID 1234 is not in the registry";
    {
        LogCapture log;
        EXPECT_FALSE(Factory::Create(Identifier(1234u), UUID(1)));
        EXPECT_TRUE(log.Contains(line)) << log.Text();
    }
    // Nodes[2] has ID 3, hence "node 3" in the message below. The type is set as a bare number, so
    // there is no name to log and 1234 itself must appear.
    Ref<Prototype> stored = Voice([](Prototype& p) { p.Nodes[2].TypeID = Identifier(1234u); });
    const std::vector<uint8_t> bytes = WriteSoundPrototype(*stored);
    MemoryStreamReader stream(bytes);
    Ref<Prototype> read = Ref<Prototype>::Create();
    // Reading succeeds although the type is unknown; the refusal comes when the graph is built.
    ASSERT_TRUE(SoundGraphPrototypeSerializer::Deserialize(stream, *read));
    LogCapture log;
    EXPECT_FALSE(LiveGraph::CreateFromPrototype(read));
    EXPECT_TRUE(log.Contains(line)) << log.Text();
    EXPECT_TRUE(log.Contains("Sound graph 'Voice': node 3 has type 1234, which no processor implements")) << log.Text();
}

TEST(SoundGraphBuild, EachFailureEndsTheBuildWithItsLine)
{
    struct Case {
        const char* Name;
        std::function<void(Prototype&)> Change;
        std::string Line;
    };
    // The numbers in the lines follow from the voice. It has five connections, 0 to 4, so one
    // pushed to the end is connection 5, and its two outputs make Centre the third. Nodes are
    // reported by ID, so Nodes[0] appears as node 1. Endpoints are printed as the hash of their
    // name, which is why those lines are formatted with GetHash.
    const Case cases[] = {
        {"no connections", [](Prototype& p) { p.Connections.clear(); }, "Sound graph 'Voice' is not valid: 'Play' is not routed"},
        {"an unfed input", [](Prototype& p) { p.Nodes[0].DefaultValues.pop_back(); },
         fmt::format("Sound graph 'Voice' is not valid: node 1 input {} has neither a default nor a connection",
                     Identifier("PhaseOffset").GetHash())},
        {"kind 7", [](Prototype& p) { p.Connections[1].Kind = 7; }, "Sound graph 'Voice': connection 1 has kind 7, which is not 0..6"},
        {"kind -1", [](Prototype& p) { p.Connections[0].Kind = -1; }, "Sound graph 'Voice': connection 0 has kind -1, which is not 0..6"},
        {"a missing node", [](Prototype& p) { p.Connections[0].SourceNode = UUID(99); },
         "Sound graph 'Voice': connection 0 names node 99, which the graph does not have"},
        {"a missing variable", [](Prototype& p) { p.Connections.push_back(SoundConnection(6, 0, "Gain", 3, "Value")); },
         fmt::format("Sound graph 'Voice': connection 5 reads graph input or variable {}, which the graph does not have",
                     Identifier("Gain").GetHash())},
        {"a default on no endpoint", [](Prototype& p) { p.Nodes[0].DefaultValues.push_back(SoundEndpoint("Nope", 1.0f)); },
         fmt::format("Sound graph 'Voice': node 1 (Sine) has no endpoint {}", Identifier("Nope").GetHash())},
        {"a third output", [](Prototype& p) { p.Outputs.push_back(SoundEndpoint("Centre", 0.0f)); },
         fmt::format("Sound graph 'Voice': output {} is one too many; a sound graph has a left and a right channel",
                     Identifier("Centre").GetHash())},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(LiveGraph::CreateFromPrototype(Voice(c.Change))) << c.Name;
        // The searched text is the start shared by both forms of the message, "is not valid" and
        // the one with a colon. One match means the build stopped at its first failure without
        // logging others after it.
        EXPECT_EQ(log.Count("Sound graph 'Voice"), 1u) << c.Name << ": " << log.Text();
        EXPECT_TRUE(log.Contains(c.Line)) << c.Name << ": " << log.Text();
    }
    // A null prototype and one without nodes are refused with an empty reference too; no
    // particular line is asked for.
    EXPECT_FALSE(LiveGraph::CreateFromPrototype(nullptr));
    EXPECT_FALSE(LiveGraph::CreateFromPrototype(Voice([](Prototype& p) { p.Nodes.clear(); })));
}

TEST(SoundGraphBuild, EndpointsBecomeChannelsWritersAndRamps)
{
    Ref<Prototype> prototype = Voice([](Prototype& p) {
        p.Outputs = {SoundEndpoint("A", 0.0f), SoundEndpoint("B", 0.0f)};
        // Connections 2 and 3 lead to the two outputs, so they are renamed along with them;
        // otherwise they would name channels the graph no longer has.
        p.Connections[2].DestinationEndpoint = Identifier("A");
        p.Connections[3].DestinationEndpoint = Identifier("B");
        // One float, one integer and one boolean: all three get a writer, but Pitch alone gets a
        // ramp, as the counts 3 and 1 below show.
        p.Inputs = {SoundEndpoint("Pitch", 1.0f), SoundEndpoint("Count", int32_t(2)), SoundEndpoint("On", true)};
        p.LocalVariables = {SoundEndpoint("Shared", 0.5f)};
    });
    Ref<LiveGraph> graph = LiveGraph::CreateFromPrototype(prototype);
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->OutputChannels, (std::vector<Identifier>{Identifier("A"), Identifier("B")}));
    EXPECT_EQ(graph->InputWriters.size(), 3u);
    ASSERT_EQ(graph->ParameterRamps.size(), 1u);
    // The ramp works through the input's own writer, not a second one. Writers keep the order of
    // the prototype's inputs, so Pitch is at index 0.
    EXPECT_EQ(graph->ParameterRamps.at(Identifier("Pitch")).Writer, graph->InputWriters[0].get());
    ASSERT_EQ(graph->VariableWriters.size(), 1u);
    EXPECT_EQ(graph->VariableWriters[0]->Value.GetFloat32(), 0.5f);
}

TEST(SoundGraphBuild, PlayRoutedToAWavePlayerIsValid)
{
    Ref<Prototype> prototype = Ref<Prototype>::Create();
    prototype->DebugName = "Player";
    prototype->Outputs = {SoundEndpoint("Left", 0.0f), SoundEndpoint("Right", 0.0f)};
    prototype->Nodes = {SoundNode("WavePlayer", 7,
                                  {SoundEndpoint("WaveAsset", int64_t(0)), SoundEndpoint("StartTime", 0.0f),
                                   SoundEndpoint("Loop", false), SoundEndpoint("NumberOfLoops", int32_t(-1))})};
    // Kind 3 takes the graph's Play to a node's trigger, and kind 4 takes a node's output to a
    // channel; node 0 is the graph itself. The wave handle of 0 does not stop the build.
    prototype->Connections = {SoundConnection(3, 0, "Play", 7, "Play"), SoundConnection(4, 7, "OutLeft", 0, "Left"),
                              SoundConnection(4, 7, "OutRight", 0, "Right")};
    EXPECT_TRUE(LiveGraph::CreateFromPrototype(prototype));
}

TEST(SoundGraphBuild, TheVoicePrototypeSoundsItsSine)
{
    const std::vector<float> samples = Testing::PlayLeft(VoicePrototype(), 48000);
    ASSERT_EQ(samples.size(), 48000u);
    // The band runs one octave either way from the expected 440: 220 is half of it and 880 twice.
    EXPECT_NEAR(Testing::PeakFrequency(samples, 1, 0, 48000, 220.0, 880.0), 440.0, 1.0);
    // A very faint signal could still peak at 440, so loudness is checked apart, over the first
    // 4800 samples, while the envelope is still high.
    EXPECT_GT(Testing::Rms(samples, 1, 0, 0, 4800), 0.3);
}

TEST(SoundGraphBuild, EachBuildHasProcessorsOfItsOwnAndLeavesThePrototype)
{
    Ref<Prototype> prototype = VoicePrototype();
    // Taken before the two builds and compared after them, so a build that wrote into the
    // prototype would show.
    const std::vector<uint8_t> before = WriteSoundPrototype(*prototype);
    Ref<LiveGraph> first = LiveGraph::CreateFromPrototype(prototype);
    Ref<LiveGraph> second = LiveGraph::CreateFromPrototype(prototype);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->Processors.size(), second->Processors.size());
    for (size_t i = 0; i < first->Processors.size(); ++i) {
        // The node IDs agree but the objects differ, so two graphs made from one prototype do not
        // overwrite each other's processor state.
        EXPECT_NE(first->Processors[i].get(), second->Processors[i].get());
        EXPECT_EQ(first->Processors[i]->ID, second->Processors[i]->ID);
    }
    EXPECT_EQ(WriteSoundPrototype(*prototype), before);
}

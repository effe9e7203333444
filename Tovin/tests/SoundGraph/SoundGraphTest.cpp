/*
 * Tests what a sound graph does around its nodes: writing or ramping input values, queueing output
 * events, routing events, judging its own validity, tearing down and passing on the refill
 * callback. The graphs are built through SoundGraphWiring, with nodes, defaults and links in place
 * before the graph is started or initialised. In the input tests a value goes from
 * SendInputValue() to the input's writer, and on Process() through the adder to the output that
 * GainGraph::Step() returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/SoundGraphFixtures.h"
#include "Tovin/SoundGraph/Nodes/GeneratorNodes.h"
#include "Tovin/SoundGraph/Nodes/MathNodes.h"
#include "Tovin/SoundGraph/Nodes/TriggerNodes.h"
#include "Tovin/SoundGraph/Nodes/WavePlayer.h"
#include "Tovin/SoundGraph/SoundGraph.h"

using namespace Tovin;
using namespace Tovin::SoundGraph;
using Tovin::Testing::SoundGraphWiring;
using Tovin::Testing::WiredVoice;

namespace {

// A graph whose "Gain" input (float, 0) feeds an Add<float> that adds 0: the sum shows what the input reads.
struct GainGraph {
    SoundGraphWiring Wiring;
    Add<float>* Sum = nullptr;

    // Value2 is held at 0 so that the sum equals the input exactly. Count and Flag are linked to
    // no node; they serve the test of inputs that do not ramp.
    GainGraph()
    {
        Wiring.Input("Gain", 0.0f);
        Wiring.Input("Count", int32_t(3));
        Wiring.Input("Flag", false);
        Sum = &Wiring.Add<Add<float>>();
        Wiring.InputTo("Gain", *Sum, "Value1");
        Wiring.Default(*Sum, "Value2", 0.0f);
        Wiring.Start(false);
    }
    float Step()
    {
        Wiring.Graph->Process();
        return Sum->out_Out;
    }
    const SoundGraph::StreamWriter& Writer(std::string_view name) const
    {
        // Searches by the identifier of the input that is written. An unknown name throws, which
        // gtest reports as a failed test.
        for (const auto& writer : Wiring.Graph->InputWriters)
            if (writer->DestinationID == Identifier(name))
                return *writer;
        throw std::out_of_range("no writer");
    }
};

// Counts its destruction into a shared log.
struct CountingNode : NodeProcessor {
    // The log must outlive the node, because the destructor writes to it. DebugName can still be
    // read there, since a derived destructor's body runs before the base members are destroyed.
    CountingNode(std::string name, std::vector<std::string>& log) : NodeProcessor(name, UUID()), Log(log) {}
    ~CountingNode() override { Log.push_back(DebugName); }
    std::vector<std::string>& Log;
};
struct CountingWriter : SoundGraph::StreamWriter {
    CountingWriter(std::vector<std::string>& log) : SoundGraph::StreamWriter(nullptr, Identifier("W"), 1.0f), Log(log) {}
    ~CountingWriter() override { Log.push_back("writer"); }
    std::vector<std::string>& Log;
};

} // namespace

TEST(SoundGraph, InterpolatedInputStepsToItsTargetOverTenMilliseconds)
{
    GainGraph graph;
    ASSERT_TRUE(graph.Wiring.Graph->SendInputValue(Identifier("Gain"), 1.0f, true));
    EXPECT_EQ(graph.Writer("Gain").Value.GetFloat32(), 0.0f); // the ramp writes, frame by frame
    float sum = 0.0f; // the ramp adds its increment in single precision
    // Ten milliseconds in 480 steps means 48000 frames a second. The loop covers steps 1 to 479
    // and compares exactly, so the ramp has to add the same rounded increment each frame and not
    // compute frame / 480; the second check bounds the drift.
    for (int frame = 1; frame < 480; ++frame) {
        sum += 1.0f / 480.0f;
        const float value = graph.Step();
        ASSERT_EQ(value, sum) << frame;
        ASSERT_NEAR(value, float(frame) / 480.0f, 1e-5f) << frame;
    }
    // Step 480 has to land on the target itself, not on the accumulated sum, so that rounding
    // cannot leave the input slightly off 1.
    EXPECT_EQ(graph.Step(), 1.0f);
    EXPECT_EQ(graph.Wiring.Graph->ParameterRamps.at(Identifier("Gain")).StepsLeft, 0);
    EXPECT_EQ(graph.Step(), 1.0f);
}

TEST(SoundGraph, ANewSetDuringARampRestartsOrCancelsIt)
{
    GainGraph graph;
    Ref<SoundGraph::SoundGraph>& g = graph.Wiring.Graph;
    g->SendInputValue(Identifier("Gain"), 1.0f, true);
    for (int frame = 0; frame < 200; ++frame)
        graph.Step();
    const float current = g->ParameterRamps.at(Identifier("Gain")).Current;
    ASSERT_NEAR(current, 200.0f / 480.0f, 1e-5f);
    g->SendInputValue(Identifier("Gain"), 0.0f, true);
    // The new ramp takes the full 480 steps from where the old one stood: from about 0.4167 down
    // to 0, about 0.000868 a step. The next step, the 478 in the loop and the one after it make up
    // the 480.
    EXPECT_EQ(g->ParameterRamps.at(Identifier("Gain")).StepsLeft, 480);
    EXPECT_NEAR(graph.Step(), current - current / 480.0f, 1e-6f);
    for (int frame = 1; frame < 479; ++frame)
        graph.Step();
    EXPECT_EQ(graph.Step(), 0.0f);

    g->SendInputValue(Identifier("Gain"), 1.0f, true);
    graph.Step();
    g->SendInputValue(Identifier("Gain"), 0.25f, false);
    EXPECT_EQ(graph.Writer("Gain").Value.GetFloat32(), 0.25f); // at once
    // With no steps left the next two frames keep 0.25; a ramp still running would write over it.
    EXPECT_EQ(g->ParameterRamps.at(Identifier("Gain")).StepsLeft, 0);
    EXPECT_EQ(graph.Step(), 0.25f);
    EXPECT_EQ(graph.Step(), 0.25f);
}

TEST(SoundGraph, OtherInputsAreWrittenAtOnceAndWrongSendsChangeNothing)
{
    GainGraph graph;
    Ref<SoundGraph::SoundGraph>& g = graph.Wiring.Graph;
    // Asking for a ramp on an integer or a bool succeeds, yet the value is there at once. For
    // Count the test also shows that no ramp entry is made.
    EXPECT_TRUE(g->SendInputValue(Identifier("Count"), int32_t(9), true));
    EXPECT_EQ(graph.Writer("Count").Value.GetInt32(), 9);
    EXPECT_TRUE(g->SendInputValue(Identifier("Flag"), true, true));
    EXPECT_TRUE(graph.Writer("Flag").Value.GetBool());
    EXPECT_FALSE(g->ParameterRamps.contains(Identifier("Count")));

    // The address is kept to show that a refused send neither changes the value nor replaces its
    // storage.
    const void* storage = graph.Writer("Gain").Value.GetRawData();
    EXPECT_FALSE(g->SendInputValue(Identifier("Nope"), 1.0f, false));
    EXPECT_FALSE(g->SendInputValue(Identifier("Gain"), int32_t(5), false)); // another type: refused
    EXPECT_TRUE(graph.Writer("Gain").Value.IsFloat32());
    EXPECT_EQ(graph.Writer("Gain").Value.GetFloat32(), 0.0f);
    EXPECT_EQ(graph.Writer("Gain").Value.GetRawData(), storage);
    EXPECT_EQ(graph.Step(), 0.0f);
}

TEST(SoundGraph, FinishedEventsQueueWithTheirFramesAndAFullQueueDropsTheRest)
{
    SoundGraphWiring wiring;
    wiring.Add<SoundGraph::Sine>();
    Ref<SoundGraph::SoundGraph>& g = wiring.Graph;
    // Set by hand because no frame is processed in this test; both events fired below must carry
    // this index.
    g->FrameIndex = 7;
    NodeProcessor::OutputEvent& finished = g->GetOutputEvent(SoundGraph::SoundGraph::OnFinishedEventID);
    finished.Fire(1.0f);
    finished.Fire(1.0f);
    struct Drained {
        std::vector<uint64_t> Frames;
        std::vector<float> Values;
    } drained;
    // The callbacks capture nothing, so their state comes through the context pointer, here the
    // address of drained.
    auto onEvent = [](void* context, uint64_t frame, Identifier id, const GraphValue::ValueView& value) {
        EXPECT_EQ(id, Identifier("OnFinished"));
        static_cast<Drained*>(context)->Frames.push_back(frame);
        static_cast<Drained*>(context)->Values.push_back(value.GetFloat32());
    };
    auto onMessage = [](void*, uint64_t, const char*) { ADD_FAILURE() << "no message was posted"; };
    g->DispatchOutgoing(&drained, onEvent, onMessage);
    EXPECT_EQ(drained.Frames, (std::vector<uint64_t>{7, 7}));
    EXPECT_EQ(drained.Values, (std::vector<float>{1.0f, 1.0f}));

    // One more than the 1024 events the queue holds, so exactly one is lost.
    for (int i = 0; i < 1025; ++i)
        finished.Fire(1.0f);
    drained = {};
    g->DispatchOutgoing(&drained, onEvent, onMessage);
    EXPECT_EQ(drained.Frames.size(), 1024u);
}

TEST(SoundGraph, RoutesAndEventConnectionsKeepTheirOrder)
{
    SoundGraphWiring wiring;
    TriggerCounter& a = wiring.Add<TriggerCounter>();
    TriggerCounter& b = wiring.Add<TriggerCounter>();
    for (TriggerCounter* counter : {&a, &b}) {
        wiring.Default(*counter, "StartValue", 0.0f);
        wiring.Default(*counter, "StepSize", 1.0f);
        wiring.Default(*counter, "ResetCount", int32_t(0));
    }
    wiring.Play(a, "Trigger");
    wiring.Play(b, "Trigger"); // replaces the first route
    RepeatTrigger& source = wiring.Add<RepeatTrigger>();
    wiring.Default(source, "Period", 1.0f);
    wiring.Listen(source, "Trigger", "X");
    wiring.Listen(source, "Trigger", "Y");
    wiring.Start();
    // One firing of the source during Run(1) gives two events, one per listener, in the order of
    // the Listen() calls. A second listener joins the first, whereas the second Play() above took
    // over the route.
    source.GetInputEvent(Identifier("Start"))(1.0f);
    wiring.Run(1);
    EXPECT_EQ(a.out_Count, 0);
    EXPECT_EQ(b.out_Count, 1);
    const auto& events = wiring.Probe().Events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Label, "X");
    EXPECT_EQ(events[1].Label, "Y");
}

TEST(SoundGraph, ValidOnlyWithProcessorsARoutedPlayAndEveryInputFed)
{
    SoundGraphWiring empty;
    EXPECT_FALSE(empty.Graph->IsValid());

    // This graph and the next start from the complete voice and have one thing spoiled, so the
    // refusal can be put down to that. The untouched voice at the end is the control.
    WiredVoice unrouted;
    unrouted.Wiring.Graph->GetInputEvent(SoundGraph::SoundGraph::PlayEventID).Handler = nullptr;
    EXPECT_FALSE(unrouted.Wiring.Graph->IsValid());

    WiredVoice unfed;
    SoundGraph::Sine& sine = unfed.Wiring.Add<SoundGraph::Sine>();
    unfed.Wiring.Default(sine, "Frequency", 220.0f); // PhaseOffset has neither default nor link
    EXPECT_FALSE(unfed.Wiring.Graph->IsValid());

    WiredVoice voice;
    EXPECT_TRUE(voice.Wiring.Graph->IsValid());
}

TEST(SoundGraph, TeardownDestroysTheProcessorsInListOrderAfterTheWriters)
{
    std::vector<std::string> log;
    {
        SoundGraphWiring wiring;
        for (const char* name : {"first", "second", "third"})
            wiring.Graph->Processors.push_back(std::make_unique<CountingNode>(name, log));
        wiring.Graph->InputWriters.push_back(std::make_unique<CountingWriter>(log));
    }
    // The C++ standard does not fix the order in which a vector destroys its elements, so a graph
    // that left this to the vector could differ between standard libraries. The log is declared
    // outside the inner scope because the destructors write to it.
    EXPECT_EQ(log, (std::vector<std::string>{"writer", "first", "second", "third"}));
}

TEST(SoundGraph, RefillCallbackReachesOnlyTheWavePlayers)
{
    SoundGraphWiring wiring;
    WavePlayer& player = wiring.Add<WavePlayer>();
    wiring.Default(player, "WaveAsset", int64_t(0));
    wiring.Default(player, "StartTime", 0.0f);
    wiring.Default(player, "Loop", false);
    wiring.Default(player, "NumberOfLoops", int32_t(0));
    SoundGraph::Sine& sine = wiring.Add<SoundGraph::Sine>();
    wiring.Default(sine, "Frequency", 440.0f);
    wiring.Default(sine, "PhaseOffset", 0.0f);
    struct Call {
        void* UserData = nullptr;
        uint32_t Frames = 0;
    } call;
    wiring.Graph->SetRefillWavePlayerBufferCallback(
        [](Audio::WaveSource*, void* userData, uint32_t frames) {
            static_cast<Call*>(userData)->UserData = userData;
            static_cast<Call*>(userData)->Frames = frames;
            return true;
        },
        &call, 960);
    wiring.Graph->Init();
    ASSERT_EQ(wiring.Graph->WavePlayers, (std::vector<WavePlayer*>{&player}));
    ASSERT_TRUE(player.Source.RefillCallback);
    // The player's callback takes just the wave source; the user data and the 960 frames given
    // above are added on the way to the lambda.
    EXPECT_TRUE(player.Source.RefillCallback(nullptr));
    EXPECT_EQ(call.UserData, &call);
    EXPECT_EQ(call.Frames, 960u);
}

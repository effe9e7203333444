/*
 * Renders a sound graph source block by block, with the test acting as the device thread. Control
 * calls such as ReplaceGraph, ApplyParameterPreset, SetParameter and SendPlayEvent leave work that
 * the next block picks up. Events and messages travel the other way: rendering stores them and
 * Update delivers them. Sound needs a graph, an applied preset and a play event, and the last test
 * runs both sides on real threads at once.
 */
#include <gtest/gtest.h>

// The allocation counter of this program is GraphTest.cpp's include of Support/CountingAllocator.h.

#include <atomic>
#include <thread>

#include "Support/AudioAnalysis.h"
#include "Support/AllocationCount.h"
#include "Support/LogCapture.h"
#include "Support/SoundGraphFixtures.h"
#include "Tovin/Audio/SoundGraphSource.h"

using namespace Tovin;
using namespace Tovin::Testing;
using GraphValue::Value;

namespace {

// A source rendered by the test, which acts as the device thread.
struct SourceRig {
    SoundGraphSource Source;
    std::vector<float> Block(uint32_t frames = 480)
    {
        // Two samples per frame, prefilled with 9 so that a source that leaves the buffer
        // untouched is not mistaken for a silent one.
        std::vector<float> out(size_t(frames) * 2, 9.0f);
        float* buffer = out.data();
        Source.ProcessInterleaved(nullptr, &buffer, frames);
        return out;
    }
    static double Peak(const std::vector<float>& samples)
    {
        double peak = 0.0;
        for (float sample : samples)
            peak = std::max(peak, double(std::abs(sample)));
        return peak;
    }
};

PropertySet Preset(float frequency)
{
    PropertySet preset;
    preset.SetValue("Frequency", Value(frequency));
    return preset;
}

} // namespace

TEST(SoundGraphSource, SilentUntilAPresetAppliesWhichTakesNoRamp)
{
    InputVoice voice;
    SourceRig rig;
    // Without a graph there is nothing to receive the event or the preset, so both calls are
    // refused.
    EXPECT_FALSE(rig.Source.SendPlayEvent());
    EXPECT_FALSE(rig.Source.ApplyParameterPreset(Preset(660.0f)));
    rig.Source.ReplaceGraph(voice.Graph());
    // The event is accepted before a preset exists and is kept: the silent blocks do not use it
    // up, and the voice starts once the preset arrives, without a second event.
    ASSERT_TRUE(rig.Source.SendPlayEvent());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(SourceRig::Peak(rig.Block()), 0.0) << i;
    EXPECT_FALSE(rig.Source.IsPlaying());

    ASSERT_TRUE(rig.Source.ApplyParameterPreset(Preset(660.0f)));
    const std::vector<float> played = rig.Block(4800);
    EXPECT_TRUE(rig.Source.IsPlaying());
    EXPECT_EQ(voice.Input("Frequency"), 660.0f);
    // No steps left means the preset's value was set directly, so the voice does not glide up to
    // its first pitch.
    EXPECT_EQ(voice.Graph()->ParameterRamps.at(Identifier("Frequency")).StepsLeft, 0);
    EXPECT_NEAR(PeakFrequency(played, 2, 0, 48000, 300.0, 1000.0), 660.0, 1.0);
    EXPECT_GT(SourceRig::Peak(played), 0.5);
}

TEST(SoundGraphSource, ParametersRampFromTheNextBlockAndChangesBeforeABlockAllArrive)
{
    InputVoice voice;
    SourceRig rig;
    rig.Source.ReplaceGraph(voice.Graph());
    // A parameter is set among those of the last preset.
    PropertySet preset = Preset(440.0f);
    preset.SetValue("BaseFrequency", Value(100.0f));
    ASSERT_TRUE(rig.Source.ApplyParameterPreset(preset));
    // Lets the preset take effect first, so that the change below is a ramp from 440.
    rig.Block();

    ASSERT_TRUE(rig.Source.SetParameter(Identifier("Frequency").GetHash(), Value(880.0f)));
    EXPECT_EQ(voice.Input("Frequency"), 440.0f);
    // The ramp spans 480 frames, so after 240 of them the input is halfway from 440 to 880, at
    // 660.
    rig.Block(240);
    EXPECT_NEAR(voice.Input("Frequency"), 660.0f, 1.0f);
    rig.Block(240);
    EXPECT_EQ(voice.Input("Frequency"), 880.0f);

    // Two inputs set before one block both reach the graph.
    ASSERT_TRUE(rig.Source.SetParameter(Identifier("Frequency").GetHash(), Value(220.0f)));
    ASSERT_TRUE(rig.Source.SetParameter(Identifier("BaseFrequency").GetHash(), Value(50.0f)));
    rig.Block();
    EXPECT_EQ(voice.Input("Frequency"), 220.0f);
    EXPECT_EQ(voice.Input("BaseFrequency"), 50.0f);
}

TEST(SoundGraphSource, UnknownNamesIdsAndTypesAreRefused)
{
    InputVoice voice;
    SourceRig rig;
    rig.Source.ReplaceGraph(voice.Graph());
    LogCapture log;
    PropertySet spaced;
    // The preset's name has a space that the graph input BaseFrequency lacks, and they still
    // match.
    spaced.SetValue("Base Frequency", Value(75.0f));
    ASSERT_TRUE(rig.Source.ApplyParameterPreset(spaced));
    rig.Block();
    EXPECT_EQ(voice.Input("BaseFrequency"), 75.0f);

    // Keeps the valid entry next to the unknown one: a single unknown name refuses the whole
    // preset.
    PropertySet missing = spaced;
    missing.SetValue("Missing Input", Value(1.0f));
    EXPECT_FALSE(rig.Source.ApplyParameterPreset(missing));
    EXPECT_TRUE(log.Contains("warning: [SoundGraphSource] ApplyParameterPreset - SoundGraphSource doesn't have parameter 'Missing Input'"))
        << log.Text();

    EXPECT_FALSE(rig.Source.SetParameter(7, Value(1.5f)));
    // The id is known here but an int32 is given for a float32 input; it is refused, not
    // converted, and logged with a different message than an unknown id.
    EXPECT_FALSE(rig.Source.SetParameter(Identifier("Frequency").GetHash(), Value(int32_t(3))));
    const std::string frequency = std::to_string(Identifier("Frequency").GetHash());
    EXPECT_EQ(log.ConsoleCount("warning: SetParameter(parameterID 7, value 1.5) - Parameter with ID 7 doesn't exist in current context."), 1u)
        << log.ConsoleText();
    EXPECT_EQ(log.ConsoleCount("warning: SetParameter(parameterID " + frequency + ", value 3) - Parameter with ID " + frequency +
                               " takes a float32 value."),
              1u)
        << log.ConsoleText();
    rig.Block();
    // Frequency was in no accepted preset, so it still has the voice's 440.
    EXPECT_EQ(voice.Input("Frequency"), 440.0f);
}

TEST(SoundGraphSource, PlayIsSentWithTwoAndOnFinishedSuspendsTheSource)
{
    SoundGraphWiring wiring{"Probe"};
    wiring.Probe().AddEvent("Play");
    wiring.Play(wiring.Probe(), "Play");
    SourceRig rig;
    rig.Source.ReplaceGraph(wiring.Graph);
    // An empty preset is enough to get the graph processed, and frames are counted even before a
    // play event.
    rig.Source.ApplyParameterPreset({});
    rig.Block();
    rig.Block();
    ASSERT_EQ(rig.Source.GetFramesPlayed(), 960u);
    rig.Source.SendPlayEvent();
    rig.Block();
    ASSERT_EQ(wiring.Probe().Events.size(), 1u);
    EXPECT_EQ(wiring.Probe().Events[0].Value, 2.0f);
    // The play event restarts the count: 480 for the block just rendered, not 960 + 480 = 1440.
    EXPECT_EQ(rig.Source.GetFramesPlayed(), 480u);

    InputVoice voice(0.005f); // over within the first block
    SourceRig played;
    played.Source.ReplaceGraph(voice.Graph());
    played.Source.ApplyParameterPreset(Preset(440.0f));
    played.Source.SendPlayEvent();
    EXPECT_GT(SourceRig::Peak(played.Block()), 0.5);
    // Rendering merely records that the graph ended; Update turns that into IsFinished. IsPlaying
    // changes later still, when the next block comes out silent and suspends the source.
    EXPECT_FALSE(played.Source.IsFinished());
    played.Source.Update(0.01f);
    EXPECT_TRUE(played.Source.IsFinished());
    EXPECT_TRUE(played.Source.IsPlaying());
    EXPECT_EQ(SourceRig::Peak(played.Block()), 0.0);
    EXPECT_TRUE(played.Source.IsSuspended());
    EXPECT_TRUE(played.Source.HasStoppedPlaying());

    // Resuming clears what the last play left.
    played.Source.SuspendProcessing(false);
    EXPECT_FALSE(played.Source.IsFinished());
    EXPECT_FALSE(played.Source.IsSuspended());
}

TEST(SoundGraphSource, OneEventAndOneMessageWaitAtATimeAndMessagesLogByTheirFirstCharacter)
{
    SourceRig rig;
    std::vector<uint64_t> frames;
    rig.Source.OnGraphEvent = [&](uint64_t frame, Identifier, const GraphValue::ValueView& value) {
        frames.push_back(frame);
        EXPECT_EQ(value.GetFloat32(), 2.0f);
    };
    float two = 2.0f;
    // The view is built from the address of two, which therefore has to outlive it.
    const GraphValue::ValueView value = NodeGraph::ScalarView(GraphValue::Kind::Float32, &two);
    SoundGraphSource::HandleEvent(&rig.Source, 3, Identifier("A"), value);
    // Arrives before Update has delivered the event of frame 3, so it is dropped.
    SoundGraphSource::HandleEvent(&rig.Source, 4, Identifier("B"), value);
    LogCapture log;
    SoundGraphSource::HandleConsole(&rig.Source, 5, "*careful");
    SoundGraphSource::HandleConsole(&rig.Source, 6, "!dropped");
    rig.Source.Update(0.01f);
    EXPECT_EQ(frames, (std::vector<uint64_t>{3}));
    // Comparing the whole text also proves that the second message was dropped. A leading * logs a
    // warning, ! an error and anything else a trace, and the character stays in the message.
    EXPECT_EQ(log.Text(), "warning: [Sound Graph] Frame index: 5\n    Message: *careful\n");

    for (const char* text : {"!broken", "plain"})
        SoundGraphSource::HandleConsole(&rig.Source, 7, text), rig.Source.Update(0.01f);
    EXPECT_TRUE(log.Contains("error: [Sound Graph] Frame index: 7\n    Message: !broken\n"));
    EXPECT_TRUE(log.Contains("trace: [Sound Graph] Frame index: 7\n    Message: plain\n"));
}

TEST(SoundGraphSource, LargeBlocksRenderInPiecesWithoutAGap)
{
    // Two separate voices, because rendering advances a graph's state and both runs must start
    // equal.
    InputVoice voice(2.0f);
    InputVoice same(2.0f);
    SourceRig large;
    SourceRig small;
    for (auto [rig, graph] : {std::pair{&large, voice.Graph()}, std::pair{&small, same.Graph()}}) {
        rig->Source.ReplaceGraph(graph);
        rig->Source.ApplyParameterPreset(Preset(440.0f));
        rig->Source.SendPlayEvent();
    }
    std::vector<float> pieces = large.Block(1000);
    std::vector<float> blocks;
    for (uint32_t frames : {480u, 480u, 40u}) {
        const std::vector<float> block = small.Block(frames);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    // Exact equality is intended: 1000 frames in one call must match 480 + 480 + 40 sample for
    // sample.
    EXPECT_EQ(pieces, blocks);
}

// The device thread renders throughout while the control thread replaces the graph, resumes and sets
// parameters, as the audio engine does; the device thread neither allocates nor sees a freed graph.
TEST(SoundGraphSource, ReplacingAndSettingWhileBlocksRenderIsSafeAndAllocatesNothingOnTheDeviceThread)
{
    InputVoice first(60.0f); // longer than the test: "OnFinished" would suspend the source
    InputVoice second(60.0f);
    SourceRig rig;
    rig.Source.ReplaceGraph(first.Graph());
    rig.Source.ApplyParameterPreset(Preset(440.0f));
    rig.Source.SendPlayEvent();
    rig.Block();

    std::atomic<int> blocks{0};
    std::atomic<bool> stop{false};
    size_t allocations = 0;
    std::thread device([&] {
        // The buffer is allocated before counting starts, so the count covers the rendering loop
        // alone.
        std::vector<float> out(960);
        float* buffer = out.data();
        AllocationCount count;
        // Runs until stop is set and at least 200 blocks are done, whichever comes later.
        while (blocks.load() < 200 || !stop.load()) {
            rig.Source.ProcessInterleaved(nullptr, &buffer, 480);
            blocks.fetch_add(1);
        }
        allocations = count.Stop();
    });
    // Suspends around the swap, then resumes before sending the preset and the play event to the
    // new graph.
    rig.Source.SuspendProcessing(true);
    rig.Source.ReplaceGraph(second.Graph());
    rig.Source.SuspendProcessing(false);
    rig.Source.ApplyParameterPreset(Preset(440.0f));
    rig.Source.SendPlayEvent();
    for (int i = 0; i < 1000; ++i) {
        rig.Source.SetParameter(Identifier("Frequency").GetHash(), Value(400.0f + float(i % 100)));
        if (i % 10 == 0)
            rig.Source.Update(0.01f);
    }
    // Makes sure enough blocks have run alongside the control calls before the last value is set.
    while (blocks.load() < 200)
        std::this_thread::yield();
    rig.Source.SetParameter(Identifier("Frequency").GetHash(), Value(1000.0f));
    // One block may already be under way when the value is set, so waiting for three leaves at
    // least two that start afterwards and can finish the ramp to 1000.
    const int until = blocks.load() + 3;
    while (blocks.load() < until)
        std::this_thread::yield();
    stop = true;
    // The join comes before allocations is read, since that is a plain variable written by the
    // other thread.
    device.join();
    rig.Source.Update(0.01f);

    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(rig.Source.GetProcessingGraph(), second.Graph().Raw());
    EXPECT_EQ(second.Input("Frequency"), 1000.0f);
    // Only the test's own reference is left on the old graph.
    EXPECT_EQ(first.Graph()->GetRefCount(), 1u);
}

/*
 * Renders a 1 kHz sine through filter nodes in a hand-driven audio graph and compares the output
 * with the input. The fixture links the source straight to the endpoint, and Splice() names that
 * link so that Initialize can put a filter into it. A second filter is chained by naming the first
 * filter's node as the source of its splice.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Audio/AudioTestGraph.h"
#include "Support/AudioAnalysis.h"
#include "Support/LogCapture.h"
#include "Tovin/Audio/DSP/PassFilters.h"

using namespace Tovin;
using namespace Tovin::Audio;
using Tovin::Testing::ManualAudioEngine;
using Tovin::Testing::SamplesNode;

namespace {

double Decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// A 1 kHz stereo sine through a filter spliced between the source and the endpoint.
struct FilterFixture {
    ManualAudioEngine Engine;
    SamplesNode Source;
    std::vector<float> Input = Testing::Sine(1000.0, 48000, 48000 * 2, 2);

    FilterFixture()
    {
        Source.Init(Engine.Graph(), 2, Input);
        MiniAudio::AttachBus({&Source, 0}, Engine.Binding().GetEndpoint());
    }
    // The destructor body runs before the members are destroyed, so the source leaves the graph
    // while Engine still exists.
    ~FilterFixture() { Source.Uninit(); }
    FilterSplice Splice() { return {&Engine.Graph().GetEndpoint(), 0, &Source, 0}; }
    // Level of 0.5 s of output after the filter settled, against the input's.
    double GainDecibels()
    {
        // 24000 frames are 0.5 s at 48 kHz. The level is taken from frame 4800 on, which leaves
        // out the first 0.1 s, where the filter's transient would distort it. Equal levels give 0
        // dB.
        std::vector<float> out = Engine.Render(24000);
        return Decibels(Testing::Rms(out, 2, 0, 4800) / Testing::Rms(Input, 2, 0, 0, 24000));
    }
};

} // namespace

TEST(PassFilters, FilterValueToCutoffIsLogarithmicFrom20HzToNyquist)
{
    // The middle of a logarithmic range is its geometric mean: sqrt(20 * 24000) = 692.8. A value
    // above 1 stays at Nyquist, 24000 Hz for a rate of 48000.
    struct Case {
        float Value;
        float Expected;
        float Tolerance;
    } cases[] = {{0.0f, 20.0f, 1e-3f}, {0.5f, 692.8f, 0.1f}, {1.0f, 24000.0f, 1e-2f}, {1.5f, 24000.0f, 1e-2f}};
    for (const Case& c : cases)
        EXPECT_NEAR(FilterValueToCutoff(c.Value, 48000), c.Expected, c.Tolerance) << c.Value;
}

TEST(PassFilters, EighthOrderFiltersAttenuateByTheButterworthAmount)
{
    FilterFixture fixture;
    LowPassFilter lowPass;
    lowPass.SetCutoff(500.0);
    ASSERT_TRUE(lowPass.Initialize(fixture.Splice()));
    EXPECT_EQ(lowPass.GetOrder(), 8u);
    // The tone lies one octave above the cutoff, so order 8 gives 10 * log10(1 + 2^16) = 48.2 dB
    // of loss. The high-pass below has its cutoff one octave above the tone and loses the same.
    EXPECT_NEAR(fixture.GainDecibels(), -48.2, 1.0);
    lowPass.Release();

    // Re-spliced: source -> high-pass -> endpoint.
    MiniAudio::AttachBus({&fixture.Source, 0}, fixture.Engine.Binding().GetEndpoint());
    HighPassFilter highPass;
    highPass.SetCutoff(2000.0);
    ASSERT_TRUE(highPass.Initialize(fixture.Splice()));
    EXPECT_NEAR(fixture.GainDecibels(), -48.2, 1.0);
    // A retune reaches every section, so at 100 Hz the tone passes.
    highPass.SetCutoff(100.0);
    EXPECT_NEAR(fixture.GainDecibels(), 0.0, 0.1);
    EXPECT_EQ(highPass.GetAppliedCutoff(), 100.0);
}

TEST(PassFilters, NyquistLowPassAndZeroHighPassAreBitExact)
{
    FilterFixture fixture;
    LowPassFilter lowPass; // 24000 Hz until set
    HighPassFilter highPass; // 0 Hz until set
    ASSERT_TRUE(lowPass.Initialize(fixture.Splice()));
    // The chain becomes source, low-pass, high-pass, endpoint, so one render covers both filters.
    ASSERT_TRUE(highPass.Initialize({&fixture.Engine.Graph().GetEndpoint(), 0, lowPass.GetNode(), 0}));
    lowPass.SetCutoff(FilterValueToCutoff(1.0f, 48000));
    std::vector<float> out = fixture.Engine.Render(4800);
    // Comparing bytes leaves no tolerance: a filter that still ran its arithmetic at these cutoffs
    // could fail by a single rounding.
    ASSERT_EQ(std::memcmp(out.data(), fixture.Input.data(), out.size() * sizeof(float)), 0);
}

TEST(PassFilters, SameCutoffTwiceRetunesOnce)
{
    FilterFixture fixture;
    LowPassFilter lowPass;
    ASSERT_TRUE(lowPass.Initialize(fixture.Splice()));
    lowPass.SetCutoff(1000.0);
    lowPass.SetCutoff(1000.0);
    // The count is 1 after Initialize and two equal calls, so neither the splice nor the repeated
    // value adds a retune.
    EXPECT_EQ(lowPass.GetNode()->GetRetuneCount(), 1u);
    // Without a node only the target is kept, and the next splice uses it.
    HighPassFilter highPass;
    highPass.SetCutoff(300.0);
    EXPECT_EQ(highPass.GetNode(), nullptr);
    ASSERT_TRUE(highPass.Initialize({&fixture.Engine.Graph().GetEndpoint(), 0, lowPass.GetNode(), 0}));
    EXPECT_EQ(highPass.GetNode()->GetCutoff(), 300.0);
}

TEST(PassFilters, SpliceIntoMismatchedBusFailsAndKeepsTheOldLink)
{
    FilterFixture fixture;
    Testing::RecorderNode mono;
    ASSERT_EQ(mono.Init(fixture.Engine.Graph(), 1), Graph::Result::Success);
    Testing::LogCapture log;
    LowPassFilter lowPass;
    // The source has two channels and the recorder's input has one. A failed attach must leave no
    // half-built node behind and must not have cut the source's existing link.
    EXPECT_FALSE(lowPass.Initialize({&mono, 0, &fixture.Source, 0}));
    EXPECT_EQ(lowPass.GetNode(), nullptr);
    EXPECT_TRUE(log.ConsoleText().find("Node attach failed") != std::string::npos) << log.ConsoleText();
    EXPECT_EQ(fixture.Source.GetOutputDestination(0), &fixture.Engine.Graph().GetEndpoint());
    std::vector<float> out = fixture.Engine.Render(480);
    EXPECT_EQ(out[2 * 10], fixture.Input[2 * 10]);
    mono.Uninit();
}

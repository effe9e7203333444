/*
 * Compares the reverb model with an independent copy of its loop, then checks decay, freezing,
 * memory tracking and the node that adds a pre-delay in front of it. Signals are interleaved
 * stereo, and the model gets two channel pointers with a stride of 2. The model keeps its delay
 * lines between calls, which the freeze test uses by filling them with noise first. The node tests
 * run through a real graph, with the wet level at zero when the delay has to be exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "Audio/AudioTestGraph.h"
#include "Support/AudioAnalysis.h"
#include "Support/LogCapture.h"
#include "Tovin/Audio/DSP/AudioAllocation.h"
#include "Tovin/Audio/DSP/Reverb.h"

using namespace Tovin;
using namespace Tovin::Audio;
using Tovin::Testing::ManualAudioEngine;
using Tovin::Testing::SamplesNode;

namespace {

// The fixed seed gives the same signal on each run, so a mismatch can be repeated.
std::vector<float> Noise(size_t frames, uint32_t seed = 7)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    std::vector<float> out(frames * 2);
    for (float& v : out)
        v = value(random);
    return out;
}

// The published reverb loop, written out independently: same tuning, scaling and denormal guard.
struct ReferenceReverb {
    // A ring buffer with one position for reading and writing. Store is the damping state of a
    // comb; the allpasses leave it unused.
    struct Line {
        std::vector<float> Buffer;
        int Index = 0;
        float Store = 0.0f;
    };
    Line Combs[2][8], Allpasses[2][4];
    // With room size and damping at 0.5 this gives a feedback of 0.84 and damping factors of 0.2
    // and 0.8. They have to equal the model's defaults, or the bitwise comparison fails.
    float Feedback = 0.5f * 0.28f + 0.7f, Damp1 = 0.5f * 0.4f, Damp2 = 1.0f - 0.5f * 0.4f;
    // At full width Wet1 is 1 and Wet2 is 0, so neither side's reverb leaks into the other.
    float Wet1 = 1.0f / 3.0f * 3.0f * (1.0f / 2.0f + 0.5f), Wet2 = 0.0f, Dry = 0.0f, Gain = 0.015f;

    // The mask picks the exponent bits of an IEEE single. They are all zero for zeros and
    // denormals, so 1e-40 becomes 0 while normal values pass unchanged. Decaying loops would
    // otherwise linger in slow denormal arithmetic.
    static float Flush(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return (bits & 0x7f800000u) == 0 ? 0.0f : v;
    }
    // Lengths are given for 44100 Hz and cut to whole samples after scaling: at 48000 Hz, 1116
    // becomes 1214.7 and so 1214. The right channel's lines are 23 samples longer before scaling,
    // which makes the two sides differ.
    explicit ReferenceReverb(double rate)
    {
        const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        const int allpasses[4] = {556, 441, 341, 225};
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < 8; ++i)
                Combs[c][i].Buffer.assign(size_t(double(combs[i] + 23 * c) / (44100.0 / rate)), 0.0f);
            for (int i = 0; i < 4; ++i)
                Allpasses[c][i].Buffer.assign(size_t(double(allpasses[i] + 23 * c) / (44100.0 / rate)), 0.0f);
        }
    }
    // Returns the delayed sample, so an input is first heard one buffer length later. What goes
    // back is damped first: from an empty state a delayed 1.0 sets Store to 0.8, and 0.8 * 0.84 =
    // 0.672 is added to the new input.
    float Comb(Line& l, float in)
    {
        float y = Flush(l.Buffer[l.Index]);
        l.Store = Flush(y * Damp2 + l.Store * Damp1);
        l.Buffer[l.Index] = in + l.Store * Feedback;
        if (++l.Index >= int(l.Buffer.size()))
            l.Index = 0;
        return y;
    }
    // An impulse of 1 comes out at once as -1, and after one buffer length as 1 with 0.5 written
    // back.
    static float Allpass(Line& l, float in)
    {
        float b = Flush(l.Buffer[l.Index]);
        float out = b - in;
        l.Buffer[l.Index] = in + b * 0.5f;
        if (++l.Index >= int(l.Buffer.size()))
            l.Index = 0;
        return out;
    }
    void Process(const float* in, float* out, size_t frames)
    {
        for (size_t f = 0; f < frames; ++f) {
            const float l = in[2 * f], r = in[2 * f + 1];
            const float x = (l + r) * Gain;
            float outL = 0, outR = 0;
            // The combs run in parallel and are summed; the allpasses then run in series. Float
            // addition depends on its order, so the order of these loops is part of the bitwise
            // result.
            for (int i = 0; i < 8; ++i) {
                outL += Comb(Combs[0][i], x);
                outR += Comb(Combs[1][i], x);
            }
            for (int i = 0; i < 4; ++i) {
                outL = Allpass(Allpasses[0][i], outL);
                outR = Allpass(Allpasses[1][i], outR);
            }
            out[2 * f] = outL * Wet1 + outR * Wet2 + l * Dry;
            out[2 * f + 1] = outR * Wet1 + outL * Wet2 + r * Dry;
        }
    }
};

std::vector<float> RunModel(DSP::ReverbModel& model, const std::vector<float>& in)
{
    std::vector<float> out(in.size());
    model.ProcessReplace(in.data(), in.data() + 1, out.data(), out.data() + 1, int32_t(in.size() / 2), 2);
    return out;
}

} // namespace

TEST(ReverbModel, LinesScaleWithTheRateAndDefaultsAreStoredScaled)
{
    DSP::ReverbModel at48(48000.0), at441(44100.0);
    EXPECT_EQ(at48.GetComb(0, 0).GetBufferSize(), 1214);
    EXPECT_EQ(at441.GetComb(0, 0).GetBufferSize(), 1116);
    EXPECT_EQ(at48.GetComb(1, 0).GetBufferSize(), 1239);
    // The stored values are the scaled ones: 0.5 * 0.28 + 0.7 = 0.84, 0.5 * 0.4 = 0.2 and 1/3 * 3
    // = 1. The plain getters below must undo that scaling.
    EXPECT_FLOAT_EQ(at48.GetStoredRoomSize(), 0.84f);
    EXPECT_FLOAT_EQ(at48.GetStoredDamp(), 0.2f);
    EXPECT_FLOAT_EQ(at48.GetStoredWet(), 1.0f);
    EXPECT_FLOAT_EQ(at48.GetStoredDry(), 0.0f);
    EXPECT_FLOAT_EQ(at48.GetRoomSize(), 0.5f);
    EXPECT_FLOAT_EQ(at48.GetDamp(), 0.5f);
    EXPECT_FLOAT_EQ(at48.GetWet(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(at48.GetDry(), 0.0f);
}

TEST(ReverbModel, MatchesTheReferenceLoopBitForBit)
{
    DSP::ReverbModel model(48000.0);
    ReferenceReverb reference(48000.0);
    const std::vector<float> noise = Noise(96000);
    std::vector<float> expected(noise.size());
    reference.Process(noise.data(), expected.data(), 96000);
    const std::vector<float> actual = RunModel(model, noise);
    // Bit equality holds only while the model does the same float operations in the same order, so
    // even a regrouped sum can break it.
    ASSERT_EQ(std::memcmp(actual.data(), expected.data(), actual.size() * sizeof(float)), 0);
}

TEST(ReverbModel, TailDecaysUnlessFrozen)
{
    const size_t half = 24000;
    {
        DSP::ReverbModel model(48000.0);
        std::vector<float> impulse(96000 * 2, 0.0f);
        impulse[0] = impulse[1] = 1.0f;
        const std::vector<float> out = RunModel(model, impulse);
        // The fourth half second must hold under 1 percent of the first one's energy, a drop of
        // more than 20 dB.
        EXPECT_LT(Testing::Energy(out, 2, 0, 3 * half, half), 0.01 * Testing::Energy(out, 2, 0, 0, half));
    }
    {
        DSP::ReverbModel model(48000.0);
        RunModel(model, Noise(48000));
        // The order matters: noise fills the lines, then freezing stops the decay, and silent
        // input leaves the circulating sound as the sole source of output.
        model.SetMode(1.0f);
        model.Mute(); // frozen: nothing is cleared
        const std::vector<float> out = RunModel(model, std::vector<float>(48000 * 2, 0.0f));
        // Both channels: the eight lossless loops of each side beat against each other, which moves one
        // channel's energy per half second by a few percent.
        const double first = Testing::Energy(out, 2, 0, 0, half) + Testing::Energy(out, 2, 1, 0, half);
        const double second = Testing::Energy(out, 2, 0, half, half) + Testing::Energy(out, 2, 1, half, half);
        // Without this, a model that had been emptied would pass the next check, since 0 is near
        // 0.
        EXPECT_GT(first, 0.0);
        EXPECT_NEAR(second, first, 0.01 * first);
    }
}

TEST(ReverbModel, TrackerCountsTheLinesAndRateZeroIsDryOnly)
{
    const uint64_t before = GetTrackedBytes();
    uint64_t lineSamples = 0;
    {
        DSP::ReverbModel model(48000.0);
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < 8; ++i)
                lineSamples += uint64_t(model.GetComb(c, i).GetBufferSize());
            for (int i = 0; i < 4; ++i)
                lineSamples += uint64_t(model.GetAllpass(c, i).GetBufferSize());
        }
        // The difference from the starting count is used because other objects may be tracked too.
        // Equality also means that the model tracks nothing besides its lines.
        EXPECT_EQ(GetTrackedBytes() - before, lineSamples * sizeof(float));
    }
    EXPECT_EQ(GetTrackedBytes(), before);

    DSP::ReverbModel silent(0.0);
    EXPECT_EQ(silent.GetComb(0, 0).GetBufferSize(), 0);
    // With empty lines the reverb loop has nothing to read and must be skipped. A dry level of 0.5
    // is stored as 1, so the input comes back exactly.
    silent.SetDry(0.5f);
    const std::vector<float> out = RunModel(silent, {0.25f, -0.5f});
    EXPECT_EQ(out, (std::vector<float>{0.25f, -0.5f}));
}

TEST(ReverbBlocks, DampAndMuteOfAnEmptyLine)
{
    DSP::Reverb::CombFilter comb;
    comb.SetDamp(0.25f);
    EXPECT_EQ(comb.GetDamp1(), 0.25f);
    EXPECT_EQ(comb.GetDamp2(), 0.75f);
    float sentinel[2] = {3.0f, 4.0f};
    // The pointer is valid but the length is 0, so a Mute that wrote even one sample would
    // overwrite a sentinel.
    comb.SetBuffer(sentinel, 0);
    comb.Mute();
    DSP::Reverb::AllpassFilter allpass;
    allpass.SetBuffer(sentinel, 0);
    allpass.Mute();
    EXPECT_EQ(sentinel[0], 3.0f);
    EXPECT_EQ(sentinel[1], 4.0f);
}

namespace {
// An impulse through the reverb node with the model dry only (dry level 0.5 doubles to 1): the output is
// the pre-delayed input.
size_t FirstImpulseFrame(float preDelayMs, uint32_t renderFrames)
{
    ManualAudioEngine engine;
    SamplesNode source;
    std::vector<float> impulse(size_t(renderFrames) * 2, 0.0f);
    impulse[0] = impulse[1] = 1.0f;
    source.Init(engine.Graph(), 2, impulse);
    DSP::Reverb reverb;
    if (!reverb.Initialize(engine.Binding().GetEndpoint(), true))
        return SIZE_MAX;
    // Parameters go by index, in the order of the names tested at the end: 5 is the wet level, 6
    // the dry level and 0 the pre-delay. They are set before the first render so that they hold
    // from frame 0.
    reverb.SetParameter(5, 0.0f);
    reverb.SetParameter(6, 0.5f);
    reverb.SetParameter(0, preDelayMs);
    MiniAudio::AttachBus({&source, 0}, {reverb.GetNode(), 0});
    const std::vector<float> out = engine.Render(renderFrames);
    source.Uninit();
    // SIZE_MAX stands for no output at all, and SIZE_MAX - 1 for a first sample that is not
    // exactly 1, so neither can pass as a delay.
    for (size_t f = 0; f < renderFrames; ++f)
        if (out[2 * f] != 0.0f)
            return out[2 * f] == 1.0f ? f : SIZE_MAX - 1;
    return SIZE_MAX;
}
} // namespace

TEST(Reverb, PreDelayDelaysByExactlyItsFrames)
{
    {
        ManualAudioEngine engine;
        DSP::Reverb reverb;
        ASSERT_TRUE(reverb.Initialize(engine.Binding().GetEndpoint(), true));
        // The default of 50 ms is 2400 frames at 48 kHz.
        EXPECT_EQ(reverb.GetNode()->PreDelayFrames.load(), 2400u);
        EXPECT_FLOAT_EQ(reverb.GetParameter(0), 50.0f);
        EXPECT_FLOAT_EQ(reverb.GetParameter(2), 0.5f);
        reverb.SetParameter(2, 0.75f);
        EXPECT_FLOAT_EQ(reverb.GetParameter(2), 0.75f);
        EXPECT_EQ(reverb.GetParameter(7), 0.0f);
    }
    struct Case {
        float Ms;
        size_t Frames;
    } cases[] = {{1000.0f / 48000.0f, 1}, {50.0f, 2400}, {65535.0f * 1000.0f / 48000.0f, 65535}, {0.0f, 0}};
    // The render runs 480 frames past the expected delay, so the impulse falls inside the output
    // even for the longest delay of 65535 frames.
    for (const Case& c : cases)
        EXPECT_EQ(FirstImpulseFrame(c.Ms, uint32_t(c.Frames) + 480), c.Frames) << c.Ms << " ms";
}

TEST(Reverb, PreDelayOutsideTheRingIsClampedWithAWarning)
{
    ManualAudioEngine engine;
    DSP::Reverb reverb;
    ASSERT_TRUE(reverb.Initialize(engine.Binding().GetEndpoint(), true));
    // The limit of 65535 frames is 1365.3125 ms at 48 kHz. NaN fails every ordered comparison, so
    // a plain clamp may let it through; here it has to end at 0.
    struct Case {
        float Ms;
        uint32_t Frames;
    } cases[] = {{5000.0f, 65535}, {-3.0f, 0}, {NAN, 0}, {INFINITY, 65535}};
    for (const Case& c : cases) {
        // A new capture for each case means that an earlier warning cannot satisfy a later check.
        Testing::LogCapture log;
        reverb.SetParameter(0, c.Ms);
        EXPECT_EQ(reverb.GetNode()->PreDelayFrames.load(), c.Frames) << c.Ms;
        EXPECT_TRUE(log.Contains("[Audio] Reverb pre-delay ")) << log.Text();
        EXPECT_TRUE(log.Contains("ms is outside 0..1365.3125 ms; using ")) << log.Text();
    }
}

TEST(Reverb, NamesAndNoEngine)
{
    const char* names[] = {"Pre-delay", "Mode", "Room size", "Damping", "Width", "Wet level", "Dry level", ""};
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(DSP::Reverb::GetParameterName(i), names[i]);
    DSP::Reverb reverb;
    EXPECT_FALSE(reverb.Initialize({}, true));
    EXPECT_EQ(reverb.GetNode(), nullptr);
}

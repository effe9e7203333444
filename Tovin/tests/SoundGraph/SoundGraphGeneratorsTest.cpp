/*
 * Checks the generator nodes by their output samples, against exact numbers where the sequence is
 * known and against measured levels or frequencies elsewhere. A test wires one node into a small
 * graph and gives its inputs defaults. Samples then starts the graph and reads the node's output
 * after each processed frame. The noise colours go through a windowed Fourier transform, so their
 * test sees the slope of the spectrum and not single samples. The last test renders a complete
 * voice as interleaved stereo and compares it with a formula.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "Support/AudioAnalysis.h"
#include "Support/SoundGraphFixtures.h"
#include "Tovin/SoundGraph/Nodes/GeneratorNodes.h"

using namespace Tovin;
using namespace Tovin::SoundGraph;
using Tovin::Testing::SoundGraphWiring;
using Tovin::Testing::WiredVoice;

namespace {

constexpr uint32_t Rate = 48000;

// The output after each of `frames` frames of the started graph.
std::vector<float> Samples(SoundGraphWiring& wiring, const float& output, size_t frames)
{
    wiring.Start(false);
    std::vector<float> samples;
    samples.reserve(frames);
    for (size_t frame = 0; frame < frames; ++frame) {
        wiring.Graph->Process();
        samples.push_back(output);
    }
    return samples;
}

std::vector<float> NoiseSamples(int32_t type, int32_t seed, size_t frames)
{
    SoundGraphWiring wiring;
    Noise& noise = wiring.Add<Noise>();
    wiring.Default(noise, "Seed", seed);
    wiring.Default(noise, "Type", type);
    return Samples(wiring, noise.out_Value, frames);
}

// In-place radix-2 transform, without scaling of the result. The length must be a power of two,
// because both the reordering and the doubling of `length` rely on halving it evenly.
void Fft(std::vector<std::complex<double>>& data)
{
    const size_t n = data.size();
    // Puts the elements into bit-reversed order. `j` counts upwards with its carry running from
    // the top bit down; with n = 8 it goes 4, 2, 6, 1 and so on. The test i < j swaps each pair
    // once, where a second swap would undo the first.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    // Joins neighbouring transforms of half the length into one of `length`. `b` is read and
    // turned by `w` before either slot is written, since both results overwrite their own inputs.
    for (size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / double(length));
        for (size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k, w *= step) {
                const std::complex<double> a = data[start + k], b = data[start + k + length / 2] * w;
                data[start + k] = a + b;
                data[start + k + length / 2] = a - b;
            }
        }
    }
}

// The mean power density (dB) of each octave band centred on 125 Hz .. 8 kHz, from Hann-windowed 4096-frame
// periodograms averaged over the signal.
std::vector<double> OctaveLevels(const std::vector<float>& samples)
{
    constexpr size_t Size = 4096;
    std::vector<double> power(Size / 2, 0.0);
    // A tail shorter than one block is dropped: 480000 frames give 117 blocks. The powers stay
    // summed over the blocks, which adds the same constant to each level and cancels when
    // neighbouring octaves are subtracted.
    for (size_t start = 0; start + Size <= samples.size(); start += Size) {
        std::vector<std::complex<double>> block(Size);
        for (size_t i = 0; i < Size; ++i)
            block[i] = samples[start + i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(Size)));
        Fft(block);
        for (size_t bin = 0; bin < Size / 2; ++bin)
            power[bin] += std::norm(block[bin]);
    }
    std::vector<double> levels;
    for (double centre = 125.0; centre <= 8000.0; centre *= 2.0) {
        // The band reaches half an octave to either side of its centre. For 125 Hz that is 88.4 to
        // 176.8 Hz, or bins 7 up to but not including 15. Dividing by the bin count below makes
        // the level a density, so white noise comes out flat although each octave is twice as wide
        // as the last.
        const size_t low = size_t(centre / std::numbers::sqrt2 * Size / Rate), high = size_t(centre * std::numbers::sqrt2 * Size / Rate);
        double sum = 0.0;
        for (size_t bin = low; bin < high; ++bin)
            sum += power[bin];
        levels.push_back(10.0 * std::log10(sum / double(high - low)));
    }
    return levels;
}

} // namespace

TEST(SoundGraphGenerators, NoiseIsItsSeedsSequence)
{
    const std::vector<float> white = NoiseSamples(Noise::WhiteNoise, 4321, 2);
    // The first sample is already one step away from the seed: 4321 * 48271 = 208578991, divided
    // by 2^31 - 1. The comparison is exact, so the division has to be made in double precision and
    // rounded to float once.
    EXPECT_EQ(white[0], float(208578991 / 2147483647.0));
    EXPECT_EQ(white[1], float(913132737 / 2147483647.0));
    // A type number outside the known ones is expected to sound as white noise. Seed 0 stays 0
    // under multiplication, so all three colours must then be silent.
    EXPECT_EQ(NoiseSamples(7, 4321, 64), NoiseSamples(Noise::WhiteNoise, 4321, 64));
    for (int32_t type : {0, 1, 2})
        for (float sample : NoiseSamples(type, 0, 256))
            ASSERT_EQ(sample, 0.0f) << type;
}

TEST(SoundGraphGenerators, NoiseColoursFallByTheirOctaveSlopes)
{
    struct Colour {
        int32_t Type;
        double Slope;
        double Tolerance;
    };
    for (const Colour& colour : {Colour{Noise::WhiteNoise, 0.0, 1.0}, Colour{Noise::PinkNoise, -3.0, 1.0},
                                 Colour{Noise::BrownianNoise, -6.0, 1.5}}) {
        // Ten seconds leave enough blocks to average that the random spread of a band stays inside
        // the tolerances.
        const std::vector<float> samples = NoiseSamples(colour.Type, 4321, 10 * Rate);
        const std::vector<double> levels = OctaveLevels(samples);
        for (size_t i = 1; i < levels.size(); ++i)
            EXPECT_NEAR(levels[i] - levels[i - 1], colour.Slope, colour.Tolerance) << "type " << colour.Type << ", octave " << i;
        if (colour.Type == Noise::PinkNoise) {
            for (float sample : samples)
                ASSERT_TRUE(sample > -1.7f && sample < 1.7f) << sample;
        }
    }
}

TEST(SoundGraphGenerators, SineStepsItsPhaseAndLimitsItsFrequency)
{
    auto sine = [](float frequency, float offset, size_t frames) {
        SoundGraphWiring wiring;
        Sine& node = wiring.Add<Sine>();
        wiring.Default(node, "Frequency", frequency);
        wiring.Default(node, "PhaseOffset", offset);
        return Samples(wiring, node.out_Sine, frames);
    };
    // 12 kHz is a quarter of the sample rate, so the phase moves a quarter turn per frame. The
    // leading 0 shows that a sample is taken before its phase step.
    const std::vector<float> quarter = sine(12000.0f, 0.0f, 4);
    const float expected[] = {0.0f, 1.0f, 0.0f, -1.0f};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(quarter[i], expected[i], 1e-6f) << i;
    // 30 kHz has to give the same samples as 22 kHz, so the upper limit acts on the frequency
    // itself. A negative frequency holds the phase still, which leaves the sine of the offset in
    // each frame.
    EXPECT_EQ(sine(30000.0f, 0.0f, 480), sine(22000.0f, 0.0f, 480));
    for (float sample : sine(-5.0f, 1.0f, 100))
        ASSERT_EQ(sample, sinf(1.0f));
}

TEST(SoundGraphGenerators, RampedFrequencyGlidesWithoutAPhaseJump)
{
    SoundGraphWiring wiring;
    wiring.Input("Frequency", 440.0f);
    Sine& sine = wiring.Add<Sine>();
    wiring.InputTo("Frequency", sine, "Frequency");
    wiring.Default(sine, "PhaseOffset", 0.0f);
    wiring.Output(sine, "Sine", "Left");
    Samples(wiring, sine.out_Sine, 100);
    ASSERT_TRUE(wiring.Graph->SendInputValue(Identifier("Frequency"), 880.0f, true));
    std::vector<float> samples;
    for (size_t frame = 0; frame < 1000; ++frame) {
        wiring.Graph->Process();
        samples.push_back(sine.out_Sine);
    }
    // Two sines differ by no more than their phases do, so 880 Hz allows a change of at most 2 *
    // pi * 880 / 48000 = 0.115 per frame. A restarted or skipped phase would show as a larger
    // step.
    const double limit = 2.0 * std::numbers::pi * 880.0 / Rate + 1e-4;
    for (size_t i = 1; i < samples.size(); ++i)
        ASSERT_LT(std::abs(samples[i] - samples[i - 1]), limit) << i;
    // 1000 frames resolve about 48 Hz and include the glide itself, hence the wide tolerance.
    EXPECT_NEAR(Testing::PeakFrequency(samples, 1, 0, Rate, 400.0, 1000.0), 880.0, 60.0);
}

TEST(SoundGraphGenerators, VoiceSoundsItsSineUnderTheEnvelope)
{
    WiredVoice voice;
    voice.Wiring.Start();
    const std::vector<float> stereo = voice.Wiring.Render(Rate);
    EXPECT_NEAR(Testing::PeakFrequency(stereo, 2, 0, Rate, 220.0, 880.0), 440.0, 1.0);
    // Each 10 ms window's level against the formula's: the envelope times the sine of the phase before each step.
    const size_t window = Rate / 100;
    for (size_t start = 0; start + window <= Rate / 2; start += window) {
        std::vector<float> formula;
        for (size_t frame = start; frame < start + window; ++frame) {
            const double phase = std::fmod(double(frame) * 2.0 * std::numbers::pi * 440.0 / Rate, 2.0 * std::numbers::pi);
            const double value = Testing::VoiceEnvelope(frame, voice.AttackSeconds, voice.DecaySeconds) * std::sin(phase);
            formula.push_back(float(value));
            formula.push_back(float(value));
        }
        // The render is interleaved, so frame `start` begins at index 2 * start. The formula is
        // written twice per frame to give Rms the same layout. The tolerance is relative, with a
        // small absolute part for windows whose expected level is close to zero.
        const std::vector<float> part(stereo.begin() + long(2 * start), stereo.begin() + long(2 * (start + window)));
        const double expected = Testing::Rms(formula, 2, 1);
        EXPECT_NEAR(Testing::Rms(part, 2, 1), expected, 0.02 * expected + 1e-6) << "window at frame " << start;
    }
    // Silent once the decay is over (its single-precision steps end it a few frames after 0.51 s).
    EXPECT_EQ(Testing::Rms(stereo, 2, 0, size_t(0.51 * Rate) + 8), 0.0);
}

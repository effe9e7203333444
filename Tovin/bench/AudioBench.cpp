/*
 * Times audio mixing, a reverb and an eighth-order low-pass filter against loops written by hand,
 * in blocks of 480 stereo frames, which is 10 ms at 48 kHz. VoiceBench writes 32 tones to
 * temporary WAV files, loads them as looping sounds and lets the benchmark pull blocks from the
 * engine; MixBaseline adds up the same tones from plain vectors. The reverb and filter pairs are
 * fed the same fixed-seed noise and keep their state from block to block, so only the steady
 * processing is timed.
 */
#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include <unistd.h>

#include "Tovin/Audio/DSP/EffectBus.h"
#include "Tovin/Audio/DSP/MultiSend.h"
#include "Tovin/Audio/DSP/PassFilters.h"
#include "Tovin/Audio/DSP/ReverbModel.h"
#include "Tovin/Audio/Graph/ButterworthFilter.h"
#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"
#include "Tovin/Audio/MiniAudio/MiniAudioSound.h"

using namespace Tovin;
using namespace Tovin::Audio;

namespace {

constexpr uint32_t Voices = 32;
constexpr uint32_t Period = 480;
constexpr uint32_t Rate = 48000;

// Returns one second of interleaved stereo with the same value in both channels. The callers pass
// whole-number frequencies, so a second holds complete cycles and the tone loops without a jump.
std::vector<float> StereoTone(double hz)
{
    std::vector<float> samples(size_t(Rate) * 2);
    for (size_t f = 0; f < Rate; ++f)
        samples[2 * f] = samples[2 * f + 1] = 0.1f * float(std::sin(2.0 * std::numbers::pi * hz * double(f) / Rate));
    return samples;
}

// 32 decoded one-second stereo tones, looping, started: on the endpoint, or each through its own chain
// (low-pass and high-pass at pass-through cutoffs, splitter, effect bus).
struct VoiceBench {
    MiniAudio::Engine Engine;
    // Saved by the member initializer, before the constructor body replaces the hook, and put back
    // by the destructor.
    MiniAudio::EngineHook PreviousHook = MiniAudio::GetEngine;
    std::vector<std::vector<float>> Sources;
    // Members are destroyed in reverse order, so the send, bus, splitter and filters go before the
    // sound that feeds them.
    struct Voice {
        MiniAudio::SoundResource Sound;
        LowPassFilter LowPass;
        HighPassFilter HighPass;
        MiniAudio::Resource<Graph::SplitterNode> Splitter;
        DSP::EffectBus Bus;
        MultiSend Send;
    };
    // Held by pointer so that each voice keeps its address while the vector grows, since its nodes
    // are connected to one another.
    std::vector<std::unique_ptr<Voice>> Chains;
    std::vector<float> Mix = std::vector<float>(Period * 2);

    // Lets the captureless engine hook find the live bench. There is a single slot, so only one
    // VoiceBench may exist at a time.
    static VoiceBench*& Current()
    {
        static VoiceBench* current = nullptr;
        return current;
    }

    explicit VoiceBench(bool chains)
    {
        // Engine and hook are set up before any sound is made, because the sound and node calls
        // below are not handed an engine.
        Engine.Init(2, nullptr, Graph::DeviceKind::ManualNull);
        Current() = this;
        MiniAudio::GetEngine = [] () -> MiniAudio::Engine& { return Current()->Engine; };
        // The process id keeps benchmarks running at the same time out of each other's files.
        const std::filesystem::path directory = std::filesystem::temp_directory_path() / ("tovin-audio-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory);
        for (uint32_t v = 0; v < Voices; ++v) {
            Sources.push_back(StereoTone(200.0 + 13.0 * v));
            const std::filesystem::path path = directory / ("voice" + std::to_string(v) + ".wav");
            SF_INFO info{};
            info.samplerate = int(Rate);
            info.channels = 2;
            info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
            SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
            // The count is in frames, not floats: Rate frames cover all Rate * 2 samples.
            sf_writef_float(file, Sources.back().data(), Rate);
            // Closing completes the file, so it has to come before the sound is loaded from the
            // same path.
            sf_close(file);
            auto voice = std::make_unique<Voice>();
            MiniAudio::InitSoundFromFile(voice->Sound, path.c_str(), Graph::SoundDecode);
            MiniAudio::SetLooping(voice->Sound, true);
            if (chains) {
                MiniAudio::CreateSplitter(voice->Splitter, 2, 2);
                voice->Bus.Initialize(2);
                voice->Send.Initialize(2);
                // Connects the sound to the splitter, whose output 0 feeds the effect bus and
                // output 1 the send.
                MiniAudio::AttachBus(voice->Sound.GetBus(), voice->Splitter.GetBus());
                MiniAudio::AttachBus(voice->Splitter.GetBus(0), {voice->Bus.GetInputNode(), 0});
                MiniAudio::AttachBus(voice->Splitter.GetBus(1), {voice->Send.GetInputNode(), 0});
                // Each filter is given the node after it and the node before it. The low-pass goes
                // between sound and splitter, then the high-pass between low-pass and splitter,
                // giving sound, low-pass, high-pass, splitter. The low-pass comes first because
                // the high-pass needs its node.
                voice->LowPass.Initialize({voice->Splitter.Get(), 0, voice->Sound.Get(), 0});
                voice->HighPass.Initialize({voice->Splitter.Get(), 0, voice->LowPass.GetNode(), 0});
                voice->LowPass.SetCutoff(FilterValueToCutoff(1.0f, Rate));
                voice->HighPass.SetCutoff(0.0);
            }
            // Started only after any chain has been connected.
            MiniAudio::Start(voice->Sound);
            Chains.push_back(std::move(voice));
        }
        // Waits until the last voice has been loaded, since each load opens its file from this
        // directory.
        std::filesystem::remove_all(directory);
    }
    ~VoiceBench()
    {
        // The sounds and nodes go while the engine is still running and the hook still returns it.
        // Only then is the engine shut down and the earlier hook restored.
        Chains.clear();
        Engine.Uninit();
        MiniAudio::GetEngine = PreviousHook;
    }
};

// The hand loop: every voice's next period added at its volume.
void MixBaseline(benchmark::State& state, bool chainWork)
{
    std::vector<std::vector<float>> sources;
    for (uint32_t v = 0; v < Voices; ++v)
        sources.push_back(StereoTone(200.0 + 13.0 * v));
    std::vector<float> mix(Period * 2), a(Period * 2), b(Period * 2);
    size_t position = 0;
    // Reading the gain through a volatile hides its value from the compiler, which could otherwise
    // drop the multiplication by 1.
    volatile float volumeSource = 1.0f;
    const float volume = volumeSource;
    for (auto _ : state) {
        std::fill(mix.begin(), mix.end(), 0.0f);
        for (uint32_t v = 0; v < Voices; ++v) {
            // The position counts frames, so it is doubled to index interleaved samples.
            const float* src = sources[v].data() + position * 2;
            if (chainWork) {
                // volume, then four block copies (two filters, splitter, effect bus), then the add
                for (size_t i = 0; i < Period * 2; ++i)
                    a[i] = volume * src[i];
                std::memcpy(b.data(), a.data(), Period * 2 * sizeof(float));
                std::memcpy(a.data(), b.data(), Period * 2 * sizeof(float));
                std::memcpy(b.data(), a.data(), Period * 2 * sizeof(float));
                std::memcpy(a.data(), b.data(), Period * 2 * sizeof(float));
                for (size_t i = 0; i < Period * 2; ++i)
                    mix[i] += a[i];
            } else {
                for (size_t i = 0; i < Period * 2; ++i)
                    mix[i] += volume * src[i];
            }
        }
        // Period divides Rate exactly, 100 blocks to the second, so the position runs from 0 to
        // 47520 and a block never crosses the end of a source. A period that did not divide evenly
        // would make the loops above read past the vector.
        position = (position + Period) % Rate;
        benchmark::DoNotOptimize(mix.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

static void AudioMixVoices_Baseline(benchmark::State& state)
{
    MixBaseline(state, false);
}
BENCHMARK(AudioMixVoices_Baseline)->Name("AudioMixVoices/Baseline");

static void AudioMixVoices_Subject(benchmark::State& state)
{
    VoiceBench bench(false);
    for (auto _ : state) {
        // The length is in frames; Mix holds Period * 2 floats to take both channels.
        bench.Engine.Get()->RenderFrames(bench.Mix.data(), Period);
        benchmark::DoNotOptimize(bench.Mix.data());
    }
    state.SetLabel("limit=1.3");
}
BENCHMARK(AudioMixVoices_Subject)->Name("AudioMixVoices/Subject");

static void AudioVoiceChain_Baseline(benchmark::State& state)
{
    MixBaseline(state, true);
}
BENCHMARK(AudioVoiceChain_Baseline)->Name("AudioVoiceChain/Baseline");

static void AudioVoiceChain_Subject(benchmark::State& state)
{
    // Same tones and same render loop as the plain mix; the extra time comes from the per-voice
    // chain.
    VoiceBench bench(true);
    for (auto _ : state) {
        bench.Engine.Get()->RenderFrames(bench.Mix.data(), Period);
        benchmark::DoNotOptimize(bench.Mix.data());
    }
    state.SetLabel("limit=1.3");
}
BENCHMARK(AudioVoiceChain_Subject)->Name("AudioVoiceChain/Subject");

namespace {

// The fixed seed gives every caller the same sequence, so baseline and subject filter identical
// input.
std::vector<float> BenchNoise(size_t samples)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    std::vector<float> out(samples);
    for (float& v : out)
        v = value(random);
    return out;
}

// The published reverb loop, written out by hand over plain vectors.
struct HandReverb {
    // A circular delay line. Index marks the oldest sample, which is read and then overwritten, so
    // the delay equals the buffer's length. Store is the damping filter's memory and is used by
    // the combs only.
    struct Line {
        std::vector<float> Buffer;
        int Index = 0;
        float Store = 0.0f;
    };
    Line Combs[2][8], Allpasses[2][4];
    // Damp1 and Damp2 add up to 1, so damping does not change the level of a constant signal. With
    // Wet2 and Dry at 0, each output channel carries just its own reverberated signal.
    float Feedback = 0.84f, Damp1 = 0.2f, Damp2 = 0.8f, Wet1 = 1.0f, Wet2 = 0.0f, Dry = 0.0f, Gain = 0.015f;

    // Zero exponent bits mean the value is zero or denormal, and both become 0. This keeps
    // decaying tails out of denormal arithmetic, which can be very slow.
    static float Flush(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return (bits & 0x7f800000u) == 0 ? 0.0f : v;
    }
    HandReverb()
    {
        const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        const int allpasses[4] = {556, 441, 341, 225};
        for (int c = 0; c < 2; ++c) {
            // The lengths are given for 44.1 kHz and scaled to Rate, with the fraction dropped:
            // 1116 becomes 1214 samples at 48 kHz. The right channel adds 23 before scaling, 1139
            // becoming 1239, so the two channels do not ring alike.
            for (int i = 0; i < 8; ++i)
                Combs[c][i].Buffer.assign(size_t(double(combs[i] + 23 * c) / (44100.0 / Rate)), 0.0f);
            for (int i = 0; i < 4; ++i)
                Allpasses[c][i].Buffer.assign(size_t(double(allpasses[i] + 23 * c) / (44100.0 / Rate)), 0.0f);
        }
    }
    void Process(const float* in, float* out, size_t frames)
    {
        for (size_t f = 0; f < frames; ++f) {
            // Both inputs are read before either output is written, so in and out may be the same
            // buffer.
            const float l = in[2 * f], r = in[2 * f + 1];
            const float x = (l + r) * Gain;
            float outL = 0, outR = 0;
            for (int c = 0; c < 2; ++c) {
                float& acc = c == 0 ? outL : outR;
                for (Line& line : Combs[c]) {
                    // The eight combs run in parallel: each gets the same input x and adds its
                    // delayed sample to acc. What goes back into the line is x plus the damped
                    // feedback, so the order read, damp, write must hold.
                    const float y = Flush(line.Buffer[line.Index]);
                    line.Store = Flush(y * Damp2 + line.Store * Damp1);
                    line.Buffer[line.Index] = x + line.Store * Feedback;
                    if (++line.Index >= int(line.Buffer.size()))
                        line.Index = 0;
                    acc += y;
                }
                for (Line& line : Allpasses[c]) {
                    // The allpasses run in series, each taking the previous one's output from acc.
                    // The buffer needs the incoming acc, so acc is replaced last. With b = 0.6 and
                    // acc = 0.1, the output is 0.5 and 0.4 is stored.
                    const float b = Flush(line.Buffer[line.Index]);
                    const float o = b - acc;
                    line.Buffer[line.Index] = acc + b * 0.5f;
                    if (++line.Index >= int(line.Buffer.size()))
                        line.Index = 0;
                    acc = o;
                }
            }
            out[2 * f] = outL * Wet1 + outR * Wet2 + l * Dry;
            out[2 * f + 1] = outR * Wet1 + outL * Wet2 + r * Dry;
        }
    }
};

} // namespace

static void ReverbProcess_Baseline(benchmark::State& state)
{
    // Lives outside the loop, so the delay lines stay filled from one block to the next.
    HandReverb reverb;
    const std::vector<float> input = BenchNoise(Period * 2);
    std::vector<float> output(Period * 2);
    for (auto _ : state) {
        reverb.Process(input.data(), output.data(), Period);
        benchmark::DoNotOptimize(output.data());
    }
}
BENCHMARK(ReverbProcess_Baseline)->Name("ReverbProcess/Baseline");

static void ReverbProcess_Subject(benchmark::State& state)
{
    DSP::ReverbModel model(Rate);
    const std::vector<float> input = BenchNoise(Period * 2);
    std::vector<float> output(Period * 2);
    for (auto _ : state) {
        // The buffers are interleaved, so the right channel starts one float later and both
        // advance by a stride of 2.
        model.ProcessReplace(input.data(), input.data() + 1, output.data(), output.data() + 1, int32_t(Period), 2);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetLabel("limit=1.2");
}
BENCHMARK(ReverbProcess_Subject)->Name("ReverbProcess/Subject");

static void LowPassOrder8_Baseline(benchmark::State& state)
{
    // Four biquads of the same design, run frame by frame over both channels.
    const auto design = Graph::ButterworthFilter::MakeDesign(Graph::ButterworthFilter::Kind::LowPass, Rate, 1000.0, 8);
    // Two delay values for each section and channel. They are kept across iterations, so the
    // filter runs on as one continuous stream.
    float z[4][2][2] = {};
    const std::vector<float> input = BenchNoise(Period * 2);
    std::vector<float> output(Period * 2);
    for (auto _ : state) {
        for (size_t f = 0; f < Period; ++f) {
            for (int c = 0; c < 2; ++c) {
                float x = input[2 * f + c];
                for (int s = 0; s < 4; ++s) {
                    const auto& k = design.Sections[s];
                    // The output uses the old first delay value, and that value's update uses the
                    // old second one, so these three statements cannot be reordered. Each
                    // section's output is the next one's input.
                    const float y = k.B0 * x + z[s][c][0];
                    z[s][c][0] = k.B1 * x - k.A1 * y + z[s][c][1];
                    z[s][c][1] = k.B2 * x - k.A2 * y;
                    x = y;
                }
                output[2 * f + c] = x;
            }
        }
        benchmark::DoNotOptimize(output.data());
    }
}
BENCHMARK(LowPassOrder8_Baseline)->Name("LowPassOrder8/Baseline");

static void LowPassOrder8_Subject(benchmark::State& state)
{
    Graph::ButterworthFilter filter;
    // The same kind, rate, cutoff and order as the baseline's design, configured once so that only
    // Process is timed.
    filter.Configure(Graph::ButterworthFilter::Kind::LowPass, 2, Rate, 1000.0, 8);
    const std::vector<float> input = BenchNoise(Period * 2);
    std::vector<float> output(Period * 2);
    for (auto _ : state) {
        // The destination comes first, and the length is in frames for both channels together.
        filter.Process(output.data(), input.data(), Period);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetLabel("limit=1.2");
}
BENCHMARK(LowPassOrder8_Subject)->Name("LowPassOrder8/Subject");

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "Support/SoundGraphFixtures.h"
#include "Tovin/SoundGraph/Nodes/MathNodes.h"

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
    const float frequency = 440.0f, curve = 1.0f;
    HandVoice voice{.Frequency = &frequency, .Curve = &curve};
    std::vector<float> stereo(2 * BlockFrames);
    for (auto _ : state) {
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

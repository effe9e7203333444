/*
 * Times the spatializer against hand-written loops doing comparable work, registered in pairs
 * under one name with Baseline and Subject suffixes. One group pushes a 480-frame stereo block of
 * noise through a 2 x 2 gain matrix, with the gains held or ramped; the other moves 32 sources
 * around the listener and recomputes their gains. Subject runs build a BenchEngine before any node
 * and release the nodes before it goes out of scope, so the binding's global engine hook has a
 * live engine throughout.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include <glm/geometric.hpp>

#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/Audio/DSP/Spatializer.h"
#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"

using namespace Tovin;
using namespace Tovin::Audio;

namespace {

constexpr uint32_t Frames = 480;
constexpr int Sources = 32;
constexpr float Pi = std::numbers::pi_v<float>;

// A graph engine on the manual null device, installed as the binding's for the benchmark's lifetime.
struct BenchEngine {
    MiniAudio::Engine Engine;
    // Initialised before the constructor body replaces the hook, so it captures the earlier one.
    MiniAudio::EngineHook PreviousHook = MiniAudio::GetEngine;
    // The hook lambda captures nothing and finds the engine through this pointer. Keep one
    // instance alive at a time, since the destructor resets it to null.
    static BenchEngine*& Current()
    {
        static BenchEngine* current = nullptr;
        return current;
    }
    BenchEngine()
    {
        Engine.Init(2, nullptr, Graph::DeviceKind::ManualNull);
        Current() = this;
        MiniAudio::GetEngine = []() -> MiniAudio::Engine& { return Current()->Engine; };
    }
    ~BenchEngine()
    {
        // The hook goes back before the pointer is cleared, so it never leads to a null instance.
        // The Engine member is destroyed after this body, with the previous hook already in place.
        MiniAudio::GetEngine = PreviousHook;
        Current() = nullptr;
    }
};

// Repeatable values in [-1, 1], the same on every run: i = 0 gives -1, and i = 1 gives 7919 % 2001
// = 1916, so 0.916.
std::vector<float> Noise(size_t count)
{
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = float((i * 7919) % 2001) / 1000.0f - 1.0f;
    return samples;
}

// A stereo-to-stereo node with its gains set; ramp: every block moves to other gains.
void NodeProcess(benchmark::State& state, bool ramp)
{
    BenchEngine engine;
    DSP::SpatializerNodeResource node;
    DSP::CreateSpatializerNode(node, 2, 2);
    const float gains[2][2][2] = {{{0.7f, 0.2f}, {0.1f, 0.6f}}, {{0.5f, 0.4f}, {0.3f, 0.8f}}};
    // Current equals Target at the start, so the held run has no gain change to make.
    for (uint32_t i = 0; i < 2; ++i)
        for (uint32_t j = 0; j < 2; ++j)
            node->Current[i][j] = node->Target[i][j] = gains[0][i][j];
    const std::vector<float> input = Noise(Frames * 2);
    std::vector<float> output(Frames * 2);
    const float* in = input.data();
    float* out = output.data();
    uint32_t count = Frames;
    int flip = 0;
    for (auto _ : state) {
        if (ramp) {
            // Flips before use: the first block heads for gains[1], the next for gains[0], so
            // every block has a real change.
            flip ^= 1;
            for (uint32_t i = 0; i < 2; ++i)
                for (uint32_t j = 0; j < 2; ++j)
                    node->Target[i][j] = gains[flip][i][j];
        }
        DSP::spatializer_node::Process(node.Get(), &in, &count, &out, &count);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    node.Release();
    state.SetLabel(ramp ? "limit=1.3" : "limit=1.2");
}

// The same block through a plain 2 x 2 matrix loop; ramp: each gain moves by its step every frame.
void NaiveMatrix(benchmark::State& state, bool ramp)
{
    const float gains[2][2][2] = {{{0.7f, 0.2f}, {0.1f, 0.6f}}, {{0.5f, 0.4f}, {0.3f, 0.8f}}};
    float current[2][2];
    std::copy(&gains[0][0][0], &gains[0][0][0] + 4, &current[0][0]);
    const std::vector<float> input = Noise(Frames * 2);
    std::vector<float> output(Frames * 2);
    int flip = 0;
    for (auto _ : state) {
        float step[2][2] = {};
        if (ramp) {
            flip ^= 1;
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    step[i][j] = (gains[flip][i][j] - current[i][j]) / float(Frames);
        }
        float g[2][2];
        std::copy(&current[0][0], &current[0][0] + 4, &g[0][0]);
        for (uint32_t k = 0; k < Frames; ++k) {
            const float l = input[2 * k], r = input[2 * k + 1];
            // The first index is the input channel, the second the output: with gains[0], left out
            // is 0.7 l + 0.1 r.
            output[2 * k] = g[0][0] * l + g[1][0] * r;
            output[2 * k + 1] = g[0][1] * l + g[1][1] * r;
            if (ramp)
                for (int i = 0; i < 2; ++i)
                    for (int j = 0; j < 2; ++j)
                        g[i][j] += step[i][j];
        }
        // Snaps to the exact target, so rounding from the per-frame additions never carries into
        // the next block.
        if (ramp)
            std::copy(&gains[flip][0][0], &gains[flip][0][0] + 4, &current[0][0]);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
}

void SpatializerNodeProcess_Baseline(benchmark::State& state) { NaiveMatrix(state, false); }
void SpatializerNodeProcess_Subject(benchmark::State& state) { NodeProcess(state, false); }
void SpatializerNodeProcessRamp_Baseline(benchmark::State& state) { NaiveMatrix(state, true); }
void SpatializerNodeProcessRamp_Subject(benchmark::State& state) { NodeProcess(state, true); }
BENCHMARK(SpatializerNodeProcess_Baseline)->Name("SpatializerNodeProcess/Baseline");
BENCHMARK(SpatializerNodeProcess_Subject)->Name("SpatializerNodeProcess/Subject");
BENCHMARK(SpatializerNodeProcessRamp_Baseline)->Name("SpatializerNodeProcessRamp/Baseline");
BENCHMARK(SpatializerNodeProcessRamp_Subject)->Name("SpatializerNodeProcessRamp/Subject");

// A circle of radius 3 around the origin; angle 0 is straight ahead on -z. Neighbours sit 0.19 rad
// apart, so 32 sources span 5.89 rad, just short of a full turn.
glm::vec3 Orbit(int source, int step)
{
    const float angle = float(source) * 0.19f + float(step) * 0.01f;
    return {3.0f * std::sin(angle), 0.0f, -3.0f * std::cos(angle)};
}

// 32 stereo sources, each moved every update: positions in, gains published to their nodes.
void SpatializerUpdate_Subject(benchmark::State& state)
{
    BenchEngine engine;
    std::vector<std::unique_ptr<MiniAudio::Resource<Graph::EngineNode>>> sources;
    Ref<SpatializationConfig> config = Ref<SpatializationConfig>::Create();
    config->SpreadFromSourceSize = false;
    config->Spread = 0.0f;
    // Full angles; the hand loop compares against the cosines of their halves, Pi / 4 and Pi / 2.
    config->ConeInnerAngleInRadians = Pi / 2.0f;
    config->ConeOuterAngleInRadians = Pi;
    config->ConeOuterGain = 0.2f;
    config->DopplerFactor = 0.0f; // the hand loop computes no Doppler pitch
    DSP::Spatializer spatializer;
    spatializer.Initialize();
    for (int s = 0; s < Sources; ++s) {
        sources.push_back(std::make_unique<MiniAudio::Resource<Graph::EngineNode>>());
        MiniAudio::CreateProcessingNode(*sources.back(), {2, 2, 0, false});
        spatializer.InitSource(s, {&engine.Engine.Get()->GetEndpoint(), 0, sources.back()->Get(), 0}, sources.back()->Get(),
                               *config);
    }
    int step = 0;
    for (auto _ : state) {
        ++step;
        for (int s = 0; s < Sources; ++s) {
            JPL::Position position;
            position.Location = Orbit(s, step);
            spatializer.UpdateSourcePosition(s, position, glm::vec3(0.0f));
        }
        spatializer.Update();
    }
    // The spatializer lets go first, as its sources were set up with these nodes; the engine
    // outlives both.
    spatializer.Uninitialize();
    sources.clear();
    state.SetLabel("limit=1.5");
}

// The same sources by hand: the listener-frame direction, inverse distance gain, cone factor and the
// stereo pair's gains for each of the two channels, written to a matrix per source.
void SpatializerUpdate_Baseline(benchmark::State& state)
{
    std::vector<float> matrices(size_t(Sources) * 4);
    const float ci = std::cos(Pi / 4.0f), co = std::cos(Pi / 2.0f);
    int step = 0;
    for (auto _ : state) {
        ++step;
        for (int s = 0; s < Sources; ++s) {
            const glm::vec3 local = Orbit(s, step);
            const float distance = glm::length(local);
            const float d = std::clamp(distance, 1.0f, 1000.0f);
            // The orbit keeps the distance at 3, giving 1 / (1 + 0.6 * 2), about 0.455.
            const float attenuation = 1.0f / (1.0f + 0.6f * (d - 1.0f));
            // Cosine between the source's fixed -z facing and its direction to the listener. A
            // source straight ahead faces away, so c = -1, cone = 1 and the gain drops to a fifth.
            const float c = glm::dot(glm::vec3(0.0f, 0.0f, -1.0f), -local / distance);
            const float cone = c > ci ? 0.0f : (c <= co ? 1.0f : (ci - c) / (ci - co));
            const float gain = attenuation * (1.0f + (0.2f - 1.0f) * cone);
            const float azimuth = std::atan2(local.x, -local.z);
            for (int channel = 0; channel < 2; ++channel) {
                const float a = azimuth;
                float left, right;
                // Front arc between the speakers, at constant power: azimuth 0 gives both about
                // 0.707, and Pi / 4 gives right only.
                if (a >= -Pi / 4.0f && a <= Pi / 4.0f) {
                    left = std::cos(a + Pi / 4.0f);
                    right = std::sin(a + Pi / 4.0f);
                } else {
                    // The remaining 270 degrees, from the right speaker round the back to the
                    // left, squeezed into a quarter turn. Adding 2 Pi keeps the fmod argument
                    // positive; directly behind, offset is 0.75 Pi and t is Pi / 4, so both sides
                    // match.
                    const float offset = std::fmod(a - Pi / 4.0f + 2.0f * Pi, 2.0f * Pi);
                    const float t = offset / (1.5f * Pi) * (Pi / 2.0f);
                    right = std::cos(t);
                    left = std::sin(t);
                }
                matrices[size_t(s) * 4 + size_t(channel) * 2] = left * gain;
                matrices[size_t(s) * 4 + size_t(channel) * 2 + 1] = right * gain;
            }
        }
        benchmark::DoNotOptimize(matrices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SpatializerUpdate_Baseline)->Name("SpatializerUpdate/Baseline");
BENCHMARK(SpatializerUpdate_Subject)->Name("SpatializerUpdate/Subject");

} // namespace

/*
 * Times the sampling of a motion clip and the blend of two looping clips in a transition, each
 * against a simpler baseline. Swing encodes a synthetic clip, Bind attaches it to a sampler, and
 * Looping wraps it in a state ready to advance. Samplers hold the clip by pointer, so each
 * benchmark declares its clips before the objects that use them, and they are destroyed after
 * them.
 */
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Tovin/MotionGraph/Nodes/MotionSampler.h"
#include "Tovin/MotionGraph/Nodes/StateMachine.h"
#include "Tovin/MotionGraph/Tracks/MotionTracks.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"

using namespace Tovin;
using namespace Tovin::MotionGraph;

namespace {

constexpr uint32_t Tracks = 36;
constexpr float Rate = 30.0f;
constexpr float ClipSeconds = 4.0f;
// At 30 keys a second one step covers half a key interval, so sampling falls between keys as well
// as on or near them.
constexpr float Frame = 1.0f / 60.0f;

// A 4 s clip of 36 swinging tracks at 30 Hz.
std::unique_ptr<CompressedMotion> Swing(float phase)
{
    // The extra sample puts a key at both ends: 4 s at 30 Hz gives 121 samples, with indices 0 to
    // 120.
    const uint32_t samples = uint32_t(ClipSeconds * Rate) + 1;
    std::vector<MotionTracks::Float2> values;
    for (uint32_t s = 0; s < samples; s++)
        for (uint32_t i = 0; i < Tracks; i++) {
            const float t = float(s) / Rate;
            // The second value is the time derivative of the first, so each pair is a position
            // with its matching velocity. Pairs are stored sample by sample: track i of sample s
            // is at s * 36 + i.
            values.push_back({std::sin(t * 3.0f + float(i) + phase), 3.0f * std::cos(t * 3.0f + float(i) + phase)});
        }
    return MotionTracks::Encode(values, Tracks, Rate);
}

// A sampler bound to the clip as Resolve leaves it on a model of 36 positions and velocities.
void Bind(MotionSampler& sampler, const CompressedMotion& clip)
{
    sampler.Clip = &clip;
    sampler.Context.Initialize(clip.Tracks);
    sampler.Writer.PositionOffset = sampler.Writer.VelocityOffset = 0;
}

// A quick state looping the clip, its motion already resolved.
std::unique_ptr<QuickState> Looping(const CompressedMotion& clip)
{
    auto state = std::make_unique<QuickState>(UUID(1), Tracks, Tracks);
    Bind(state->Sampler, clip);
    // Asked of the sampler only after Bind has given it the clip.
    state->out_jointStatesA.MotionDuration = state->Sampler.GetDuration();
    return state;
}

// Steps the caller's time by one frame and loops it within the clip. Subtracting the length
// instead of resetting to zero keeps the overshoot: 4.01 becomes 0.01. A time of exactly 4 is left
// as it is.
float Next(float& time)
{
    time += Frame;
    if (time > ClipSeconds)
        time -= ClipSeconds;
    return time;
}

} // namespace

// The same interpolation written out: two keys of the float pairs, blended into 72 doubles.
static void MotionClipSampleAt_Baseline(benchmark::State& state)
{
    const std::unique_ptr<CompressedMotion> clip = Swing(0.0f);
    // Counts the floats behind the header; the memcpy then moves them into storage aligned for
    // float access.
    std::vector<float> samples((clip->Tracks.size() - MotionTracks::HeaderBytes) / sizeof(float));
    std::memcpy(samples.data(), clip->Tracks.data() + MotionTracks::HeaderBytes, samples.size() * sizeof(float));
    const uint32_t last = uint32_t(ClipSeconds * Rate);
    std::vector<double> out(2 * Tracks);
    float time = 0.0f;
    for (auto _ : state) {
        const float t = std::min(Next(time), ClipSeconds) * Rate;
        const uint32_t key0 = std::min(uint32_t(t), last);
        // Clamped so that the end of the clip doesn't read past the last key. At 1.05 s, t is
        // 31.5, so keys 31 and 32 are mixed with f = 0.5; at 4 s both keys are 120 and f is 0.
        const uint32_t key1 = std::min(key0 + 1, last);
        const float f = t - float(key0);
        const float* a = samples.data() + size_t(key0) * Tracks * 2;
        const float* b = samples.data() + size_t(key1) * Tracks * 2;
        for (uint32_t i = 0; i < Tracks; i++) {
            // Positions fill elements 0 to 35 and velocities 36 to 71. The blend is done in float
            // and widened to double afterwards.
            out[i] = double(a[2 * i] + (b[2 * i] - a[2 * i]) * f);
            out[Tracks + i] = double(a[2 * i + 1] + (b[2 * i + 1] - a[2 * i + 1]) * f);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MotionClipSampleAt_Baseline)->Name("MotionClipSampleAt/Baseline");

static void MotionClipSampleAt_Subject(benchmark::State& state)
{
    const std::unique_ptr<CompressedMotion> clip = Swing(0.0f);
    JointStates target = JointStates::CreateValue(Tracks, Tracks);
    MotionSampler sampler(target);
    Bind(sampler, *clip);
    float time = 0.0f;
    for (auto _ : state) {
        sampler.SampleAt(Next(time));
        benchmark::DoNotOptimize(target.Values.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("limit=1.5");
}
BENCHMARK(MotionClipSampleAt_Subject)->Name("MotionClipSampleAt/Subject");

// Two quick states advanced and their outputs blended by hand.
static void MotionStateMachineSynchronisedTransition_Baseline(benchmark::State& state)
{
    // The different phases give the two clips different values, so the blend has two distinct
    // inputs.
    const std::unique_ptr<CompressedMotion> a = Swing(0.0f), b = Swing(1.0f);
    std::unique_ptr<QuickState> source = Looping(*a), target = Looping(*b);
    JointStates out = JointStates::CreateValue(Tracks, Tracks);
    for (auto _ : state) {
        source->Advance(Frame * 0.5f);
        target->Advance(Frame * 0.5f);
        MujocoJointStates::Lerp(source->out_jointStatesA, target->out_jointStatesA, 0.5f, out);
        benchmark::DoNotOptimize(out.Values.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MotionStateMachineSynchronisedTransition_Baseline)->Name("MotionStateMachineSynchronisedTransition/Baseline");

// The transition's Process: the blend factor, the common rate of both clips, both advances and the blend.
static void MotionStateMachineSynchronisedTransition_Subject(benchmark::State& state)
{
    const std::unique_ptr<CompressedMotion> a = Swing(0.0f), b = Swing(1.0f);
    std::unique_ptr<QuickState> source = Looping(*a), target = Looping(*b);
    TransitionNode transition(UUID(3), Tracks, Tracks);
    // The transition gets bare pointers; source and target stay the owners and outlive it, being
    // declared earlier.
    transition.Source = source.get();
    transition.Target = target.get();
    transition.Synchronized = true;
    transition.BlendDuration = 2.0f;
    for (auto _ : state) {
        // Written again before each Process, so every iteration starts from the same point of the
        // blend however many are run.
        transition.Elapsed = 0.5f; // halfway, every frame
        transition.Process(Frame);
        benchmark::DoNotOptimize(transition.out_jointStatesA.Values.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("limit=1.3");
}
BENCHMARK(MotionStateMachineSynchronisedTransition_Subject)->Name("MotionStateMachineSynchronisedTransition/Subject");

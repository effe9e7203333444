/*
 * Tests the audio graph from attachment and mixing to node lifetime, logging and device choice.
 * Most tests build a ManualAudioEngine, lead sources through nodes to the endpoint and render a
 * fixed number of frames, so that the expected samples can be worked out by hand. The real-time
 * and ALSA tests set up their own binding instead. Nodes that a test holds directly are taken out
 * with Uninit while the engine still exists.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Audio/AudioTestGraph.h"
#include "Support/AudioAnalysis.h"
#include "Support/CountingAllocator.h"
#include "Support/LogCapture.h"
#include "Tovin/Audio/Graph/EngineNode.h"
#include "Tovin/Audio/Graph/FilterNode.h"
#include "Tovin/Audio/Graph/SplitterNode.h"
#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"

using namespace Tovin;
using namespace Tovin::Audio;
using Tovin::Testing::ManualAudioEngine;
using Tovin::Testing::SamplesNode;

namespace {

std::vector<float> Constant(float value, size_t frames, uint32_t channels = 2)
{
    // The vector counts floats: 960 stereo frames are 1920 values.
    return std::vector<float>(frames * channels, value);
}

} // namespace

TEST(AudioGraph, AttachBusRefusesSelfMismatchedAndEmptyBuses)
{
    ManualAudioEngine engine;
    SamplesNode stereo, mono, silent;
    ASSERT_EQ(stereo.Init(engine.Graph(), 2, {}), Graph::Result::Success);
    ASSERT_EQ(mono.Init(engine.Graph(), 1, {}), Graph::Result::Success);
    // A source with no channels still has output bus 0, which makes the 0-channel case possible.
    ASSERT_EQ(silent.Init(engine.Graph(), 0, {}), Graph::Result::Success);
    Graph::SplitterNode monoSplitter, stereoSplitter;
    ASSERT_EQ(monoSplitter.Init(engine.Graph(), 1, 1), Graph::Result::Success);
    ASSERT_EQ(stereoSplitter.Init(engine.Graph(), 2, 1), Graph::Result::Success);

    struct Case {
        const char* Name;
        MiniAudio::NodeBus Output, Input;
    } cases[] = {
        {"itself", {&stereoSplitter, 0}, {&stereoSplitter, 0}},
        {"2 channels into 1", {&stereo, 0}, {&monoSplitter, 0}},
        {"1 channel into 2", {&mono, 0}, {&stereoSplitter, 0}},
        {"0-channel output", {&silent, 0}, {&monoSplitter, 0}},
        {"missing input bus", {&stereo, 0}, {&stereoSplitter, 1}},
    };
    // Each entry breaks one rule. In the last one the channels match, but the splitter has only
    // input bus 0, so index 1 does not exist.
    for (const Case& c : cases) {
        EXPECT_FALSE(MiniAudio::AttachBus(c.Output, c.Input)) << c.Name;
        // A refusal must also leave the output unattached, not just return false.
        EXPECT_EQ(c.Output.Node->GetOutputDestination(0), nullptr) << c.Name;
    }
    // The same source was refused twice above and still attaches here, so a failed attempt leaves
    // it usable.
    EXPECT_TRUE(MiniAudio::AttachBus({&stereo, 0}, engine.Binding().GetEndpoint()));
    for (Graph::Node* node : {static_cast<Graph::Node*>(&stereo), static_cast<Graph::Node*>(&mono), static_cast<Graph::Node*>(&silent),
                              static_cast<Graph::Node*>(&monoSplitter), static_cast<Graph::Node*>(&stereoSplitter)})
        node->Uninit();
}

TEST(AudioGraph, AttachingAgainMovesTheOutputAndAnInputSumsWithBusVolumes)
{
    ManualAudioEngine engine;
    SamplesNode a, b;
    Graph::SplitterNode first, second;
    ASSERT_EQ(a.Init(engine.Graph(), 2, Constant(0.25f, 960)), Graph::Result::Success);
    ASSERT_EQ(b.Init(engine.Graph(), 2, Constant(0.5f, 960)), Graph::Result::Success);
    ASSERT_EQ(first.Init(engine.Graph(), 2, 1), Graph::Result::Success);
    ASSERT_EQ(second.Init(engine.Graph(), 2, 1), Graph::Result::Success);
    Graph::Node& endpoint = engine.Graph().GetEndpoint();

    // a -> first (not audible), then moved to second, which the endpoint hears.
    ASSERT_EQ(a.AttachOutputBus(0, first, 0), Graph::Result::Success);
    // No detach is needed in between: attaching an output again replaces its destination.
    ASSERT_EQ(a.AttachOutputBus(0, second, 0), Graph::Result::Success);
    ASSERT_EQ(first.AttachOutputBus(0, endpoint, 0), Graph::Result::Success);
    ASSERT_EQ(second.AttachOutputBus(0, endpoint, 0), Graph::Result::Success);
    EXPECT_EQ(a.GetOutputDestination(0), &second);
    // Both splitters reach the endpoint, so an output left attached to both would be heard twice.
    // The sources hold 960 frames, so two renders of 480 stay within the constant part.
    std::vector<float> mix = engine.Render(480);
    EXPECT_FLOAT_EQ(mix[0], 0.25f);
    EXPECT_FLOAT_EQ(mix[959], 0.25f);

    // Two outputs into one input: their sum, each at its bus volume.
    ASSERT_EQ(b.AttachOutputBus(0, second, 0), Graph::Result::Success);
    // The volume belongs to b's output bus: 0.5 x 0.5 = 0.25, plus 0.25 from a, makes 0.5. The
    // level of a is untouched.
    ASSERT_EQ(b.SetOutputBusVolume(0, 0.5f), Graph::Result::Success);
    mix = engine.Render(480);
    EXPECT_FLOAT_EQ(mix[0], 0.25f + 0.25f);
    EXPECT_FLOAT_EQ(mix[959], 0.5f);

    for (Graph::Node* node : {static_cast<Graph::Node*>(&a), static_cast<Graph::Node*>(&b), static_cast<Graph::Node*>(&first),
                              static_cast<Graph::Node*>(&second)})
        node->Uninit();
}

TEST(AudioGraph, StoppedNodeIsSilentAndDoesNotPullItsInput)
{
    ManualAudioEngine engine;
    SamplesNode source;
    Graph::SplitterNode gate;
    ASSERT_EQ(source.Init(engine.Graph(), 2, Constant(1.0f, 4800)), Graph::Result::Success);
    ASSERT_EQ(gate.Init(engine.Graph(), 2, 1, Graph::NodeState::Stopped), Graph::Result::Success);
    ASSERT_TRUE(MiniAudio::AttachBus({&source, 0}, {&gate, 0}));
    ASSERT_TRUE(MiniAudio::AttachBus({&gate, 0}, engine.Binding().GetEndpoint()));
    std::vector<float> mix = engine.Render(960);
    EXPECT_EQ(Testing::Rms(mix, 2, 0), 0.0);
    // Zero pulls show that the stopped gate did not just mute its input: the source has not
    // advanced through 960 rendered frames.
    EXPECT_EQ(source.Pulls.load(), 0u);
    gate.SetState(Graph::NodeState::Started);
    mix = engine.Render(480);
    EXPECT_EQ(mix[0], 1.0f);
    // One render of 480 frames reaches the source as a single call.
    EXPECT_EQ(source.Pulls.load(), 1u);
    source.Uninit();
    gate.Uninit();
}

TEST(AudioGraph, ContinuousNodeWithNullInputIsProcessedWithNothingAttached)
{
    ManualAudioEngine engine;
    // A node that records how often it was called and whether its last input pointer was null.
    struct Probe : Graph::Node {
        int Calls = 0;
        bool SawNull = false;
    } probe;
    // The node config takes the vtable by address, so static storage keeps it alive for as long as
    // the node. The callback writes count[0] * 2 floats because the probe is set up with two
    // channels.
    static const Graph::NodeVTable vtable{[](Graph::Node* node, const float** in, uint32_t*, float** out, uint32_t* count) {
                                              auto* self = static_cast<Probe*>(node);
                                              ++self->Calls;
                                              self->SawNull = in[0] == nullptr;
                                              std::fill(out[0], out[0] + count[0] * 2, 0.125f);
                                          },
                                          1, 1, Graph::ContinuousProcessing | Graph::AllowNullInput};
    const uint32_t channels = 2;
    ASSERT_EQ(probe.Init(engine.Graph(), {&vtable, Graph::NodeState::Started, 1, 1, &channels, &channels}), Graph::Result::Success);
    ASSERT_TRUE(MiniAudio::AttachBus({&probe, 0}, engine.Binding().GetEndpoint()));
    std::vector<float> mix = engine.Render(480);
    // Nothing is attached to the probe's input, yet it has to be called once for the period, with
    // a null buffer in place of a silent one.
    EXPECT_EQ(probe.Calls, 1);
    EXPECT_TRUE(probe.SawNull);
    EXPECT_EQ(mix[100], 0.125f);
    probe.Uninit();
}

TEST(AudioGraph, GroupNodeCopiesMonoAndSmoothsVolumeLinearly)
{
    ManualAudioEngine engine;
    SamplesNode source;
    ASSERT_EQ(source.Init(engine.Graph(), 1, std::vector<float>(4800, 1.0f)), Graph::Result::Success);
    MiniAudio::Resource<Graph::EngineNode> group;
    // One input channel, two output channels and a volume ramp of 256 frames.
    ASSERT_TRUE(MiniAudio::CreateProcessingNode(group, {1, 2, 256, false}));
    ASSERT_TRUE(MiniAudio::AttachBus({&source, 0}, group.GetBus()));
    ASSERT_TRUE(MiniAudio::AttachBus(group.GetBus(), engine.Binding().GetEndpoint()));
    std::vector<float> mix = engine.Render(100);
    // The mono sample has to arrive unchanged in both channels of frame 0.
    EXPECT_EQ(mix[0], 1.0f);
    EXPECT_EQ(mix[1], 1.0f);

    // The new volume is not applied at once: the next render starts at the old level of 1.0 and
    // falls in a straight line.
    group->SetVolume(0.0f);
    mix = engine.Render(512);
    // k * 2 is the left sample of frame k. Frame 64 gives 1 - 64 / 256 = 0.75 and frame 128 gives
    // 0.5.
    for (uint32_t k : {0u, 1u, 64u, 128u, 255u})
        EXPECT_NEAR(mix[k * 2], 1.0f - float(k) / 256.0f, 1e-6f) << "frame " << k;
    // The ramp ends at frame 256, and the level stays at 0 to the last sample of the render.
    EXPECT_EQ(mix[256 * 2], 0.0f);
    EXPECT_EQ(mix[511 * 2 + 1], 0.0f);

    // Pitch through the binding: above 0 only.
    MiniAudio::SetEngineNodePitch(group, 2.0f);
    // A negative pitch is ignored, so the 2.0 set before it remains.
    MiniAudio::SetEngineNodePitch(group, -1.0f);
    EXPECT_EQ(MiniAudio::GetEngineNodePitch(group), 2.0f);
    source.Uninit();
}

TEST(AudioGraph, GroupNodeResamplesItsInputByPitchTimesDopplerPitch)
{
    // Half a second of 440 Hz through a group node: the pitch scales the tone and how fast the input is used up.
    struct Case {
        float Pitch, Doppler;
        double Hz;
        size_t EndFrame; // where the input runs out in the output (0: not within the 0.75 s rendered)
    };
    // The two factors multiply: 1.25 x 1.6 = 2.0 behaves like a plain pitch of 2.0. At that rate
    // the 24000 input frames last 24000 / 2 = 12000 output frames. At 0.5 they would last 48000,
    // beyond the 75 x 480 = 36000 rendered, hence the 0.
    for (const Case& c : {Case{2.0f, 1.0f, 880.0, 12000}, Case{1.25f, 1.6f, 880.0, 12000}, Case{0.5f, 1.0f, 220.0, 0},
                          Case{1.0f, 1.0f, 440.0, 24000}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.Pitch << " x Doppler " << c.Doppler);
        // Each case gets a new engine and source, so no position or pitch carries over from the
        // one before.
        ManualAudioEngine engine;
        SamplesNode source;
        ASSERT_EQ(source.Init(engine.Graph(), 2, Testing::Sine(440.0, 48000, 24000, 2)), Graph::Result::Success);
        MiniAudio::Resource<Graph::EngineNode> group;
        ASSERT_TRUE(MiniAudio::CreateProcessingNode(group, {2, 2, 0, false}));
        group->SetPitch(c.Pitch);
        group->SetDopplerPitch(c.Doppler);
        ASSERT_TRUE(MiniAudio::AttachBus({&source, 0}, group.GetBus()));
        ASSERT_TRUE(MiniAudio::AttachBus(group.GetBus(), engine.Binding().GetEndpoint()));
        std::vector<float> mix;
        for (int period = 0; period < 75; ++period) {
            std::vector<float> piece = engine.Render(480);
            mix.insert(mix.end(), piece.begin(), piece.end());
        }
        // The measured part starts at frame 1000 and stops before the input runs out. An end at
        // 12000 gives 10000 frames, so it covers 1000 to 11000. Without an end, 30000 frames reach
        // to 31000, still within the render.
        const size_t toneFrames = c.EndFrame ? c.EndFrame - 2000 : 30000;
        std::vector<float> tone(mix.begin() + 2 * 1000, mix.begin() + 2 * (1000 + toneFrames));
        EXPECT_NEAR(Testing::PeakFrequency(tone, 2, 0, 48000, 100.0, 1200.0), c.Hz, 2.0);
        EXPECT_NEAR(Testing::PeakFrequency(tone, 2, 1, 48000, 100.0, 1200.0), c.Hz, 2.0);
        // A sine with a peak of 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. Resampling may
        // change the tone's pitch but not its level.
        EXPECT_NEAR(Testing::Rms(tone, 2, 0), 0.5 / std::sqrt(2.0), 0.01);
        if (c.EndFrame) {
            // The first 200 frames after the computed end are left out, so the sound has room to
            // die away before silence is demanded.
            EXPECT_LT(Testing::Rms(mix, 2, 0, c.EndFrame + 200), 1e-3);
        }
        source.Uninit();
    }
}

TEST(AudioGraph, CreationFailsWithoutAnEngineOrChannels)
{
    {
        MiniAudio::Resource<Graph::SplitterNode> splitter;
        MiniAudio::FilterResource<Graph::LowPassNode> lowPass;
        MiniAudio::Resource<Graph::EngineNode> group;
        // No ManualAudioEngine exists in this block, so the binding answers with an engine that
        // was never initialized, and its sample rate is 0. The arguments below are valid, which
        // leaves the engine as the reason for each failure.
        EXPECT_EQ(MiniAudio::GetEngine().GetSampleRate(), 0u);
        EXPECT_FALSE(MiniAudio::CreateSplitter(splitter, 2, 2));
        EXPECT_FALSE(MiniAudio::CreateLowPassNode(lowPass, 2, 1000.0, 8, 0));
        EXPECT_FALSE(MiniAudio::CreateProcessingNode(group, {2, 2, 0, false}));
    }

    // From here on an engine is present, so each refusal comes from the zero in the arguments.
    ManualAudioEngine engine;
    MiniAudio::Resource<Graph::SplitterNode> splitter;
    MiniAudio::FilterResource<Graph::LowPassNode> lowPass;
    MiniAudio::Resource<Graph::EngineNode> group;
    EXPECT_EQ(MiniAudio::GetEngine().GetSampleRate(), 48000u);
    EXPECT_FALSE(MiniAudio::CreateSplitter(splitter, 0, 2));
    EXPECT_FALSE(MiniAudio::CreateSplitter(splitter, 2, 0));
    EXPECT_FALSE(MiniAudio::CreateProcessingNode(group, {0, 2, 0, false}));
    EXPECT_FALSE(MiniAudio::CreateLowPassNode(lowPass, 0, 1000.0, 8, 0));
    // A failed creation has to leave its holder empty.
    EXPECT_FALSE(splitter || lowPass || group);
    // The order is limited to the range 1 to 8: 0 becomes 1, 12 becomes 8 and 3 stays. The same
    // holder is used three times, so each creation also has to replace the filter before it.
    for (auto [order, expected] : {std::pair{0u, 1u}, {12u, 8u}, {3u, 3u}}) {
        ASSERT_TRUE(MiniAudio::CreateLowPassNode(lowPass, 2, 1000.0, order, 0));
        EXPECT_EQ(lowPass.Order, expected);
        EXPECT_EQ(lowPass->GetOrder(), expected);
    }
}

// A holder that outlives its engine lets the node go without touching the engine.
TEST(AudioGraph, ANodeReleasedAfterItsEngineTouchesNothingOfIt)
{
    // Declared outside the engine's scope, so that the holder is still there when the engine is
    // destroyed.
    MiniAudio::Resource<Graph::SplitterNode> splitter;
    {
        ManualAudioEngine engine;
        ASSERT_TRUE(MiniAudio::CreateSplitter(splitter, 2, 2));
        // The node is attached when the engine goes, so the engine's end also has to deal with a
        // live connection.
        ASSERT_EQ(splitter->AttachOutputBus(0, engine.Graph().GetEndpoint(), 0), Graph::Result::Success);
        EXPECT_EQ(splitter->GetEngine(), &engine.Graph());
    }
    ASSERT_TRUE(splitter);
    // The holder still owns the node, but the node no longer points to an engine. Release
    // therefore has nothing to detach from.
    EXPECT_EQ(splitter->GetEngine(), nullptr);
    splitter.Release();
    EXPECT_FALSE(splitter);
}

TEST(AudioGraph, LogCallbackDropsLineFeedsAndBraces)
{
    // The lambda below captures nothing and can reach the vector only because it is static.
    // Clearing it lets the test run repeatedly in one process.
    static std::vector<std::string> printed;
    printed.clear();
    MiniAudio::PrintHook previous = MiniAudio::Print;
    MiniAudio::Print = [](const char* text) { printed.emplace_back(text); };
    MiniAudio::LogCallback(nullptr, uint32_t(Graph::LogLevel::Warning), "M");
    MiniAudio::LogCallback(nullptr, uint32_t(Graph::LogLevel::Info), "a{b}c\n");
    MiniAudio::LogCallback(nullptr, uint32_t(Graph::LogLevel::Error), "E");
    // Put back before the first ASSERT, which would leave the function on failure and keep the
    // hook in place for later tests.
    MiniAudio::Print = previous;
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[0], "[miniaudio]: Trace: WARNING: M");
    // The braces and the line feed are gone, while the text between them is kept.
    EXPECT_EQ(printed[1], "[miniaudio]: Trace: INFO: abc");
    EXPECT_EQ(printed[2], "[miniaudio]: Trace: ERROR: E");
}

TEST(AudioGraph, DeviceThreadAllocatesNothingOverEightChains)
{
    ManualAudioEngine engine;
    // One full signal path: source, group, low pass, high pass and splitter.
    struct Chain {
        SamplesNode Source;
        MiniAudio::Resource<Graph::EngineNode> Group;
        MiniAudio::FilterResource<Graph::LowPassNode> LowPass;
        MiniAudio::FilterResource<Graph::HighPassNode> HighPass;
        MiniAudio::Resource<Graph::SplitterNode> Splitter;
    };
    // Chains are held by pointer, so growing the vector does not move nodes that are already
    // attached to each other.
    std::vector<std::unique_ptr<Chain>> chains;
    for (int i = 0; i < 8; ++i) {
        auto chain = std::make_unique<Chain>();
        // Three seconds are 144000 frames, more than the 200 x 480 = 96000 rendered, so no source
        // runs dry during the measurement.
        ASSERT_EQ(chain->Source.Init(engine.Graph(), 2, Testing::Sine(440.0 + i, 48000, 48000 * 3, 2)), Graph::Result::Success);
        ASSERT_TRUE(MiniAudio::CreateProcessingNode(chain->Group, {2, 2, 256, false}));
        ASSERT_TRUE(MiniAudio::CreateLowPassNode(chain->LowPass, 2, 5000.0, 8, 0));
        ASSERT_TRUE(MiniAudio::CreateHighPassNode(chain->HighPass, 2, 100.0, 8, 0));
        ASSERT_TRUE(MiniAudio::CreateSplitter(chain->Splitter, 2, 2));
        ASSERT_TRUE(MiniAudio::AttachBus({&chain->Source, 0}, chain->Group.GetBus()));
        ASSERT_TRUE(MiniAudio::AttachBus(chain->Group.GetBus(), chain->LowPass.GetBus()));
        ASSERT_TRUE(MiniAudio::AttachBus(chain->LowPass.GetBus(), chain->HighPass.GetBus()));
        ASSERT_TRUE(MiniAudio::AttachBus(chain->HighPass.GetBus(), chain->Splitter.GetBus()));
        ASSERT_TRUE(MiniAudio::AttachBus(chain->Splitter.GetBus(), engine.Binding().GetEndpoint()));
        chains.push_back(std::move(chain));
    }
    // Allocated before the counter starts, so the buffer itself is not counted.
    std::vector<float> out(480 * 2);
    Testing::AllocationCount allocations;
    for (int period = 0; period < 200; ++period) {
        // A volume change halfway through starts a 256-frame ramp, so smoothing is part of what is
        // measured.
        if (period == 100)
            chains[3]->Group->SetVolume(0.5f);
        // Renders straight into the prepared buffer. ManualAudioEngine::Render would allocate a
        // new vector on each call.
        engine.Graph().Render(out.data(), 480);
    }
    EXPECT_EQ(allocations.Stop(), 0u);
    // The chains must have been audible, or a count of 0 would prove nothing about them.
    EXPECT_GT(Testing::Rms(out, 2, 0), 0.1);
    for (auto& chain : chains)
        chain->Source.Uninit();
}

// Edits on this thread while the real-time device renders: the device reads connection lists that the
// edits replace and retire (run under the thread sanitizer).
TEST(AudioGraph, EditsWhileTheRealTimeDeviceRuns)
{
    MiniAudio::Engine binding;
    ASSERT_TRUE(binding.Init(2, nullptr, Graph::DeviceKind::RealtimeNull));
    EXPECT_EQ(binding.Get()->GetDevice()->GetName(), "Null Playback Device");
    EXPECT_EQ(binding.GetSampleRate(), 48000u);
    Graph::Engine& graph = *binding.Get();
    SamplesNode source;
    ASSERT_EQ(source.Init(graph, 2, Testing::Sine(440.0, 48000, 48000, 2)), Graph::Result::Success);
    // The count at the start is the reference, so periods finished before the edits do not help
    // the check at the end.
    const uint64_t start = graph.GetPeriodsFinished();
    for (int i = 0; i < 200; ++i) {
        auto splitter = std::make_unique<Graph::SplitterNode>();
        ASSERT_EQ(splitter->Init(graph, 2, 1), Graph::Result::Success);
        // Each round moves the source to a new splitter while the device may be in the middle of a
        // period.
        ASSERT_EQ(source.AttachOutputBus(0, *splitter, 0), Graph::Result::Success);
        ASSERT_EQ(splitter->AttachOutputBus(0, graph.GetEndpoint(), 0), Graph::Result::Success);
        // A short pause gives the device a chance to render with this splitter connected.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        // The order matters: the splitter is first taken out of the graph, then handed to the
        // engine instead of being destroyed here, because the device thread may still be reading
        // lists that name it. CollectRetired comes last and deals with what has been handed over.
        splitter->Uninit();
        graph.Retire(std::move(splitter));
        graph.CollectRetired();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for three more periods but for no longer than five seconds, so a device that stands
    // still fails the check below instead of hanging the test.
    while (graph.GetPeriodsFinished() < start + 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(graph.GetPeriodsFinished(), start + 3);
    // The source is a local, so it leaves the graph before the binding shuts the engine down.
    source.Uninit();
    binding.Uninit();
}

// Without a sound card ALSA's default PCM cannot be opened: the engine says so and plays on the null device.
TEST(AudioGraph, AlsaDeviceFallsBackToTheNullDevice)
{
    // Set before Init, which is called without a device kind, so the variable decides which device
    // is tried.
    setenv("TV_AUDIO_DEVICE", "alsa", 1);
    Testing::LogCapture log;
    MiniAudio::Engine binding;
    const bool made = binding.Init(2, nullptr);
    // Removed before the first assertion, so that a failure cannot pass the setting on to later
    // tests.
    unsetenv("TV_AUDIO_DEVICE");
    ASSERT_TRUE(made);
    // Init succeeds either way, so the device's name tells which path was taken. Where ALSA does
    // open, there is no fallback to check and the test is skipped.
    if (binding.Get()->GetDevice()->GetName() != "Null Playback Device")
        GTEST_SKIP() << "this machine opened ALSA's default device";
    // The message is checked in two pieces because the reason between the parentheses depends on
    // the system.
    EXPECT_TRUE(log.Contains("[Audio] Audio device 'alsa:default' could not be opened (")) << log.Text();
    EXPECT_TRUE(log.Contains("); using the null device")) << log.Text();
    EXPECT_EQ(binding.GetSampleRate(), 48000u);
    binding.Uninit();
}

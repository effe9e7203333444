/*
 * Tests an effect bus with sends, a multi send with ramped gains, and a callback node. Each test
 * creates a ManualAudioEngine first, because the objects under test are initialized without being
 * given an engine. Most then attach nodes and compare rendered samples with exact values, while
 * the ramp test calls the send's process function directly on its own buffers.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "Audio/AudioTestGraph.h"
#include "Support/AudioAnalysis.h"
#include "Tovin/Audio/DSP/AudioCallback.h"
#include "Tovin/Audio/DSP/EffectBus.h"
#include "Tovin/Audio/DSP/MultiSend.h"

using namespace Tovin;
using namespace Tovin::Audio;
using Tovin::Testing::ManualAudioEngine;
using Tovin::Testing::RecorderNode;
using Tovin::Testing::SamplesNode;

TEST(EffectBus, WithoutSendsPassesTheInputUnchanged)
{
    ManualAudioEngine engine;
    SamplesNode source;
    std::vector<float> input = Testing::Sine(440.0, 48000, 960, 2);
    ASSERT_EQ(source.Init(engine.Graph(), 2, input), Graph::Result::Success);
    DSP::EffectBus bus;
    ASSERT_TRUE(bus.Initialize(2));
    // Only the input side is attached here. That the source is heard at all shows that Initialize
    // has already led the bus's output to the endpoint.
    ASSERT_TRUE(MiniAudio::AttachBus({&source, 0}, {bus.GetInputNode(), 0}));
    // The render is as long as the source, so the whole output can be compared sample for sample;
    // any gain or delay in the bus would show.
    std::vector<float> out = engine.Render(960);
    EXPECT_EQ(out, input);
    source.Uninit();
}

TEST(EffectBus, SendsChainInOrderAtTheirLevels)
{
    ManualAudioEngine engine;
    SamplesNode source;
    ASSERT_EQ(source.Init(engine.Graph(), 2, std::vector<float>(960 * 2, 1.0f)), Graph::Result::Success);
    RecorderNode first, second, third;
    for (RecorderNode* sink : {&first, &second, &third}) {
        ASSERT_EQ(sink->Init(engine.Graph(), 2), Graph::Result::Success);
        // The recorders hang on the endpoint so that rendering pulls them. They output silence, so
        // the mix holds only the bus's own output.
        ASSERT_TRUE(MiniAudio::AttachBus({sink, 0}, engine.Binding().GetEndpoint()));
    }
    DSP::EffectBus bus;
    ASSERT_TRUE(bus.Initialize(2));
    ASSERT_TRUE(MiniAudio::AttachBus({&source, 0}, {bus.GetInputNode(), 0}));
    DSP::EffectBus::Send* send1 = bus.AddSend({&first, 0}, 0.5f);
    DSP::EffectBus::Send* send2 = bus.AddSend({&second, 0}, 0.25f);
    // A negative level has to act as 0: this recorder is expected to receive pure silence.
    DSP::EffectBus::Send* send3 = bus.AddSend({&third, 0}, -1.0f);
    ASSERT_TRUE(send1 && send2 && send3);
    EXPECT_NE(send1->ID, send2->ID);

    // input -> send 1 -> send 2 -> send 3 -> output
    EXPECT_EQ(bus.GetInputNode()->GetOutputDestination(0), send1->Splitter.Get());
    EXPECT_EQ(send1->Splitter->GetOutputDestination(0), send2->Splitter.Get());
    EXPECT_EQ(send2->Splitter->GetOutputDestination(0), send3->Splitter.Get());
    EXPECT_EQ(send3->Splitter->GetOutputDestination(0), bus.GetOutputNode());

    std::vector<float> out = engine.Render(480);
    // Sends take a copy of the signal. The main path still carries 1.0 after three of them.
    EXPECT_EQ(out[0], 1.0f);
    // 480 stereo frames are 960 floats. Index 5 is the right channel of frame 2, where an input of
    // 1.0 shows the send's level directly.
    ASSERT_EQ(first.Received.size(), 960u);
    EXPECT_EQ(first.Received[5], 0.5f);
    EXPECT_EQ(second.Received[5], 0.25f);
    EXPECT_EQ(Testing::Rms(third.Received, 2, 0), 0.0);
    for (Graph::Node* node : {static_cast<Graph::Node*>(&source), static_cast<Graph::Node*>(&first),
                              static_cast<Graph::Node*>(&second), static_cast<Graph::Node*>(&third)})
        node->Uninit();
}

TEST(EffectBusDeathTest, SendToADestinationOfOtherChannelsIsFatal)
{
    // The engine is built inside the statement, which GoogleTest runs in a child process that has
    // to exit with code 1. The bus has one channel and the endpoint two, so AddSend must not
    // return.
    EXPECT_EXIT(
        {
            ManualAudioEngine engine;
            DSP::EffectBus bus;
            bus.Initialize(1);
            bus.AddSend(engine.Binding().GetEndpoint(), 1.0f);
        },
        testing::ExitedWithCode(1), "Ensure Failed: Effect Bus channel configuration doesn't match Send destination\\.");
}

TEST(MultiSend, GainRampsLinearlyOverTheBlock)
{
    ManualAudioEngine engine;
    MultiSend multiSend;
    ASSERT_TRUE(multiSend.Initialize(1));
    MultiSend::SendNode* node = multiSend.GetSendNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Flag.load(), 1u);
    EXPECT_EQ(multiSend.GetInputNode()->GetOutputDestination(0), node);
    // The last two values are the ramp's start and its target, here from 0.0 to 1.0.
    node->Gains.push_back({0, 0.0f, 1.0f});

    // The output starts at 9.0, so a sample that the function fails to write cannot pass for a
    // result.
    std::vector<float> input(256, 1.0f), output(256, 9.0f);
    const float* in[1] = {input.data()};
    float* out[1] = {output.data()};
    uint32_t inCount[1] = {256}, outCount[1] = {256};
    MultiSend::ProcessSend(node, in, inCount, out, outCount);
    // Frame k gets k / 256: frame 128 is 0.5 and frame 255 about 0.996. The target itself is
    // reached only at the start of the next block.
    for (uint32_t k : {0u, 1u, 128u, 255u})
        EXPECT_NEAR(output[k], float(k) / 256.0f, 1e-5f) << k;
    // The second call uses the same entry and has to stay at 1.0, so the first call must have
    // moved the start value up to the target.
    MultiSend::ProcessSend(node, in, inCount, out, outCount);
    EXPECT_EQ(output[0], 1.0f);
    EXPECT_EQ(output[255], 1.0f);
    // No input: silence.
    const float* none[1] = {nullptr};
    MultiSend::ProcessSend(node, none, inCount, out, outCount);
    EXPECT_EQ(output[7], 0.0f);
}

namespace {
// A processor with a constant output of 0.5 that records what OnInitialize was given.
// ProcessInterleaved does not look at Suspended, so the silence of a suspended callback has to
// come from the base class.
class ToneCallback : public AudioCallbackInterleaved<ToneCallback> {
public:
    std::atomic<bool> Suspended{false};
    uint32_t SampleRate = 0, BlockFrames = 0;
    void SuspendProcessing(bool suspend) override { Suspended = suspend; }
    bool IsSuspended() override { return Suspended; }
    bool OnInitialize(uint32_t sampleRate, uint32_t blockFrames, const BusConfig&) override
    {
        SampleRate = sampleRate;
        BlockFrames = blockFrames;
        return true;
    }
    void OnUninitialize() override {}
    void ProcessInterleaved(const float**, float** out, uint32_t frames)
    {
        const uint32_t channels = GetNode()->GetOutputChannels(0);
        // The fill counts floats, not frames: 480 frames of two channels are 960 values.
        std::fill(out[0], out[0] + size_t(frames) * channels, 0.5f);
    }
};
} // namespace

TEST(AudioCallback, SuspendedIsExactSilenceAndMismatchedOutputsStayUnconnected)
{
    ManualAudioEngine engine;
    ToneCallback stereo;
    ASSERT_TRUE(stereo.Initialize({{2}, {2}}));
    EXPECT_EQ(stereo.SampleRate, 48000u);
    EXPECT_EQ(stereo.BlockFrames, 480u);
    EXPECT_EQ(stereo.GetNode()->GetOutputDestination(0), &engine.Graph().GetEndpoint());
    EXPECT_EQ(engine.Render(480)[0], 0.0f); // created stopped
    ASSERT_TRUE(stereo.StartNode());
    EXPECT_EQ(engine.Render(480)[0], 0.5f);
    // The node stays started here; suspension alone has to silence both channels.
    stereo.SuspendProcessing(true);
    std::vector<float> out = engine.Render(480);
    EXPECT_EQ(Testing::Rms(out, 2, 0), 0.0);
    EXPECT_EQ(Testing::Rms(out, 2, 1), 0.0);

    ToneCallback six;
    // Six channels do not fit the stereo endpoint. Initialize and StartNode succeed all the same,
    // and the output is simply left unattached.
    ASSERT_TRUE(six.Initialize({{2}, {6}}));
    ASSERT_TRUE(six.StartNode());
    EXPECT_EQ(six.GetNode()->GetOutputDestination(0), nullptr);
    EXPECT_EQ(Testing::Rms(engine.Render(480), 2, 0), 0.0);
    six.Uninitialize();
    // Once uninitialized, the callback has no node to start and reports false.
    EXPECT_FALSE(six.StartNode());
    stereo.Uninitialize();
}

/*
 * Drives a sound graph voice through its life: initializing, playing, pausing, stopping and
 * releasing. Play, Pause and Stop request a state that later updates carry out, so the tests count
 * ticks and look at both the current and the next state. Rendering stands for the device thread
 * and Update for the audio thread, and work such as emptying the graph's queues happens on the
 * former. Start must come before a test uses the source.
 */
#include <gtest/gtest.h>

#include "Audio/AudioTestGraph.h"
#include "Support/AssetFixtures.h"
#include "Support/LogCapture.h"
#include "Support/SoundGraphFixtures.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/Audio/SoundGraphSound.h"
#include "Tovin/Audio/SoundGraphSource.h"
#include "Tovin/SoundGraph/SoundGraph.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"

using namespace Tovin;
using namespace Tovin::Audio;
using namespace Tovin::Testing;

namespace {

// A sound graph asset with one graph input, played by a sound graph voice on the manual null device; the
// voice lasts the decay given (long by default).
class SoundGraphSoundTest : public ::testing::Test {
protected:
    SoundGraphSoundTest()
    {
        // The asset supplies the preset values; the graph that renders is the one Start hands to
        // Initialize.
        Ref<SoundGraphAsset> asset = Ref<SoundGraphAsset>::Create();
        asset->GraphInputs.SetValue("Frequency", GraphValue::Value(440.0f));
        m_Config->DataSourceAsset = AssetManager::AddMemoryOnlyAsset(asset);
        // Both multipliers differ from 1, so a value that bypassed the config would be noticed.
        m_Config->VolumeMultiplier = 0.5f;
        m_Config->PitchMultiplier = 1.5f;
        m_Sound.SetPlaybackCompleteCallback([this] { ++m_Completions; });
    }

    // Each tick one device period, then one pass of the audio thread.
    void Tick(int updates = 1)
    {
        for (int i = 0; i < updates; ++i) {
            m_Engine.Render(480);
            m_Sound.Update(0.01f);
        }
    }
    SoundGraphSource& Source() { return *m_Sound.GetSource(); }
    bool Start(float decaySeconds = 5.0f)
    {
        m_Voice = std::make_unique<InputVoice>(decaySeconds);
        return m_Sound.Initialize(m_Config, m_Voice->Graph());
    }

    // Members are destroyed in reverse order, so the sound goes first, while the voice, the engine
    // and the project still exist.
    TestProject m_Project;
    ActiveEditorProject m_Active{m_Project};
    ManualAudioEngine m_Engine;
    Ref<SoundConfig> m_Config = SoundConfig::Create();
    std::unique_ptr<InputVoice> m_Voice;
    SoundGraphSound m_Sound;
    int m_Completions = 0;
};

} // namespace

TEST_F(SoundGraphSoundTest, InitializeHandsTheGraphToTheSourceAndBuildsTheChain)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Source().GetGraph(), m_Voice->Graph());
    EXPECT_TRUE(Source().GetParameterIDs().contains(Identifier("Frequency").GetHash()));
    Graph::EngineNode* node = m_Sound.GetPlaybackNode();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetOutputBusVolume(0), 0.5f);
    EXPECT_EQ(node->GetPitch(), 1.5f);
    EXPECT_FALSE(Source().IsSuspended());
    // engine node -> low-pass -> high-pass -> splitter -> effect bus
    const SoundNodeChain& chain = m_Sound.GetNodeChain();
    EXPECT_EQ(node->GetOutputDestination(0), chain.LowPass.GetNode());
    EXPECT_EQ(chain.HighPass.GetNode()->GetOutputDestination(0), chain.Splitter.Get());
    EXPECT_EQ(chain.Splitter->GetOutputDestination(0), chain.Bus.GetInputNode());
    // Nothing plays before "Play".
    Tick(2);
    EXPECT_FALSE(Source().IsPlaying());

    SoundGraphSound other;
    // A valid graph does not make up for the config: one without an asset is refused, and so is
    // one whose asset is not a sound graph.
    Ref<SoundConfig> notAGraph = SoundConfig::Create();
    EXPECT_FALSE(other.Initialize(notAGraph, m_Voice->Graph()));
    notAGraph->DataSourceAsset = AssetManager::AddMemoryOnlyAsset(SoundConfig::Create());
    EXPECT_FALSE(other.Initialize(notAGraph, m_Voice->Graph()));
    EXPECT_FALSE(other.Play());
}

TEST_F(SoundGraphSoundTest, PlaySoundsTheGraphFromTheNextUpdateAndItsEndEndsTheVoiceOnce)
{
    ASSERT_TRUE(Start(0.05f));
    ASSERT_TRUE(m_Sound.Play());
    // Play only schedules Starting. The first tick enters it and schedules Playing, and the second
    // tick enters that.
    EXPECT_EQ(m_Sound.GetNextPlayState(), ESoundPlayState::Starting);
    Tick();
    EXPECT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Starting);
    EXPECT_EQ(m_Sound.GetNextPlayState(), ESoundPlayState::Playing);
    Tick();
    EXPECT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Playing);
    EXPECT_TRUE(Source().IsPlaying());
    EXPECT_GT(Source().GetFramesPlayed(), 0u);

    // The 50 ms decay ends the graph, which the next updates turn into the voice's end.
    Tick(8);
    EXPECT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Stopped);
    EXPECT_TRUE(m_Sound.IsFinished());
    EXPECT_TRUE(Source().IsSuspended());
    EXPECT_FALSE(Source().IsPlaying());
    // Further updates after the end must not report completion again.
    Tick(3);
    EXPECT_EQ(m_Completions, 1);
}

TEST_F(SoundGraphSoundTest, PauseAndStopWaitOutTheFadeTimer)
{
    ASSERT_TRUE(Start());
    m_Sound.Play();
    Tick(2);
    ASSERT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Playing);
    // The pause takes effect over several updates of 0.01 s: still Pausing after three ticks, with
    // Paused scheduled on the fourth.
    EXPECT_TRUE(m_Sound.Pause());
    Tick();
    EXPECT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Pausing);
    Tick(2);
    EXPECT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Pausing);
    Tick();
    EXPECT_EQ(m_Sound.GetNextPlayState(), ESoundPlayState::Paused);

    // Play is called while Paused is still just the next state, and three ticks are enough to be
    // playing again.
    m_Sound.Play();
    Tick(3);
    ASSERT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Playing);
    EXPECT_TRUE(m_Sound.Stop());
    // Completion is reported when Stopped is reached, not when Stop is called: none after three
    // ticks, one after five.
    Tick(3);
    EXPECT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Stopping);
    EXPECT_EQ(m_Completions, 0);
    Tick(2);
    EXPECT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Stopped);
    EXPECT_EQ(m_Completions, 1);
}

TEST_F(SoundGraphSoundTest, StopNowWithResetEmptiesTheGraphsQueuesOnTheDeviceThreadAndReappliesThePreset)
{
    ASSERT_TRUE(Start());
    m_Sound.Play();
    Tick(2);
    const Ref<SoundGraph::SoundGraph>& graph = m_Voice->Graph();
    // Moves the input away from the preset's 440, so that its return to 440 proves the preset was
    // applied again.
    Source().SetParameter(Identifier("Frequency").GetHash(), GraphValue::Value(880.0f));
    Tick(2);
    ASSERT_EQ(m_Voice->Input("Frequency"), 880.0f);
    // Capacity 8 marks the queue: as long as it reads 8 the reset has not run, and afterwards it
    // reads 1024.
    graph->OutgoingEvents.Reset(8);
    graph->OutgoingMessages.Push({1, "hello"});

    EXPECT_TRUE(m_Sound.StopNow(false, true));
    EXPECT_EQ(graph->OutgoingEvents.GetCapacity(), 8u); // the device thread does it
    EXPECT_TRUE(m_Sound.IsFinished());
    EXPECT_EQ(m_Completions, 0);
    // The source stays unsuspended because the next rendered block still has to carry out the
    // reset.
    EXPECT_FALSE(Source().IsSuspended());
    // Renders without Update, which shows that the device thread does the reset without help from
    // the audio thread.
    m_Engine.Render(480);
    for (uint32_t capacity : {graph->OutgoingEvents.GetCapacity(), graph->OutgoingMessages.GetCapacity()})
        EXPECT_EQ(capacity, 1024u);
    EXPECT_EQ(graph->OutgoingMessages.WritePosition.load(), 0u);
    EXPECT_EQ(m_Voice->Input("Frequency"), 440.0f);
}

TEST_F(SoundGraphSoundTest, VolumeIsTheConfigsPitchMustBePositiveAndParametersReachTheSource)
{
    ASSERT_TRUE(Start());
    // The call changes neither the reported volume of 1 nor the node's 0.5, which comes from the
    // config.
    m_Sound.SetVolume(0.25f);
    EXPECT_EQ(m_Sound.GetVolume(), 1.0f);
    EXPECT_EQ(m_Sound.GetPlaybackNode()->GetOutputBusVolume(0), 0.5f);
    // Zero is not a usable pitch, so the configured 1.5 stays.
    m_Sound.SetPitch(0.0f);
    EXPECT_EQ(m_Sound.GetPitch(), 1.5f);
    m_Sound.SetPitch(2.0f); // no multiplier
    EXPECT_EQ(m_Sound.GetPitch(), 2.0f);
    LogCapture log;
    m_Sound.SetParameter(7u, 3);
    EXPECT_EQ(log.ConsoleCount("Parameter with ID 7 doesn't exist in current context."), 1u);
}

TEST_F(SoundGraphSoundTest, ReleasingTwiceFreesOnce)
{
    ASSERT_TRUE(Start());
    m_Sound.ReleaseResources();
    EXPECT_FALSE(m_Sound.IsInitialized());
    EXPECT_FALSE(m_Sound.GetPlaybackNode());
    EXPECT_FALSE(m_Sound.GetNodeChain().Splitter);
    // Either outcome counts as released: a suspended source or one without an engine node.
    EXPECT_TRUE(Source().IsSuspended() || !Source().GetEngineNode());
    m_Sound.ReleaseResources();
    EXPECT_FALSE(m_Sound.Play());
}

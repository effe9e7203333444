#include <gtest/gtest.h>

#include "Audio/AudioTestGraph.h"
#include "Support/AssetFixtures.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/Audio/SoundGraphSound.h"
#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/SoundGraph/SoundGraph.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"
#include "Tovin/Audio/SoundGraphSource.h"

using namespace Tovin;
using namespace Tovin::Audio;
using namespace Tovin::Testing;
using StandIns::StandInRecorder;

namespace {

const std::string Preset = "SoundGraphSource::ApplyParameterPreset 1";

// A sound graph asset with one graph input, played by a sound graph voice on the manual null device.
class SoundGraphSoundTest : public ::testing::Test {
protected:
    SoundGraphSoundTest()
    {
        StandInRecorder::Reset();
        Ref<SoundGraphAsset> asset = Ref<SoundGraphAsset>::Create();
        asset->GraphInputs.SetValue("Frequency", GraphValue::Value(440.0f));
        asset->Waves = {11, 12};
        m_Config->DataSourceAsset = AssetManager::AddMemoryOnlyAsset(asset);
        m_Config->VolumeMultiplier = 0.5f;
        m_Config->PitchMultiplier = 1.5f;
        m_Sound.SetPlaybackCompleteCallback([this] { ++m_Completions; });
    }
    ~SoundGraphSoundTest() override { StandInRecorder::Reset(); }

    void Tick(int updates = 1)
    {
        for (int i = 0; i < updates; ++i) {
            m_Engine.Render(480);
            m_Sound.Update(0.01f);
        }
    }
    SoundGraphSource& Source() { return *m_Sound.GetSource(); }

    TestProject m_Project;
    ActiveEditorProject m_Active{m_Project};
    ManualAudioEngine m_Engine;
    Ref<SoundConfig> m_Config = SoundConfig::Create();
    Ref<SoundGraph::SoundGraph> m_Graph = Ref<SoundGraph::SoundGraph>::Create("Voice", UUID(1));
    SoundGraphSound m_Sound;
    int m_Completions = 0;
};

} // namespace

TEST_F(SoundGraphSoundTest, InitializeHandsTheGraphAndItsWavesToTheSourceAndBuildsTheChain)
{
    ASSERT_TRUE(m_Sound.Initialize(m_Config, m_Graph));
    EXPECT_EQ(Source().GetGraph(), m_Graph);
    EXPECT_EQ(StandInRecorder::Count("SoundGraphSource::InitializeWaveSources 2"), 1u);
    EXPECT_EQ(StandInRecorder::Count(Preset), 1u);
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

    SoundGraphSound other;
    Ref<SoundConfig> notAGraph = SoundConfig::Create();
    EXPECT_FALSE(other.Initialize(notAGraph, m_Graph));
    notAGraph->DataSourceAsset = AssetManager::AddMemoryOnlyAsset(SoundConfig::Create());
    EXPECT_FALSE(other.Initialize(notAGraph, m_Graph));
    EXPECT_FALSE(other.Play());
}

TEST_F(SoundGraphSoundTest, PlayStartsTheGraphInTheNextUpdateAndAStoppedGraphEndsTheVoiceOnce)
{
    ASSERT_TRUE(m_Sound.Initialize(m_Config, m_Graph));
    ASSERT_TRUE(m_Sound.Play());
    EXPECT_EQ(m_Sound.GetNextPlayState(), ESoundPlayState::Starting);
    EXPECT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Stopped);
    Tick();
    EXPECT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Starting);
    EXPECT_EQ(m_Sound.GetNextPlayState(), ESoundPlayState::Playing);
    EXPECT_EQ(StandInRecorder::Count(Preset), 2u); // applied again as the graph starts
    Tick();
    EXPECT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Playing);

    Source().m_Playing = false; // the graph has played out
    Tick(2);
    EXPECT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Stopped);
    EXPECT_TRUE(m_Sound.IsFinished());
    Tick(3);
    EXPECT_EQ(m_Completions, 1);
}

TEST_F(SoundGraphSoundTest, PauseAndStopWaitOutTheFadeTimer)
{
    ASSERT_TRUE(m_Sound.Initialize(m_Config, m_Graph));
    m_Sound.Play();
    Tick(2);
    ASSERT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Playing);
    EXPECT_TRUE(m_Sound.Pause());
    Tick();
    EXPECT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Pausing);
    Tick(2);
    EXPECT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Pausing);
    Tick();
    EXPECT_EQ(m_Sound.GetNextPlayState(), ESoundPlayState::Paused);

    m_Sound.Play();
    Tick(3);
    ASSERT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Playing);
    EXPECT_TRUE(m_Sound.Stop());
    Tick(3);
    EXPECT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Stopping);
    EXPECT_EQ(m_Completions, 0);
    Tick(2);
    EXPECT_EQ(m_Sound.GetPlayState(), ESoundPlayState::Stopped);
    EXPECT_EQ(m_Completions, 1);
}

TEST_F(SoundGraphSoundTest, StopNowWithResetEmptiesTheGraphsQueuesAndReappliesThePreset)
{
    ASSERT_TRUE(m_Sound.Initialize(m_Config, m_Graph));
    m_Graph->OutgoingEvents.Reset(8);
    m_Graph->OutgoingEvents.Push({1, Identifier("OnFinished"), {}});
    m_Graph->OutgoingMessages.Push({1, "hello"});
    const size_t presets = StandInRecorder::Count(Preset);
    EXPECT_TRUE(m_Sound.StopNow(false, true));
    for (size_t capacity : {m_Graph->OutgoingEvents.GetCapacity(), m_Graph->OutgoingMessages.GetCapacity()})
        EXPECT_EQ(capacity, 1024u);
    EXPECT_EQ(m_Graph->OutgoingEvents.Slots.size(), 1025u);
    EXPECT_EQ(m_Graph->OutgoingMessages.WritePosition.load(), 0u);
    EXPECT_FALSE(m_Graph->OutgoingEvents.Pop());
    EXPECT_EQ(StandInRecorder::Count(Preset), presets + 1);
    EXPECT_TRUE(m_Sound.IsFinished());
    EXPECT_EQ(m_Completions, 0);
    EXPECT_FALSE(Source().IsSuspended());
}

TEST_F(SoundGraphSoundTest, VolumeIsTheConfigsAndPitchMustBePositive)
{
    ASSERT_TRUE(m_Sound.Initialize(m_Config, m_Graph));
    m_Sound.SetVolume(0.25f);
    EXPECT_EQ(m_Sound.GetVolume(), 1.0f);
    EXPECT_EQ(m_Sound.GetPlaybackNode()->GetOutputBusVolume(0), 0.5f);
    m_Sound.SetPitch(0.0f);
    EXPECT_EQ(m_Sound.GetPitch(), 1.5f);
    m_Sound.SetPitch(2.0f); // no multiplier
    EXPECT_EQ(m_Sound.GetPitch(), 2.0f);
    m_Sound.SetParameter(7u, 3);
    EXPECT_EQ(StandInRecorder::Count("SoundGraphSource::SetParameter 7"), 1u);
}

TEST_F(SoundGraphSoundTest, ReleasingTwiceFreesOnce)
{
    ASSERT_TRUE(m_Sound.Initialize(m_Config, m_Graph));
    m_Sound.ReleaseResources();
    EXPECT_FALSE(m_Sound.IsInitialized());
    EXPECT_FALSE(m_Sound.GetPlaybackNode());
    EXPECT_FALSE(m_Sound.GetNodeChain().Splitter);
    m_Sound.ReleaseResources();
    EXPECT_EQ(StandInRecorder::Count("SoundGraphSource::OnUninitialize"), 1u);
    EXPECT_FALSE(m_Sound.Play());
}

/*
 * Plays short test tones through Sound on a manually driven engine and checks states, fades,
 * filters and release. The fixture writes a project with three tones and a prefab, makes it
 * active, then creates the engine and the resource manager bound to it. Time passes only when a
 * test renders, so fades and ends can be located to the frame. Rendering moves the audio, while
 * state changes such as Stopping to Stopped are checked after Sound::Update, which Tick calls
 * after rendering 480 frames.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "Audio/AudioFiles.h"
#include "Audio/AudioTestGraph.h"
#include "Support/AssetFixtures.h"
#include "Support/AudioAnalysis.h"
#include "Support/SoundFixtures.h"
#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Audio/ResourceManager.h"
#include "Tovin/Audio/Sound.h"
#include "Tovin/Core/RuntimeMode.h"

using namespace Tovin;
using namespace Tovin::Audio;
using namespace Tovin::Testing;

namespace {

constexpr int Wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int WavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
constexpr uint64_t Tone1s = 200;  // 440 Hz, 1 s
constexpr uint64_t Tone10s = 201; // 440 Hz, 10 s
constexpr uint64_t High2k = 202;  // 2 kHz, 1 s
constexpr uint64_t Prefab = 203;

// Takes a ratio of amplitudes, not of powers: 0.5 gives about -6 dB.
double Db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

float Peak(const std::vector<float>& mix, size_t firstFrame, size_t frames)
{
    // Looks at the left channel of an interleaved stereo mix. The mix must hold at least
    // firstFrame + frames frames, as there is no bounds check.
    float peak = 0.0f;
    for (size_t f = firstFrame; f < firstFrame + frames; ++f)
        peak = std::max(peak, std::abs(mix[2 * f]));
    return peak;
}

// Sounds registered as the project's audio assets (the editor's path), on the manual null device.
class SoundPlaybackTest : public ::testing::Test {
protected:
    // The threshold is a static setting shared by all tests in the process. m_Threshold is
    // initialized before this body runs, so it holds the earlier value for the destructor to
    // restore.
    SoundPlaybackTest() { MiniAudioEngine::SetStreamingThreshold(30.0); }
    ~SoundPlaybackTest() override { MiniAudioEngine::SetStreamingThreshold(m_Threshold); }

    bool WriteProject()
    {
        const auto dir = m_Project.AssetDirectory();
        std::filesystem::create_directories(dir);
        WriteSoundFile(dir / "Tone1s.wav", WavFloat, 48000, 1, Sine(440.0, 48000, 48000, 1));
        WriteSoundFile(dir / "Tone10s.wav", Wav16, 48000, 1, Sine(440.0, 48000, 480000, 1));
        WriteSoundFile(dir / "High2k.wav", WavFloat, 48000, 1, Sine(2000.0, 48000, 48000, 1));
        // A registered asset that is not audio, for the test of refused sources.
        m_Project.Write("Thing.tprefab", "Entities: []\n");
        m_Project.WriteRegistry({{Tone1s, "Tone1s.wav", "Audio"},
                                 {Tone10s, "Tone10s.wav", "Audio"},
                                 {High2k, "High2k.wav", "Audio"},
                                 {Prefab, "Thing.tprefab", "Prefab"}});
        // Returns a value so that it can initialize m_Written and thus run between the
        // construction of m_Project and m_Active.
        return true;
    }

    std::unique_ptr<Sound> Make(uint64_t source, bool looping = false, float lowPass = 1.0f, float highPass = 0.0f)
    {
        Ref<SoundConfig> config = SoundConfig::Create();
        config->DataSourceAsset = source;
        config->IsLooping = looping;
        config->LPFilterValue = lowPass;
        config->HPFilterValue = highPass;
        auto sound = std::make_unique<Sound>();
        // Sounds made by one test share a counter, so a count of 1 after two sounds means that one
        // of them completed.
        sound->SetPlaybackCompleteCallback([this] { ++m_Completions; });
        // An EXPECT does not stop the test, so the sound is returned even if Initialize failed.
        EXPECT_TRUE(sound->Initialize(config, m_Resources)) << source;
        return sound;
    }

    // One engine update: 10 ms of audio, then the sound's update.
    std::vector<float> Tick(Sound& sound)
    {
        // Audio comes before the update, so Update sees what these 480 frames changed.
        std::vector<float> mix = m_Engine.Render(480);
        sound.Update(0.01f);
        return mix;
    }

    // Declaration order matters here: the files exist before the project becomes active, and the
    // engine before the resource manager that binds to it. Destruction runs the other way round,
    // after the sounds held in the test body are gone.
    double m_Threshold = MiniAudioEngine::GetStreamingThreshold();
    TestProject m_Project;
    bool m_Written = WriteProject();
    ActiveEditorProject m_Active{m_Project};
    ManualAudioEngine m_Engine;
    ResourceManager m_Resources{&m_Engine.Binding()};
    int m_Completions = 0;
};

} // namespace

TEST_F(SoundPlaybackTest, PlayRefusesWhileStartingAndAPausedSoundResumesWithAFade)
{
    auto sound = Make(Tone1s);
    ASSERT_TRUE(sound->Play());
    EXPECT_EQ(sound->GetPlayState(), ESoundPlayState::Starting);
    EXPECT_FALSE(sound->Play());
    EXPECT_EQ(sound->GetPlayState(), ESoundPlayState::Starting);
    Tick(*sound);
    EXPECT_EQ(sound->GetPlayState(), ESoundPlayState::Playing);

    auto paused = Make(Tone1s);
    // The first sound has to go before the render, or its tone would add to the mix whose fade is
    // measured.
    sound.reset();
    // Pausing works on a sound that was never played, and the following Play then takes the resume
    // path with its fade.
    EXPECT_TRUE(paused->Pause());
    EXPECT_EQ(paused->GetPlayState(), ESoundPlayState::Paused);
    ASSERT_TRUE(paused->Play());
    const std::vector<float> mix = m_Engine.Render(2400);
    // The tone peaks at 0.5, so 60 frames into a 672-frame fade it reaches at most about 0.045,
    // below the limit of 0.05.
    EXPECT_LT(Peak(mix, 0, 60), 0.5f * 0.1f);   // fading in from 0 ...
    // Half a period of 440 Hz is about 55 frames, so a window of 72 is sure to contain a peak.
    EXPECT_NEAR(Peak(mix, 300, 72), 0.25f, 0.05f); // ... about half way at 336 frames ...
    EXPECT_NEAR(Peak(mix, 700, 1400), 0.5f, 0.01f); // ... and whole after 672 (14 ms)
}

// The fade takes 1,344 frames (28 ms), so it ends within the third 480-frame update. The sound
// still reports Stopping after that one and becomes Stopped in the fourth, which is also when the
// completion callback runs, once.
TEST_F(SoundPlaybackTest, StopFadesOutThenStopsInTheFourthUpdate)
{
    auto sound = Make(Tone1s);
    sound->Play();
    Tick(*sound);
    Tick(*sound);
    ASSERT_EQ(sound->GetPlayState(), ESoundPlayState::Playing);
    ASSERT_TRUE(sound->Stop());
    EXPECT_EQ(sound->GetPlayState(), ESoundPlayState::Stopping);
    std::vector<float> mix;
    for (int update = 1; update <= 3; ++update) {
        std::vector<float> block = Tick(*sound);
        mix.insert(mix.end(), block.begin(), block.end());
        EXPECT_EQ(sound->GetPlayState(), ESoundPlayState::Stopping) << update;
    }
    EXPECT_EQ(m_Completions, 0);
    Tick(*sound);
    EXPECT_EQ(sound->GetPlayState(), ESoundPlayState::Stopped);
    EXPECT_EQ(m_Completions, 1);
    EXPECT_TRUE(sound->IsFinished());
    // The tone is still loud right after Stop, which rules out an abrupt cut.
    EXPECT_GT(Peak(mix, 0, 200), 0.3f);
    // Silent once the 1,344-frame fade is over, but for the 20 Hz high-pass filter's slow tail (-40 dB below the tone).
    EXPECT_LT(Peak(mix, 1344, 1440 - 1344), 0.01f);
    sound->Play(); // from the start again
    m_Engine.Render(480);
    // A cursor of exactly 480 shows a restart; continuing from the old position would give a
    // larger number.
    EXPECT_EQ(sound->GetPlayback()->GetCursor(), 480u);
}

TEST_F(SoundPlaybackTest, ASoundThatEndsStopsByItselfUnlessItLoops)
{
    auto once = Make(Tone1s);
    once->Play();
    int updates = 0;
    // One second is 100 updates of 480 frames, so the sound cannot stop earlier. The limit of 200
    // ends the loop if it never stops.
    while (once->GetPlayState() != ESoundPlayState::Stopped && updates < 200) {
        Tick(*once);
        ++updates;
    }
    EXPECT_EQ(once->GetPlayState(), ESoundPlayState::Stopped);
    EXPECT_GE(updates, 100);
    EXPECT_TRUE(once->IsFinished());
    EXPECT_EQ(m_Completions, 1);
    once.reset();

    auto looping = Make(Tone1s, true);
    looping->Play();
    // 300 updates are 3 s, three times the tone's length, so the loop point is passed more than
    // once.
    for (int i = 0; i < 300; ++i)
        Tick(*looping);
    EXPECT_EQ(looping->GetPlayState(), ESoundPlayState::Playing);
    EXPECT_FALSE(looping->IsFinished());
    EXPECT_EQ(m_Completions, 1);
}

TEST_F(SoundPlaybackTest, FilterValuesSetTheCutoffs)
{
    struct Case {
        uint64_t Source;
        float LowPass, HighPass;
        double ExpectedDb, Tolerance;
    };
    // A low-pass value of 1 must leave the 440 Hz tone unchanged to within 0.01 dB, about 0.1% in
    // amplitude. At 0.5 the 2 kHz tone drops by 73.7 dB, to about 0.0002 of its level.
    const Case cases[] = {{Tone1s, 1.0f, 0.0f, 0.0, 0.01}, {High2k, 0.5f, 0.0f, -73.7, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.LowPass);
        // The same file is first played without the sound's node chain. Dividing by that level
        // leaves the effect of the chain alone, whatever the tone's own amplitude is.
        double reference;
        {
            MiniAudio::SoundResource raw;
            ASSERT_TRUE(MiniAudio::InitSoundFromFile(
                raw, (m_Project.AssetDirectory() / (c.Source == Tone1s ? "Tone1s.wav" : "High2k.wav")).string().c_str(),
                Graph::SoundDecode));
            MiniAudio::Start(raw);
            reference = Rms(m_Engine.Render(24000), 2, 0, 4800);
        }
        auto sound = Make(c.Source, false, c.LowPass, c.HighPass);
        // Checked before Play, so Initialize must already have applied the cutoff.
        EXPECT_NEAR(sound->GetNodeChain().LowPass.GetAppliedCutoff(), FilterValueToCutoff(c.LowPass, 48000), 1e-3);
        sound->Play();
        const double filtered = Rms(m_Engine.Render(24000), 2, 0, 4800);
        EXPECT_NEAR(Db(filtered / reference), c.ExpectedDb, c.Tolerance);
    }
}

TEST_F(SoundPlaybackTest, PlaybackPercentageAndPriorityFollowCursorAndFade)
{
    auto sound = Make(Tone10s);
    sound->Play();
    // 240,000 frames are 5 s of the 10 s tone, hence 0.5.
    m_Engine.Render(240000);
    EXPECT_NEAR(sound->GetPlaybackPercentage(), 0.5f, 0.01f);
    Tick(*sound);
    EXPECT_NEAR(sound->GetPriority(), 64.0f / 255.0f, 1e-6f);
    sound->Stop();
    // 672 frames are half of the 1,344-frame stop fade, so the priority has dropped to half, from
    // about 0.25 to 0.125. No update runs in between.
    m_Engine.Render(672);
    EXPECT_NEAR(sound->GetPriority(), 64.0f / 255.0f * 0.5f, 0.01f);
}

TEST_F(SoundPlaybackTest, ASourceThatIsNoAudioFileOrNotInTheBankMakesNoPlayback)
{
    struct Case {
        const char* Name;
        uint64_t Source;
        bool Player;
    };
    // The last case uses a tone that plays in editor mode. In runtime mode sounds come from the
    // bank, and none is loaded here.
    const Case cases[] = {{"no source", 0, false}, {"a prefab", Prefab, false}, {"unknown", 999, false},
                          {"the bank lacks it", Tone1s, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RuntimeMode::SetIsRuntime(c.Player);
        Ref<SoundConfig> config = SoundConfig::Create();
        config->DataSourceAsset = c.Source;
        Sound sound;
        EXPECT_FALSE(sound.Initialize(config, m_Resources));
        EXPECT_FALSE(sound.IsInitialized());
        EXPECT_FALSE(sound.GetPlayback());
        EXPECT_FALSE(sound.Play());
        // The mode is global, so each pass resets it. The checks above are EXPECTs, so a failed
        // one does not skip this line.
        RuntimeMode::SetIsRuntime(false);
    }
}

TEST_F(SoundPlaybackTest, ThePlayerPlaysTheBanksSoundByItsHandle)
{
    // The bank is packed from the tone's own bytes, then loaded and the sound preloaded before
    // runtime mode is switched on. The mode is needed just while Make initializes the sound, as
    // that is when the source is chosen.
    const std::vector<uint8_t> bytes = ReadBytes(m_Project.AssetDirectory() / "Tone1s.wav");
    PackedBank({{{Tone1s, 0, 0, 1.0, 48000, 32, 1, bytes.size()}, bytes}}).WriteTo(m_Project.AssetDirectory() / "SoundBank.tsb");
    m_Resources.LoadSoundBank();
    ASSERT_TRUE(m_Resources.PreloadSound(Tone1s));
    RuntimeMode::SetIsRuntime(true);
    auto sound = Make(Tone1s);
    RuntimeMode::SetIsRuntime(false);
    // The name is the handle's text, here "200".
    EXPECT_EQ(sound->GetName(), std::to_string(Tone1s));
    sound->Play();
    EXPECT_NEAR(PeakFrequency(m_Engine.Render(9600), 2, 0, 48000, 400, 480), 440.0, 1.0);
    // The sound is destroyed before the bank it plays from is released.
    sound.reset();
    m_Resources.ReleaseSoundBank();
}

TEST_F(SoundPlaybackTest, VolumeAndPitchScaleTheConfigsMultipliers)
{
    auto sound = Make(Tone1s);
    sound->SetPitch(2.0f);
    EXPECT_EQ(sound->GetPitch(), 2.0f);
    sound->SetPitch(0.0f); // ignored
    EXPECT_EQ(sound->GetPitch(), 2.0f);
    sound->SetVolume(0.5f);
    // The volume set on the sound arrives at its playback, while GetVolume below reads a different
    // stage and stays at 1.
    EXPECT_EQ(sound->GetPlayback()->GetVolume(), 0.5f);
    EXPECT_EQ(sound->GetVolume(), 1.0f); // the output bus's own volume
}

TEST_F(SoundPlaybackTest, ReleasingFreesTheChainOnceAndANeverInitialisedSoundHasNothing)
{
    auto sound = Make(Tone1s);
    // The pointer serves as a non-null marker: the test checks that releasing sets it back to
    // null.
    sound->SetReverbSend(reinterpret_cast<DSP::EffectBus::Send*>(sound->GetEffectBus()));
    // Makes sure there is a splitter to begin with, or the check after the release would prove
    // nothing.
    ASSERT_TRUE(sound->GetNodeChain().Splitter);
    sound->ReleaseResources();
    EXPECT_FALSE(sound->IsInitialized());
    EXPECT_FALSE(sound->GetPlayback());
    EXPECT_FALSE(sound->GetNodeChain().Splitter);
    EXPECT_EQ(sound->GetReverbSend(), nullptr);
    // The effect bus object is still there after the release; what is gone is its input node.
    EXPECT_EQ(sound->GetEffectBus()->GetInputNode(), nullptr);
    // A second release must do nothing, as must one on a sound that was never initialized. Play
    // then returns false in both cases.
    sound->ReleaseResources();
    EXPECT_FALSE(sound->Play());

    Sound never;
    never.ReleaseResources();
    EXPECT_FALSE(never.Play());
}

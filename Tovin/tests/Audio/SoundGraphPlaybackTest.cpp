#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Audio/AudioEngineFixture.h"
#include "Audio/AudioFiles.h"
#include "Support/AudioAnalysis.h"
#include "Support/LogCapture.h"
#include "Support/SoundGraphFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// TV_AUDIO_CAPTURE for the engine the fixture starts, unset again once it has.
struct CaptureTo {
    explicit CaptureTo(const std::filesystem::path& path) { setenv("TV_AUDIO_CAPTURE", path.c_str(), 1); }
    void Started() { unsetenv("TV_AUDIO_CAPTURE"); }
};

} // namespace

// The bell from a project's cache of compiled graphs, triggered on a running engine: what the capture holds
// is the sine under its envelope, and the source's slot comes back once the graph reports its end.
TEST(SoundGraphPlayback, TheCachedBellRingsOnceAndFreesItsSlot)
{
    TempDirectory directory;
    const std::filesystem::path capture = directory.Path() / "bell.wav";
    CaptureTo env(capture);
    auto fixture = std::make_unique<AudioEngineFixture>();
    env.Started();
    const std::filesystem::path cache = fixture->Project.Directory() / "Cache" / "SoundGraph";
    std::filesystem::create_directories(cache);
    WriteBytes(cache / "sound_graph_cache_Bell", WriteSoundPrototype(*BellPrototype()));
    Ref<SoundGraphAsset> bell = Ref<SoundGraphAsset>::Create();
    bell->CachedPrototype = "Bell";
    bell->GraphInputs.SetValue("Frequency", GraphValue::Value(660.0f));
    bell->GraphInputs.SetValue("Volume", GraphValue::Value(0.5f));
    const AssetHandle handle = AssetManager::AddMemoryOnlyAsset(bell);
    const Audio::CommandID play = fixture->AddTrigger("PlayBell", {AudioEngineFixture::Play(fixture->Config(handle))});

    LogCapture log;
    for (int period = 0; period < 10; ++period)
        fixture->Render(0.01), fixture->Tick();
    ASSERT_NE(MiniAudioEngine::PostTrigger(play, UUID(40)), 0u);
    for (int period = 0; period < 150; ++period)
        fixture->Render(0.01), fixture->Tick();
    fixture->Tick();
    EXPECT_TRUE(fixture->Engine().GetActiveSources().empty());
    EXPECT_EQ(fixture->Engine().GetSourceManager().GetFreeSourceIDs().size(), 32u);
    fixture.reset();
    EXPECT_FALSE(log.Contains("error")) << log.Text();

    SF_INFO info;
    const std::vector<float> samples = ReadInterleaved(capture, info);
    ASSERT_EQ(samples.size(), 160u * 480u * 2u);
    size_t start = 0;
    while (start < samples.size() / 2 && samples[2 * start] == 0.0f)
        ++start;
    ASSERT_GE(start, 4800u) << "the frames before the trigger are silent";
    const size_t frames = samples.size() / 2 - start;
    ASSERT_GE(frames, size_t(1.2 * 48000));
    const std::vector<float> rung(samples.begin() + 2 * start, samples.begin() + 2 * (start + 57600));
    EXPECT_NEAR(PeakFrequency(rung, 2, 0, 48000, 300.0, 1000.0), 660.0, 1.0);

    // Every 10 ms window against 0.5 x envelope x sine, from the first sounding frame (the envelope's first
    // attack step). The sine runs from the moment the graph's inputs are applied and the envelope gates it from
    // the play event on, one or more blocks later as the audio thread's update falls: the phase the sine has at
    // the first step is fitted over the first 0.2 s.
    const double omega = 2.0 * std::numbers::pi * 660.0 / 48000.0;
    double inPhase = 0.0, quadrature = 0.0;
    for (size_t k = 0; k < 9600; ++k) {
        const double weighted = double(rung[2 * k]) * VoiceEnvelope(k, 0.01f, 1.0f);
        inPhase += weighted * std::sin(omega * double(k + 1));
        quadrature += weighted * std::cos(omega * double(k + 1));
    }
    const double phase = std::atan2(quadrature, inPhase);
    std::vector<float> expected(rung.size());
    for (size_t k = 0; k < rung.size() / 2; ++k) {
        const double sine = std::sin(omega * double(k + 1) + phase);
        expected[2 * k] = expected[2 * k + 1] = float(0.5 * VoiceEnvelope(k, 0.01f, 1.0f) * sine);
    }
    // The envelope steps its level in single precision: over the second's 48000 steps it ends up to about 1e-3
    // below the straight line, which in the last windows is more than 2 % of what is left.
    const double stepping = 0.5 * 1e-3 * std::numbers::sqrt2 / 2.0;
    for (size_t window = 0; window + 480 <= size_t(1.0 * 48000); window += 480) {
        const double want = Rms(expected, 2, 0, window, 480);
        if (want < 0.01)
            continue;
        EXPECT_NEAR(Rms(rung, 2, 0, window, 480), want, 0.02 * want + stepping) << "window at " << window;
    }
    double after = 0.0;
    for (size_t k = size_t(1.02 * 48000); k < rung.size() / 2; ++k)
        after = std::max(after, double(std::abs(rung[2 * k])));
    EXPECT_LT(after, 1e-4);
    EXPECT_EQ(rung[0], rung[1]);
}

// StopAll(true) stops plain sounds at once and leaves a sound graph to end by itself: the bell rings out, then
// its slot comes back once and its event is over.
TEST(SoundGraphPlayback, StopAllNowLetsAGraphRingOutAndReleasesItsSlotOnce)
{
    AudioEngineFixture fixture;
    const std::filesystem::path cache = fixture.Project.Directory() / "Cache" / "SoundGraph";
    std::filesystem::create_directories(cache);
    WriteBytes(cache / "sound_graph_cache_Bell", WriteSoundPrototype(*BellPrototype()));
    Ref<SoundGraphAsset> bell = Ref<SoundGraphAsset>::Create();
    bell->CachedPrototype = "Bell";
    const AssetHandle handle = AssetManager::AddMemoryOnlyAsset(bell);
    const Audio::CommandID play = fixture.AddTrigger("PlayBell", {AudioEngineFixture::Play(fixture.Config(handle))});
    const Audio::EventID event = MiniAudioEngine::PostTrigger(play, UUID(41));
    ASSERT_NE(event, 0u);
    for (int period = 0; period < 20; ++period)
        fixture.Render(0.01), fixture.Tick();
    ASSERT_EQ(fixture.Engine().GetActiveSources().size(), 1u);
    MiniAudioEngine::StopAll(true);
    fixture.Tick();
    EXPECT_EQ(fixture.Engine().GetActiveSources().size(), 1u);
    for (int period = 0; period < 110; ++period)
        fixture.Render(0.01), fixture.Tick();
    fixture.Tick();
    EXPECT_TRUE(fixture.Engine().GetActiveSources().empty());
    std::vector<uint32_t> free(fixture.Engine().GetSourceManager().GetFreeSourceIDs().begin(),
                               fixture.Engine().GetSourceManager().GetFreeSourceIDs().end());
    std::sort(free.begin(), free.end());
    EXPECT_EQ(std::adjacent_find(free.begin(), free.end()), free.end());
    EXPECT_EQ(free.size(), 32u);
    EXPECT_EQ(fixture.Engine().GetEventsManager().GetRegistry().GetNumSources(event), 0);
}

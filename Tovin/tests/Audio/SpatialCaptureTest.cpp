/*
 * Renders a looped tone that circles the listener, writes the mix to a capture file and compares
 * the energy of each channel with the panning law worked out by hand. Each 10 ms tick sets a
 * position, lets the spatializer publish its gains and renders 480 frames, while the expected
 * gains for that tick are stored. After the engine has shut down, the file is read back, once
 * through sox for its length and once as samples. The expected signal is then rebuilt frame by
 * frame, including the gain ramps between ticks.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

#include "Audio/AudioFiles.h"
#include "Audio/AudioTestGraph.h"
#include "Support/AssetFixtures.h"
#include "Support/AudioAnalysis.h"
#include "Support/SoxStat.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/Audio/DSP/Spatializer.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Audio/ResourceManager.h"
#include "Tovin/Audio/Sound.h"

using namespace Tovin;
using namespace Tovin::Audio;
using namespace Tovin::Testing;

namespace {

constexpr double Pi = std::numbers::pi;

// The stereo panning law: the front pair by vector base panning, the 270-degree back arc from the right
// speaker to the left one by a cos/sin crossfade.
std::pair<double, double> StereoGains(double azimuthDegrees)
{
    // Folds the angle into -180 to 180, so 350 becomes -10 and lands in the front arc.
    double a = std::remainder(azimuthDegrees, 360.0);
    // Within the front pair the angle is shifted by 45: -45 gives (1, 0), 0 gives equal gains of
    // 0.707 and 45 gives (0, 1), left first.
    if (a >= -45.0 && a <= 45.0)
        return {std::cos((a + 45.0) * Pi / 180.0), std::sin((a + 45.0) * Pi / 180.0)};
    // Degrees travelled clockwise from the right speaker. For -90 that is -135, wrapped to 225, so
    // t is 75 degrees and the gains are 0.966 left and 0.259 right.
    double offset = a - 45.0;
    if (offset < 0.0)
        offset += 360.0;
    const double t = offset / 270.0 * Pi / 2.0;
    return {std::sin(t), std::cos(t)};
}

} // namespace

// The sample's hum (a 2 s, 440 Hz mono tone), looped and circling the listener once clockwise in 4 s, as
// the capture file holds it and as sox reads it.
TEST(SpatialCapture, AHumCirclingTheListenerFollowsThePanningLaw)
{
    if (!Testing::HasSox())
        GTEST_SKIP() << "sox is not installed";
    TestProject project;
    std::filesystem::create_directories(project.AssetDirectory());
    WriteSoundFile(project.AssetDirectory() / "Hum.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1,
                   Sine(440.0, 48000, 96000, 1));
    project.WriteRegistry({{300, "Hum.wav", "Audio"}});
    ActiveEditorProject active(project);
    TempDirectory directory;
    const std::filesystem::path capture = directory.Path() / "circle.wav";

    // The threshold is shared state outside this engine, so the old value is kept and put back
    // after the run.
    const double threshold = MiniAudioEngine::GetStreamingThreshold();
    MiniAudioEngine::SetStreamingThreshold(30.0);
    // 400 ticks of 480 frames are 192000 frames, or 4 s, with 0.9 degrees between ticks.
    constexpr int Ticks = 400; // 10 ms each
    std::vector<std::pair<double, double>> gains;
    // Set only around the engine's construction, where it is picked up, and removed at once so
    // that a later engine does not record as well.
    setenv("TV_AUDIO_CAPTURE", capture.c_str(), 1);
    {
        ManualAudioEngine engine;
        unsetenv("TV_AUDIO_CAPTURE");
        ResourceManager resources(&engine.Binding());
        Ref<SoundConfig> config = SoundConfig::Create();
        config->DataSourceAsset = 300;
        config->IsLooping = true;
        config->SpatializationEnabled = true;
        // Distance, cone, Doppler and spread are all turned off here, so panning alone shapes the
        // gains.
        SpatializationConfig& spatial = *config->Spatialization;
        spatial.AttenuationMod = AttenuationModelType::None;
        spatial.ConeOuterGain = 1.0f;
        spatial.DopplerFactor = 0.0f;
        spatial.SpreadFromSourceSize = false;
        spatial.Spread = 0.0f;
        spatial.Focus = 1.0f;

        Sound sound;
        ASSERT_TRUE(sound.Initialize(config, resources));
        DSP::Spatializer spatializer;
        spatializer.Initialize();
        ASSERT_TRUE(spatializer.InitSource(
            0, {sound.GetEffectBus()->GetInputNode(), 0, sound.GetNodeChain().Splitter.Get(), 0}, sound.GetPlayback(),
            spatial));
        ASSERT_TRUE(sound.Play());
        for (int tick = 0; tick < Ticks; ++tick) {
            const double azimuth = 360.0 * tick / Ticks;
            JPL::Position position;
            // Clockwise from straight ahead on a unit circle: 0 degrees is (0, 0, -1) and 90
            // degrees is (1, 0, 0).
            position.Location = {float(std::sin(azimuth * Pi / 180.0)), 0.0f, float(-std::cos(azimuth * Pi / 180.0))};
            // The position has to be set and evaluated before the block is rendered; otherwise the
            // block would ramp to the previous tick's gains.
            spatializer.UpdateSourcePosition(0, position, glm::vec3(0.0f));
            spatializer.Update();
            gains.push_back(StereoGains(azimuth));
            engine.Render(480);
            sound.Update(0.01f);
        }
        // The spatializer goes first because its node is wired between nodes the sound owns. The
        // engine is shut down last, before the file is read.
        spatializer.Uninitialize();
        sound.ReleaseResources();
        engine.Binding().Uninit();
    }
    MiniAudioEngine::SetStreamingThreshold(threshold);

    const std::string text = Testing::SoxStat(capture, "", directory.Path() / "stat.txt");
    ASSERT_FALSE(text.empty());
    EXPECT_NEAR(Testing::SoxStatField(text, "Length (seconds)"), 4.0, 1e-6) << text;

    SF_INFO info;
    const std::vector<float> samples = ReadInterleaved(capture, info);
    ASSERT_EQ(info.channels, 2);
    ASSERT_EQ(info.frames, Ticks * 480);
    // Each block ramps from the last block's gains to its own; the first starts at its own.
    for (size_t quarter = 0; quarter < 16; ++quarter) {
        SCOPED_TRACE(quarter);
        const size_t first = quarter * 12000;
        double wantL = 0.0, wantR = 0.0;
        for (int tick = int(first / 480); tick < int((first + 12000) / 480); ++tick) {
            const auto [fromL, fromR] = gains[size_t(tick > 0 ? tick - 1 : 0)];
            const auto [toL, toR] = gains[size_t(tick)];
            for (int k = 0; k < 480; ++k) {
                const size_t frame = size_t(tick) * 480 + size_t(k);
                // The playback carries the mono tone on both engine channels; full focus sends both the same way.
                const double x = 2.0 * 0.5 * std::sin(2.0 * Pi * 440.0 * double(frame % 96000) / 48000.0);
                const double l = fromL + (toL - fromL) * k / 480.0, r = fromR + (toR - fromR) * k / 480.0;
                wantL += l * l * x * x;
                wantR += r * r * x * x;
            }
        }
        const double left = Energy(samples, 2, 0, first, 12000), right = Energy(samples, 2, 1, first, 12000);
        // The tolerance is 1 percent of both channels together, since a channel that is almost
        // silent would have next to none of its own.
        EXPECT_NEAR(left, wantL, 0.01 * (wantL + wantR));
        EXPECT_NEAR(right, wantR, 0.01 * (wantL + wantR));
    }
}

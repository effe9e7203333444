/*
 * Plays a one-second 440 Hz tone through a manually rendered engine that captures its output to a
 * file, then lets sox measure the frequency and length of that file.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Audio/AudioFiles.h"
#include "Audio/AudioTestGraph.h"
#include "Support/AudioAnalysis.h"
#include "Support/SoxStat.h"
#include "Support/TestSupport.h"
#include "Tovin/Audio/MiniAudio/MiniAudioSound.h"

using namespace Tovin;
using namespace Tovin::Audio;
using Tovin::Testing::ManualAudioEngine;

namespace {
constexpr int Wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
} // namespace

// The capture file as an outside tool reads it (sox; skipped where it is not installed).
TEST(Sound, CaptureFileReadsAsTheToneItHeard)
{
    if (!Testing::HasSox())
        GTEST_SKIP() << "sox is not installed";
    Testing::TempDirectory directory;
    const std::filesystem::path capture = directory.Path() / "f.wav";
    const std::filesystem::path tone = directory.Path() / "tone.wav";
    Testing::WriteSoundFile(tone, Wav16, 48000, 1, Testing::Sine(440.0, 48000, 48000, 1));
    // The engine picks the variable up while it is constructed, so it is set just before and unset
    // just after, keeping later engines in this process from capturing.
    setenv("TV_AUDIO_CAPTURE", capture.c_str(), 1);
    {
        ManualAudioEngine engine;
        unsetenv("TV_AUDIO_CAPTURE");
        MiniAudio::SoundResource sound;
        ASSERT_TRUE(MiniAudio::InitSoundFromFile(sound, tone.c_str(), 0));
        ASSERT_TRUE(MiniAudio::Start(sound));
        // 100 periods of 480 frames are 48000 frames, the one second expected below.
        for (int period = 0; period < 100; ++period)
            engine.Render(480);
        sound.Release();
        engine.Binding().Uninit();
    }
    // stat on the left channel alone: on interleaved stereo its rough frequency reads 1/sqrt(2) low.
    const std::string text = Testing::SoxStat(capture, "remix 1", directory.Path() / "stat.txt");
    ASSERT_FALSE(text.empty());
    // The tolerance of 8.8 Hz is 2 % of 440.
    EXPECT_NEAR(Testing::SoxStatField(text, "Rough   frequency"), 440.0, 8.8) << text;
    EXPECT_NEAR(Testing::SoxStatField(text, "Length (seconds)"), 1.0, 1e-6) << text;
}

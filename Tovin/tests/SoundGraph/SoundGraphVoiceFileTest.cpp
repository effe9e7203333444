/*
 * Renders one second of the wired voice, writes it as a stereo float WAV through libsndfile and
 * has sox measure its pitch and length, so that the sound is judged from outside the program.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Support/SoundGraphFixtures.h"
#include "Support/SoxStat.h"

using namespace Tovin;

// The wired voice, one second of it, as an outside tool hears it (sox; skipped where it is not installed).
TEST(SoundGraphVoiceFile, OneSecondReadsAsA440HzTone)
{
    if (!Testing::HasSox())
        GTEST_SKIP() << "sox is not installed";
    const char* root = std::getenv("TV_TEST_OUTPUT_DIR");
    const std::filesystem::path directory =
        (root && *root ? std::filesystem::path(root) : std::filesystem::temp_directory_path() / "tovin-test-output") / "SoundGraph";
    std::filesystem::create_directories(directory);
    const std::filesystem::path file = directory / "voice.wav";

    Testing::WiredVoice voice;
    voice.Wiring.Start();
    const std::vector<float> stereo = voice.Wiring.Render(48000);
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(out) << sf_strerror(nullptr);
    // The count is in frames: 48000 frames are 96000 interleaved floats. The file is closed before
    // sox runs, which completes the header and flushes the data.
    ASSERT_EQ(sf_writef_float(out, stereo.data(), 48000), 48000);
    sf_close(out);

    const std::string text = Testing::SoxStat(file, "remix 1", directory / "voice-stat.txt");
    ASSERT_FALSE(text.empty());
    // The measured frequency is a rough estimate, so 2 percent either way is allowed: 431.2 to
    // 448.8 Hz.
    EXPECT_NEAR(Testing::SoxStatField(text, "Rough   frequency"), 440.0, 8.8) << text;
    EXPECT_NEAR(Testing::SoxStatField(text, "Length (seconds)"), 1.0, 1e-6) << text;
}

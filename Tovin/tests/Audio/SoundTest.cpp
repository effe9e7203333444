/*
 * Plays short files written with libsndfile through an engine that is rendered by hand, and checks
 * the mix for pitch, length, looping, fades and failure messages. A test writes a file or
 * registers encoded bytes under a name, opens it with InitSoundFromFile, starts it and then pulls
 * frames with Render, which is what moves the sound forward. The mix is interleaved stereo, so
 * frame f lies at indices 2f and 2f + 1. Printed errors are collected through a process-wide hook
 * that is swapped for the length of a scope.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "Audio/AudioFiles.h"
#include "Audio/AudioTestGraph.h"
#include "Support/AudioAnalysis.h"
#include "Support/TestSupport.h"
#include "Tovin/Audio/MiniAudio/MiniAudioSound.h"

using namespace Tovin;
using namespace Tovin::Audio;
using Tovin::Testing::ManualAudioEngine;

namespace {

constexpr int WavPcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int Vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;

// Collects what the binding prints for the test's lifetime.
struct PrintCapture {
    // Static because the hook is a lambda without captures and has no instance to write to. Two
    // captures alive at once would therefore share and clear the same list.
    static inline std::vector<std::string> Lines;
    // Initialized before the constructor body runs, so it holds the hook that was active before
    // this one replaced it.
    MiniAudio::PrintHook Previous = MiniAudio::Print;
    PrintCapture()
    {
        Lines.clear();
        MiniAudio::Print = [](const char* text) { Lines.emplace_back(text); };
    }
    ~PrintCapture() { MiniAudio::Print = Previous; }
};

// The directory is declared before the engine, so the engine is destroyed first and the files
// outlast it.
struct SoundFixture {
    Testing::TempDirectory Directory;
    ManualAudioEngine Engine;

    // Returns the path by value. Callers may pass c_str() of the temporary straight into a call,
    // since it lives until the end of that full expression.
    std::string Write(const std::string& name, int format, uint32_t rate, const std::vector<float>& mono)
    {
        const std::filesystem::path path = Directory.Path() / name;
        Testing::WriteSoundFile(path, format, rate, 1, mono);
        return path.string();
    }
    std::string Tone(const std::string& name, uint32_t rate = 48000, int format = WavPcm16, double seconds = 1.0)
    {
        // The frame count is rate times seconds, truncated: 0.25 s at 48000 gives 12000 frames.
        return Write(name, format, rate, Testing::Sine(440.0, rate, size_t(rate * seconds), 1));
    }
};

// The last frame of the left channel that is not silent, plus one.
size_t AudibleFrames(const std::vector<float>& mix)
{
    // Counts down with f one above the frame it tests, so the unsigned index never passes below
    // zero. An empty or silent mix falls through to 0.
    for (size_t f = mix.size() / 2; f > 0; --f)
        if (mix[2 * (f - 1)] != 0.0f)
            return f;
    return 0;
}

} // namespace

TEST(Sound, DecodedToneComesOutAt440HzOnBothChannels)
{
    SoundFixture fixture;
    MiniAudio::SoundResource sound;
    ASSERT_TRUE(MiniAudio::InitSoundFromFile(sound, fixture.Tone("tone.wav").c_str(), Graph::SoundDecode));
    EXPECT_EQ(MiniAudio::GetLength(sound), 48000u);
    // Opening the sound has already connected it to the endpoint, though it does not play until
    // Start.
    EXPECT_EQ(sound->GetOutputDestination(0), &fixture.Engine.Graph().GetEndpoint());
    EXPECT_FALSE(MiniAudio::IsPlaying(sound));
    ASSERT_TRUE(MiniAudio::Start(sound));
    EXPECT_TRUE(MiniAudio::IsPlaying(sound));
    const std::vector<float> mix = fixture.Engine.Render(48000);
    EXPECT_NEAR(Testing::PeakFrequency(mix, 2, 0, 48000, 400, 480), 440.0, 1.0);
    // 997 is prime, so the 49 sampled frames fall at varying points of the tone's period of about
    // 109 frames.
    for (size_t f = 0; f < 48000; f += 997)
        ASSERT_EQ(mix[2 * f], mix[2 * f + 1]) << f;
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354.
    EXPECT_GT(Testing::Rms(mix, 2, 0), 0.3);
}

TEST(Sound, RateConversionAndPitchKeepFrequenciesAndLengths)
{
    SoundFixture fixture;
    MiniAudio::SoundResource slow, fast;
    ASSERT_TRUE(MiniAudio::InitSoundFromFile(slow, fixture.Tone("t44.wav", 44100).c_str(), Graph::SoundDecode));
    // The length counts frames at the file's own rate, not at the engine's 48000.
    EXPECT_EQ(MiniAudio::GetLength(slow), 44100u);
    ASSERT_TRUE(MiniAudio::Start(slow));
    // The 44100 source frames become 48000 engine frames. The 960 extra frames let the sound run
    // past its end, so that AtEnd can be checked.
    std::vector<float> mix = fixture.Engine.Render(48960);
    EXPECT_NEAR(Testing::PeakFrequency(mix, 2, 0, 48000, 400, 480), 440.0, 1.0);
    EXPECT_NEAR(double(AudibleFrames(mix)), 48000.0, 2.0);
    EXPECT_TRUE(MiniAudio::AtEnd(slow));
    EXPECT_FALSE(MiniAudio::IsPlaying(slow));
    slow.Release();

    ASSERT_TRUE(MiniAudio::InitSoundFromFile(fast, fixture.Tone("t48.wav").c_str(), Graph::SoundDecode));
    MiniAudio::SetPitch(fast, 2.0f);
    EXPECT_EQ(MiniAudio::GetPitch(fast), 2.0f);
    ASSERT_TRUE(MiniAudio::Start(fast));
    // At pitch 2 the 48000 source frames last 24000 engine frames. 21600 frames use up 43200 of
    // them, so the end is not reached; the 2880 rendered later bring the total to 24480, which is
    // past it.
    mix = fixture.Engine.Render(21600);
    EXPECT_FALSE(MiniAudio::AtEnd(fast));
    EXPECT_NEAR(Testing::PeakFrequency(mix, 2, 0, 48000, 800, 960), 880.0, 2.0);
    fixture.Engine.Render(2880);
    EXPECT_TRUE(MiniAudio::AtEnd(fast));
}

TEST(Sound, StreamedOggMatchesDecodedOgg)
{
    SoundFixture fixture;
    const std::string path = fixture.Tone("tone.ogg", 48000, Vorbis, 2.5);
    // The streamed copy is read from registered memory under a name no file has.
    const std::vector<uint8_t> bytes = Testing::ReadBytes(path);
    fixture.Engine.Graph().GetResourceManager().RegisterEncodedData("1234", bytes.data(), bytes.size());
    std::vector<float> renders[2];
    // The first pass renders the file decoded up front, the second the same bytes as a stream.
    // Each pass has its own sound, so neither inherits a cursor.
    for (int streamed = 0; streamed < 2; ++streamed) {
        MiniAudio::SoundResource sound;
        ASSERT_TRUE(MiniAudio::InitSoundFromFile(sound, streamed ? "1234" : path.c_str(),
                                                 streamed ? Graph::SoundStream : Graph::SoundDecode));
        ASSERT_TRUE(MiniAudio::Start(sound));
        // 250 periods of 480 frames are 120000 frames, exactly the 2.5 s of the tone. In the
        // streamed pass a pause follows each 50 periods, or half a second of audio.
        for (int period = 0; period < 250; ++period) {
            std::vector<float> piece = fixture.Engine.Render(480);
            renders[streamed].insert(renders[streamed].end(), piece.begin(), piece.end());
            // The stream thread decodes ahead; a render may not outrun it here.
            if (streamed && period % 50 == 49)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // Must hold before the loop below, which indexes both renders by the first one's size.
    ASSERT_EQ(renders[0].size(), renders[1].size());
    float largest = 0.0f;
    for (size_t i = 0; i < renders[0].size(); ++i)
        largest = std::max(largest, std::abs(renders[0][i] - renders[1][i]));
    // The bound is far below one 16-bit step of about 3e-5, so a single dropped or shifted frame
    // would show.
    EXPECT_LE(largest, 1e-6f);
    // Two silent renders would also match, so the streamed one must be shown to hold the tone.
    EXPECT_NEAR(Testing::PeakFrequency(renders[1], 2, 0, 48000, 400, 480), 440.0, 1.0);
}

TEST(Sound, LoopingWrapsAndNeverEnds)
{
    SoundFixture fixture;
    MiniAudio::SoundResource sound;
    ASSERT_TRUE(MiniAudio::InitSoundFromFile(sound, fixture.Tone("short.wav", 48000, WavPcm16, 0.25).c_str(), 0));
    MiniAudio::SetLooping(sound, true);
    ASSERT_TRUE(MiniAudio::Start(sound));
    // The file has 12000 frames and 100 periods render 48000, which is four passes. The fourth
    // wrap is counted only if the cursor has already gone back when the last period ends exactly
    // on the file's end.
    int wraps = 0;
    uint64_t previous = 0;
    for (int period = 0; period < 100; ++period) {
        const std::vector<float> mix = fixture.Engine.Render(480);
        // Checked in each period, so a gap at a loop point fails at the period where it occurs.
        ASSERT_GT(Testing::Rms(mix, 2, 0), 0.1) << period;
        ASSERT_FALSE(MiniAudio::AtEnd(sound));
        const uint64_t cursor = MiniAudio::GetCursor(sound);
        wraps += cursor < previous;
        previous = cursor;
    }
    EXPECT_EQ(wraps, 4);
}

TEST(Sound, FadeIsLinearFromItsStart)
{
    SoundFixture fixture;
    MiniAudio::SoundResource sound;
    // A constant 0.5 makes each output sample the fade gain times 0.5, so the curve can be read
    // from single frames.
    ASSERT_TRUE(MiniAudio::InitSoundFromFile(sound, fixture.Write("dc.wav", WavPcm16, 48000, std::vector<float>(9600, 0.5f)).c_str(), 0));
    MiniAudio::FadeInPcmFrames(sound, 0.0f, 1.0f, 4800);
    ASSERT_TRUE(MiniAudio::Start(sound));
    const std::vector<float> mix = fixture.Engine.Render(9600);
    // Frame 2400 is halfway through the 4800-frame fade: 0.5 * 0.5 = 0.25. Frame 6000 lies after
    // the fade and has the full level.
    EXPECT_NEAR(mix[2 * 2400], 0.25f, 0.0025f);
    EXPECT_NEAR(mix[2 * 6000], 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(MiniAudio::GetCurrentFadeVolume(sound), 1.0f);
    // -1 starts from the current volume.
    MiniAudio::SeekToFrame(sound, 0);
    MiniAudio::FadeInPcmFrames(sound, -1.0f, 0.0f, 4800);
    const std::vector<float> down = fixture.Engine.Render(2400);
    EXPECT_NEAR(down[0], 0.5f, 1e-3f);
    // Frame 2399 of the downward fade has gain 1 - 2399 / 4800, about 0.5, so the sample is again
    // close to 0.25.
    EXPECT_NEAR(down[2 * 2399], 0.25f, 0.0025f);
}

TEST(Sound, BadInputFailsWithOneLineNamingTheFile)
{
    SoundFixture fixture;
    const std::string tone = fixture.Tone("tone.wav");
    std::vector<uint8_t> wav = Testing::ReadBytes(tone);
    std::vector<uint8_t> ogg = Testing::ReadBytes(fixture.Tone("tone.ogg", 48000, Vorbis));
    // A fixed seed gives the same noise in each run.
    std::mt19937 random(3);
    std::vector<uint8_t> noise(4096);
    for (uint8_t& b : noise)
        b = uint8_t(random());
    auto& resources = fixture.Engine.Graph().GetResourceManager();
    resources.RegisterEncodedData("random", noise.data(), noise.size());
    // 44 bytes end just after the data chunk's size field, so the header is whole but no sample
    // follows.
    resources.RegisterEncodedData("cut.wav", wav.data(), 44);
    resources.RegisterEncodedData("cut.ogg", ogg.data(), 100);
    for (const char* name : {"nothing-serves-this", "random", "cut.wav", "cut.ogg"}) {
        // Made anew for each name, which clears the lines, so the count of one below belongs to
        // this name alone.
        PrintCapture print;
        MiniAudio::SoundResource sound;
        EXPECT_FALSE(MiniAudio::InitSoundFromFile(sound, name, Graph::SoundDecode)) << name;
        EXPECT_FALSE(sound) << name;
        ASSERT_EQ(PrintCapture::Lines.size(), 1u) << name;
        // rfind with start position 0 only matches at the beginning. The reason after the colon is
        // left open because it differs with the input.
        EXPECT_EQ(PrintCapture::Lines[0].rfind(std::string("[miniaudio]: Trace: ERROR: cannot decode '") + name + "': ", 0), 0u)
            << PrintCapture::Lines[0];
    }
}

TEST(Sound, HeaderClaimsAreNotTrusted)
{
    SoundFixture fixture;
    // A data chunk that claims 4 GiB in a 2 KiB file: the frames present are decoded.
    std::vector<uint8_t> wav = Testing::ReadBytes(fixture.Write("small.wav", WavPcm16, 48000, std::vector<float>(1000, 0.25f)));
    // The patch below relies on the 44-byte header layout: chunk id at 36 to 39, its size at 40 to
    // 43.
    ASSERT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    // The size becomes 0xFFFFFFFF, while the 1000 mono 16-bit frames take only 2000 bytes.
    for (int i = 0; i < 4; ++i)
        wav[40 + i] = 0xFF;
    fixture.Engine.Graph().GetResourceManager().RegisterEncodedData("claims.wav", wav.data(), wav.size());
    MiniAudio::SoundResource sound;
    ASSERT_TRUE(MiniAudio::InitSoundFromFile(sound, "claims.wav", Graph::SoundDecode));
    EXPECT_EQ(MiniAudio::GetLength(sound), 1000u);

    // A FLAC stream that declares 2^35 frames: more than 512 MiB of samples.
    std::vector<uint8_t> flac = Testing::WriteSoundFile(fixture.Directory.Path() / "big.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                                        48000, 1, std::vector<float>(4800, 0.0f));
    ASSERT_EQ(std::string(flac.begin(), flac.begin() + 4), "fLaC");
    // STREAMINFO: the low 36 bits of the 8 bytes at offset 18 count the frames.
    flac[21] = uint8_t((flac[21] & 0xF0) | 0x08);
    // Clears the low 32 bits, which leaves exactly 2^35.
    for (int i = 22; i < 26; ++i)
        flac[i] = 0;
    fixture.Engine.Graph().GetResourceManager().RegisterEncodedData("big.flac", flac.data(), flac.size());
    // Starts only now, so that nothing printed in the first half counts towards the single line
    // expected here.
    PrintCapture print;
    EXPECT_FALSE(MiniAudio::InitSoundFromFile(sound, "big.flac", Graph::SoundDecode));
    ASSERT_EQ(PrintCapture::Lines.size(), 1u);
    EXPECT_EQ(PrintCapture::Lines[0], "[miniaudio]: Trace: ERROR: cannot decode 'big.flac': more than 512 MiB of samples");
}

// Bytes of a sound file, decoded by the audio graph layer from registered memory: whole, then streamed,
// each played for a few periods.
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#include "Support/FuzzTarget.h"
#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"
#include "Tovin/Audio/MiniAudio/MiniAudioSound.h"

namespace Tovin::Fuzzing {

namespace {

// The engine is built on the first call and lives until the program exits. The binding gets this
// function as its GetEngine, so sounds and Run share one engine.
MiniAudio::Engine& FuzzEngine()
{
    static MiniAudio::Engine engine;
    return engine;
}

// Writes a 440 Hz sine at half amplitude through libsndfile and returns the bytes of the finished
// file, or nothing if the file cannot be opened for that format.
std::vector<uint8_t> Encode(const std::string& name, int format, uint32_t rate, uint32_t channels, double seconds)
{
    // Samples are interleaved: 0.05 seconds of stereo at 44100 Hz is 2205 frames, or 4410 floats.
    // Dividing i by the channel count below gives both samples of a frame the same value.
    std::vector<float> samples(size_t(rate * seconds) * channels);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(i / channels) / rate));
    const std::filesystem::path path = ScratchDirectory() / name;
    SF_INFO info{};
    info.samplerate = int(rate);
    info.channels = int(channels);
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return {};
    // This call counts frames, not single samples, hence the division by the channel count.
    sf_writef_float(file, samples.data(), sf_count_t(samples.size() / channels));
    // Closing completes the file, so it has to come before the bytes are read back.
    sf_close(file);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

void Setup()
{
    MiniAudio::Print = [](const char*) {};
    MiniAudio::GetEngine = &FuzzEngine;
    FuzzEngine().Init(2, nullptr, Audio::Graph::DeviceKind::ManualNull);
}

void Run(std::span<const uint8_t> input)
{
    Audio::Graph::Engine& engine = *FuzzEngine().Get();
    engine.GetResourceManager().RegisterEncodedData("fuzz", input.data(), input.size());
    // Room for the 480 frames each RenderFrames call below asks for, at two floats a frame.
    std::vector<float> mix(480 * 2);
    for (uint32_t flags : {uint32_t(Audio::Graph::SoundDecode), uint32_t(Audio::Graph::SoundStream)}) {
        // Declared inside the loop, so each mode starts with a new sound and both are destroyed
        // before the data is unregistered. A refusal when decoding whole still lets streaming try.
        MiniAudio::SoundResource sound;
        if (!MiniAudio::InitSoundFromFile(sound, "fuzz", flags))
            continue;
        MiniAudio::SetPitch(sound, 1.5f);
        MiniAudio::Start(sound);
        for (int period = 0; period < 4; ++period)
            engine.RenderFrames(mix.data(), 480);
        // Goes back almost to the start after four periods, 1920 rendered frames, then renders
        // once more so the seek is followed by reading.
        MiniAudio::SeekToFrame(sound, 1);
        engine.RenderFrames(mix.data(), 480);
    }
    // Frees the name, which the next run registers again with other bytes.
    engine.GetResourceManager().UnregisterData("fuzz");
    engine.CollectRetired();
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("tone.wav", Encode("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 0.05));
    seeds.Add("stereo-float.wav", Encode("stereo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 0.05));
    seeds.Add("tone.ogg", Encode("tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 1, 0.2));
    seeds.Add("tone.flac", Encode("tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, 0.05));
}

} // namespace Tovin::Fuzzing

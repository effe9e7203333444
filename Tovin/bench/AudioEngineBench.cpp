/*
 * Times the audio engine's update with 32 looping voices against the same voice and spatializer
 * updates called directly. Each benchmark builds its own fixture, which writes a one-tone sound
 * bank to disk, brings the engine up on it and starts the voices through the audio thread. The
 * fixture changes process-wide state (active project, runtime mode, engine), so only one may live
 * at a time.
 */
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/Audio/AudioThread.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Audio/SoundBank.h"
#include "Tovin/Audio/SoundObject.h"
#include "Tovin/Core/RuntimeMode.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Serialization/FileStream.h"

using namespace Tovin;

namespace {

constexpr int Voices = 32;
constexpr AssetHandle Tone = 4242;

// A 1 s mono 16-bit WAV of a 440 Hz sine.
std::vector<char> ToneWav()
{
    constexpr uint32_t Rate = 48000;
    std::vector<int16_t> samples(Rate);
    // 440 whole cycles fit in the 48000 samples, so the looped tone joins its own start without a
    // jump.
    for (uint32_t i = 0; i < Rate; ++i)
        samples[i] = int16_t(12000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / Rate));
    const uint32_t data = uint32_t(samples.size() * 2);
    std::vector<char> bytes(44 + data);
    auto put32 = [&](size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); };
    auto put16 = [&](size_t at, uint16_t value) { std::memcpy(bytes.data() + at, &value, 2); };
    std::memcpy(bytes.data(), "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: 36 + 96000 = 96036 for a file of 96044.
    put32(4, 36 + data);
    std::memcpy(bytes.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, Rate);
    put32(28, Rate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(bytes.data() + 36, "data", 4);
    put32(40, data);
    std::memcpy(bytes.data() + 44, samples.data(), data);
    return bytes;
}

// A player project whose sound bank holds the tone, and the engine on the manual null device with 32 looping
// spatialized voices of it started. The audio thread is stopped afterwards, so this thread acts as it.
struct EngineWithVoices {
    EngineWithVoices()
    {
        std::filesystem::create_directories(Directory / "Assets");
        const std::vector<char> wav = ToneWav();
        {
            // The enclosing block destroys the writer before the engine starts.
            FileStreamWriter writer(Directory / "Assets" / "SoundBank.tsb");
            SoundBankHeader header;
            header.Version = SoundBank::Version;
            header.FileCount = 1;
            writer.WriteRaw(header);
            writer.WriteRaw<uint64_t>(Tone);
            // The tone's bytes follow the header and a single table entry, so this holds only for
            // a FileCount of 1 and an EntrySize that covers the handle and the SoundBankEntry
            // written below.
            const uint64_t offset = sizeof(SoundBankHeader) + SoundBank::EntrySize;
            // Both sizes are those of the whole WAV, its 44 header bytes included; the format
            // values must match what ToneWav produces.
            SoundBankEntry entry { offset, wav.size(), { 1.0, 48000, 16, 1, wav.size() } };
            writer.WriteRaw(entry);
            writer.WriteData(wav.data(), wav.size());
        }
        Ref<Project> project = Ref<Project>::Create();
        project->Config.ProjectDirectory = Directory;
        Project::SetActiveProject(project);
        RuntimeMode::SetIsRuntime(true);
        MiniAudioEngine::Init(Audio::Graph::DeviceKind::ManualNull);
        MiniAudioEngine::OnProjectLoaded();
        Engine = MiniAudioEngine::Get();
        for (int i = 0; i < Voices; ++i) {
            Ref<SoundConfig> config = SoundConfig::Create();
            config->DataSourceAsset = Tone;
            config->IsLooping = true;
            config->SpatializationEnabled = true;
            config->Spatialization = Ref<SpatializationConfig>::Create();
            Configs.push_back(config);
        }
        // The task reads Configs on the audio thread, so the list is filled before posting. Object
        // IDs run from 100 to 131, one per voice.
        AudioThread::AddTask(
            [this] {
                for (int i = 0; i < Voices; ++i)
                    Engine->StartSourceForObject(UUID(uint64_t(100 + i)), 0, Configs[size_t(i)]);
            },
            "Bench");
        for (int fence = 0; fence < 3; ++fence) {
            Audio::AudioThreadFence wait;
            wait.Begin();
        }
        AudioThread::Stop();
    }
    ~EngineWithVoices()
    {
        // Undoes the constructor's Stop before the engine shuts down; the bank's directory is
        // removed last.
        AudioThread::Start();
        MiniAudioEngine::Shutdown();
        RuntimeMode::SetIsRuntime(false);
        Project::SetActiveProject(nullptr);
        std::filesystem::remove_all(Directory);
    }

    std::filesystem::path Directory = std::filesystem::temp_directory_path() / "tovin-bench-audio-engine";
    std::vector<Ref<SoundConfig>> Configs;
    MiniAudioEngine* Engine = nullptr;
};

// The update's own work, by hand: every voice's update and one spatializer pass.
void AudioEngineUpdate_Baseline(benchmark::State& state)
{
    EngineWithVoices fixture;
    // Voices are indexed directly, which relies on them occupying slots 0 to 31.
    const Audio::SourceManager::SlotList& slots = fixture.Engine->GetSlots();
    for (auto _ : state) {
        for (int i = 0; i < Voices; ++i)
            slots[size_t(i)]->GetSound()->Update(0.01f);
        fixture.Engine->GetSourceManager().GetSpatializer().Update();
    }
}
BENCHMARK(AudioEngineUpdate_Baseline)->Name("AudioEngineUpdate/Baseline");

void AudioEngineUpdate_Subject(benchmark::State& state)
{
    EngineWithVoices fixture;
    // With fewer voices the update would have less to do and compare too well with the baseline;
    // after the error the timed loop does not run.
    if (fixture.Engine->GetActiveList().size() != size_t(Voices))
        state.SkipWithError("the voices did not start");
    for (auto _ : state)
        fixture.Engine->Update(Timestep(0.01f));
    state.SetLabel("limit=1.3");
}
BENCHMARK(AudioEngineUpdate_Subject)->Name("AudioEngineUpdate/Subject");

} // namespace

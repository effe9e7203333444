/*
 * Runs the audio engine on a manual null device inside a test project, so a test decides when
 * sound advances. The constructor writes the files and the registry first, then activates the
 * project and starts the engine; the destructor goes the other way. Work for the audio thread is
 * posted as tasks and awaited with fences, while Render pulls frames on the calling thread.
 */
#include "Audio/AudioEngineFixture.h"

#include <sndfile.h>

#include "Audio/AudioFiles.h"
#include "Support/AudioAnalysis.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Audio/AudioThread.h"
#include "Tovin/Audio/Graph/Engine.h"
#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"

namespace Tovin::Testing {

PostedJobs::PostedJobs()
{
    // The refusal hook serves as an observer: it returns false for every job, so none is turned
    // away. It captures this, so the destructor has to clear it.
    AudioThread::SetRefusalForTesting([this](const char* name) {
        const std::string text(name);
        if (text != "AudioThreadFence" && text != "Test") {
            std::scoped_lock lock(m_Mutex);
            m_Names.push_back(text);
        }
        return false;
    });
}

PostedJobs::~PostedJobs() { AudioThread::SetRefusalForTesting(nullptr); }

std::vector<std::string> PostedJobs::Names()
{
    std::scoped_lock lock(m_Mutex);
    return m_Names;
}

size_t PostedJobs::Count(const std::string& name)
{
    std::scoped_lock lock(m_Mutex);
    return size_t(std::count(m_Names.begin(), m_Names.end(), name));
}

AudioEngineFixture::AudioEngineFixture()
{
    std::filesystem::create_directories(Project.AssetDirectory());
    WriteSoundFile(Project.AssetDirectory() / "Short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1,
                   Sine(440.0, 48000, 4800, 1));
    WriteSoundFile(Project.AssetDirectory() / "Long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1,
                   Sine(440.0, 48000, 48000, 1));
    WriteBytes(Project.AssetDirectory() / "Wind.sound_graph", {});
    Project.WriteRegistry({ { 300, "Short.wav", "Audio" },
                            { 301, "Long.wav", "Audio" },
                            { 302, "Wind.sound_graph", "SoundGraphSound" } });
    m_Active = std::make_unique<ActiveEditorProject>(Project);
    MiniAudioEngine::Init(Audio::Graph::DeviceKind::ManualNull);
    // Lets the jobs posted during Init finish before a test begins.
    Sync();
}

AudioEngineFixture::~AudioEngineFixture()
{
    MiniAudioEngine::Shutdown();
    AudioCommandRegistry::Shutdown();
    m_Active.reset();
}

Ref<SoundConfig> AudioEngineFixture::Config(AssetHandle source, bool looping)
{
    Ref<SoundConfig> config = SoundConfig::Create();
    config->DataSourceAsset = source;
    config->IsLooping = looping;
    AssetManager::AddMemoryOnlyAsset(config);
    return config;
}

std::string AudioEngineFixture::Play(const Ref<SoundConfig>& config)
{
    return "{Type: Play, Target: " + std::to_string(uint64_t(config->Handle)) + "}";
}

Audio::CommandID AudioEngineFixture::AddTrigger(const std::string& name, const std::vector<std::string>& actions)
{
    std::string line = "  - {DebugName: " + name + ", Actions: [";
    for (size_t i = 0; i < actions.size(); ++i)
        line += (i ? ", " : "") + actions[i];
    // The file is rewritten as a whole each time, so earlier triggers are kept here; otherwise a
    // second AddTrigger would drop the first from it.
    m_Triggers.push_back(line + "]}\n");
    std::string text = "Triggers:\n";
    for (const std::string& trigger : m_Triggers)
        text += trigger;
    Project.Write("AudioCommandsRegistry.tvr", text);
    AudioCommandRegistry::Init(m_Registry);
    return Audio::CommandID(name.c_str());
}

void AudioEngineFixture::Sync()
{
    Audio::AudioThreadFence fence;
    fence.Begin();
    fence.Wait();
}

void AudioEngineFixture::Tick()
{
    // The second fence is posted only after the first has been passed, which leaves room for an
    // engine update between them.
    Sync();
    Sync();
}

void AudioEngineFixture::OnAudioThread(const std::function<void(MiniAudioEngine&)>& function)
{
    MiniAudioEngine& engine = Engine();
    // The name "Test" is one that PostedJobs leaves out. Because Sync waits for the task, the
    // function may refer to the caller's locals.
    AudioThread::AddTask([&engine, function] { function(engine); }, "Test");
    Sync();
}

void AudioEngineFixture::Render(double seconds)
{
    // Two floats per frame: 0.5 s gives 24000 frames and 48000 floats, and halving the size gives
    // the frame count back.
    std::vector<float> buffer(size_t(seconds * 48000.0) * 2);
    Engine().GetBindingEngine().Get()->RenderFrames(buffer.data(), uint32_t(buffer.size() / 2));
}

} // namespace Tovin::Testing

#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Support/AssetFixtures.h"
#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/Audio/AudioCommandRegistry.h"
#include "Tovin/Audio/MiniAudioEngine.h"

namespace Tovin::Testing {

// Records the name of every job posted to the audio thread while it lives (the jobs still run), leaving out
// the fences and the fixture's own jobs.
class PostedJobs {
public:
    PostedJobs();
    ~PostedJobs();
    std::vector<std::string> Names();
    size_t Count(const std::string& name);

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Names;
};

// An editor project with two tones (handle 300: 0.1 s, 301: 1 s) and a sound-graph asset (302), and the
// audio engine on the manual null device with its real audio thread, initialised before the fixture's
// constructor returns. Triggers are written into the project's registry with AddTrigger and read by
// LoadTriggers. Sounds advance only while the test renders.
class AudioEngineFixture {
public:
    AudioEngineFixture();
    ~AudioEngineFixture();

    MiniAudioEngine& Engine() { return *MiniAudioEngine::Get(); }

    // A config in the asset manager playing the handle; its asset handle names it in triggers.
    Ref<SoundConfig> Config(AssetHandle source, bool looping = false);
    // A trigger of the given actions ("{Type: Play, Target: 5}" ...); the registry is read again.
    Audio::CommandID AddTrigger(const std::string& name, const std::vector<std::string>& actions);
    static std::string Play(const Ref<SoundConfig>& config);

    // Returns once every job posted before it has run; Tick once an engine update has followed them.
    void Sync();
    void Tick();
    // Runs the function on the audio thread and waits for it.
    void OnAudioThread(const std::function<void(MiniAudioEngine&)>& function);
    // Renders that much of the mix on this thread, which acts as the device thread.
    void Render(double seconds);

    TestProject Project;

private:
    std::unique_ptr<ActiveEditorProject> m_Active;
    Ref<AudioCommandRegistry> m_Registry = Ref<AudioCommandRegistry>::Create();
    std::vector<std::string> m_Triggers;
};

} // namespace Tovin::Testing

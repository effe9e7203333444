#include "Tovin/Audio/AudioSceneHooks.h"

#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Audio/SceneAudio.h"
#include "Tovin/Scene/SceneHooks.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Scene/SceneTaskRows.h"

namespace Tovin {

namespace {

void RunAudio(void* scene, const StepContext* context)
{
    SceneAudio::Update(Timestep(float(double(context->StepNanoseconds) * 1e-9)), static_cast<Scene*>(scene));
}

const TimeTaskSettings& AudioBlock(const SceneSettings& settings)
{
    return settings.UpdateAudioSceneSubsystemSettings;
}

void WriteBlock(YAML::Emitter& out, Scene& scene) { MiniAudioEngine::SerializeSceneSettings(out, &scene); }

void ReadBlock(const YAML::Node& block, Scene&) { MiniAudioEngine::DeserializeSceneSettings(block); }

} // namespace

void AudioSceneHooks::Install()
{
    SceneTaskRows::Add({"SceneAudio::Update", AudioBlock, SceneTaskRows::BlockPhase, 0, RunAudio});
    SceneHooks::AddSceneDestroyed(MiniAudioEngine::OnSceneDestruct);
    SceneHooks::AddFileBlock({"SceneAudio", WriteBlock, ReadBlock});
}

} // namespace Tovin

/*
 * Hands callbacks to the scene and asset code, through which they reach the audio engine. Install
 * registers them all, and the small functions before it adapt the expected signatures to the calls
 * that do the work.
 */
#include "Tovin/Audio/AudioSceneHooks.h"

#include "Tovin/Audio/Assets/AudioFileSourceSerializer.h"
#include "Tovin/Audio/Assets/SoundConfigSerializer.h"
#include "Tovin/Audio/AudioFileInfo.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Audio/SoundBank.h"
#include "Tovin/Audio/SceneAudio.h"
#include "Tovin/Scene/SceneHooks.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Scene/SceneTaskRows.h"

namespace Tovin {

namespace {

void RunAudio(void* scene, const StepContext* context)
{
    // The step is scaled to seconds in double and narrowed last: 20,000,000 ns becomes 0.02 s. The
    // cast from void* is unchecked, so the task must be given a Scene.
    SceneAudio::Update(Timestep(float(double(context->StepNanoseconds) * 1e-9)), static_cast<Scene*>(scene));
}

const TimeTaskSettings& AudioBlock(const SceneSettings& settings)
{
    return settings.UpdateAudioSceneSubsystemSettings;
}

void WriteBlock(YAML::Emitter& out, Scene&) { MiniAudioEngine::SerializeSceneAudio(out); }

void ReadBlock(const YAML::Node& block, Scene&) { MiniAudioEngine::DeserializeSceneAudio(block); }

bool SoundBankHolds(AssetHandle handle)
{
    // The local Ref keeps the bank alive during the query; with no bank, no handle counts as held.
    Ref<SoundBank> bank = MiniAudioEngine::GetSoundBank();
    return bank && bank->Contains(handle);
}

bool ReadAudioFileInfo(const AssetMetadata& metadata, AudioFile& file)
{
    const std::optional<AudioFileInfo> info = Audio::GetAudioFileInfo(metadata);
    // On failure the file record keeps the values it came with, as nothing has been written yet.
    if (!info)
        return false;
    file.Duration = info->Duration;
    file.SamplingRate = info->SamplingRate;
    file.BitDepth = info->BitDepth;
    file.NumChannels = info->NumChannels;
    file.FileSize = info->FileSize;
    return true;
}

} // namespace

void AudioSceneHooks::Install()
{
    SceneTaskRows::Add({"SceneAudio::Update", AudioBlock, SceneTaskRows::BlockPhase, 0, RunAudio});
    SceneHooks::AddSceneDestroyed(MiniAudioEngine::OnSceneDestruct);
    SceneHooks::AddFileBlock({"SceneAudio", WriteBlock, ReadBlock});
    SoundConfigSerializer::SetSoundBankQuery(SoundBankHolds);
    AudioFileSourceSerializer::SetFileInfoReader(ReadAudioFileInfo);
}

} // namespace Tovin

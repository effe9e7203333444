#include "Tovin/Audio/MiniAudioEngine.h"

#include <fmt/format.h>

#include "Tovin/Audio/SoundBank.h"
#include "Tovin/Core/StandIns/StandInRecorder.h"

namespace Tovin {

using StandIns::StandInRecorder;

// The audio thread, the sound bank and the scene sounds do not exist yet: each call is recorded.
void MiniAudioEngine::Init() { StandInRecorder::Record("MiniAudioEngine::Init"); }
void MiniAudioEngine::Shutdown() { StandInRecorder::Record("MiniAudioEngine::Shutdown"); }
void MiniAudioEngine::OnProjectLoaded() { StandInRecorder::Record("MiniAudioEngine::OnProjectLoaded"); }

Ref<SoundBank> MiniAudioEngine::GetSoundBank() { return nullptr; }

void MiniAudioEngine::OnSceneDestruct(UUID sceneID)
{
    StandInRecorder::Record(fmt::format("MiniAudioEngine::OnSceneDestruct {}", uint64_t(sceneID)));
}

void MiniAudioEngine::SetSceneContext(const Ref<Scene>&) { StandInRecorder::Record("MiniAudioEngine::SetSceneContext"); }

} // namespace Tovin

#include "Tovin/Audio/SceneAudio.h"

#include <fmt/format.h>

#include "Tovin/Core/StandIns/StandInRecorder.h"

namespace Tovin {

using StandIns::StandInRecorder;

// No sound plays yet: each call is recorded.
void SceneAudio::OnRuntimePlaying(UUID sceneID)
{
    StandInRecorder::Record(fmt::format("SceneAudio::OnRuntimePlaying {}", uint64_t(sceneID)));
}

void SceneAudio::OnRuntimeStop() { StandInRecorder::Record("SceneAudio::OnRuntimeStop"); }

void SceneAudio::Update(Timestep, Scene*) { StandInRecorder::Record("SceneAudio::Update"); }

} // namespace Tovin

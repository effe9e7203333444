#pragma once

#include "Tovin/Core/Timestep.h"
#include "Tovin/Core/UUID.h"

namespace Tovin {

class Scene;

// The running scene's audio: its sources start with the scene, follow their entities each step and
// stop with it. Main thread.
class SceneAudio {
public:
    static void OnRuntimePlaying(UUID sceneID);
    static void OnRuntimeStop();
    static void Update(Timestep ts, Scene* scene);
};

} // namespace Tovin

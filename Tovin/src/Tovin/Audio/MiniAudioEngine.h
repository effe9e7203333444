#pragma once

#include "Tovin/Core/Ref.h"
#include "Tovin/Core/UUID.h"

namespace YAML {
class Emitter;
class Node;
} // namespace YAML

namespace Tovin {

class Scene;
class SoundBank;

// The audio engine's static facade, as far as the project file, project activation and the scene reach it.
class MiniAudioEngine {
public:
    // The engine's start and stop. Main thread.
    static void Init();
    static void Shutdown();

    // Sound-bank entries at least this long (seconds) are streamed instead of preloaded. Any thread: both
    // calls take the engine's mutex.
    static void SetStreamingThreshold(double seconds);
    static double GetStreamingThreshold();

    // Loads the active project's sound bank on the audio thread. Main thread.
    static void OnProjectLoaded();
    // The loaded sound bank of the player, or null.
    static Ref<SoundBank> GetSoundBank();

    // Stops the scene's sounds; called last by the scene destructor.
    static void OnSceneDestruct(UUID sceneID);
    // Stops every sound and makes the scene the engine's scene. The engine keeps no Ref to it.
    static void SetSceneContext(const Ref<Scene>& scene);

    // The scene document's "SceneAudio" map. Without a master reverb the map is empty and reading it
    // changes nothing. Main thread.
    static void SerializeSceneSettings(YAML::Emitter& out, Scene* scene);
    static void DeserializeSceneSettings(const YAML::Node& node);
};

} // namespace Tovin

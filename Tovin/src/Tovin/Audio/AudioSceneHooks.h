#pragma once

namespace Tovin {

// The audio system's parts of every scene: the scene file's "SceneAudio" block, the destroy notice and
// the "SceneAudio::Update" task; and the audio queries of the asset serializers (sound bank, audio file
// information). Installed once at start-up.
class AudioSceneHooks {
public:
    static void Install();
};

} // namespace Tovin

#pragma once

namespace Tovin {

class Observer;
class Scene;

// The recording parts of every scene: its observer and step capture (made with the scene, the capture
// destroyed before the observer when the scene goes), their three tasks and their stop. Installed once at
// start-up.
class SceneRecording {
public:
    static void Install();
    // At scene stop: closes the observer's session and drops the pending capture requests.
    static void OnRuntimeStop(Scene& scene);
    // The scene's observer; it lives as long as the scene.
    static Observer& GetObserver(Scene& scene);
};

} // namespace Tovin

#pragma once

namespace Tovin {

class GrpcStepCapture;
class Observer;
class Scene;

// The recording parts of every scene: its observer and step capture (made with the scene, the capture
// destroyed before the observer when the scene goes), their three tasks and their stop. Installed once at
// start-up.
class SceneRecording {
public:
    static void Install();
    // At scene stop: closes the observer's session, wakes a waiting capture client and lets the capture
    // renderers of the scene go.
    static void OnRuntimeStop(Scene& scene);
    // The scene's observer; it lives as long as the scene.
    static Observer& GetObserver(Scene& scene);
    // The scene's step capture; it lives as long as the scene.
    static GrpcStepCapture* GetStepCapture(Scene& scene);
};

} // namespace Tovin

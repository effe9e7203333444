#pragma once

#include <optional>

// Stand-ins for the services the application starts and stops, until their subsystems exist. Each
// call only records itself (StandInRecorder) under the name of the real operation.
namespace Tovin::StandIns {

// Durations the frame loop copies from the script engine's active scene.
struct SceneTimings {
    float ScriptUpdateTimeMs = 0.0f;
    float PhysicsStepTimeMs = 0.0f;
};

class ScriptEngine {
public:
    static void Initialize();
    static void Shutdown();
    // No scene runs yet, so there is never an active one.
    static std::optional<SceneTimings> GetActiveSceneTimings() { return std::nullopt; }
};

class MiniAudioEngine {
public:
    static void Init();
    static void Shutdown();
};

class Font {
public:
    static void Init();
    static void Shutdown();
};

// The graphics device's per-frame clean-up, run by the frame loop's last render command.
class RenderDevice {
public:
    static void RunGarbageCollection();
};

} // namespace Tovin::StandIns

namespace Tovin::StandIns {

// The renderer's start and stop around the render spine's command queues.
class RendererCore {
public:
    static void Init();
    static void Shutdown();
};

} // namespace Tovin::StandIns

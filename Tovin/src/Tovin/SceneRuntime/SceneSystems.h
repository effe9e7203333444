#pragma once

namespace Tovin {

// The start-up of the systems' scene and project parts: every system installs its task rows and scene
// hooks, in the order that is the binding order of the tasks (scripts, graphs, audio, the external action
// gate, physics, recording), then the project services. Runs once, before main, in every program that links the engine
// (SceneSystems.cpp is linked into each of them, see cmake/TovinTargets.cmake); again is a no-op.
class SceneSystems {
public:
    static void Install();
};

} // namespace Tovin

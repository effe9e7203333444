#pragma once

#include "Tovin/Core/Ref.h"

namespace Tovin {

class Project;

// What the systems above the project start when a project becomes active and stop when it is left (the
// physics back end, the audio engine, the script runtime). Installed once at start-up
// (SceneRuntime/SceneSystems.cpp); each list runs in installation order.
class ProjectServices {
public:
    using StartFn = void (*)(const Ref<Project>& project);
    using StopFn = void (*)();
    static void AddStart(StartFn start);
    static void AddStop(StopFn stop);
    // Told before an editor project starts its services, to pick the back ends its configuration names.
    static void AddConfigure(StartFn configure);

    static void Start(const Ref<Project>& project);
    static void Stop();
    static void Configure(const Ref<Project>& project);
};

} // namespace Tovin

#pragma once

#include "Tovin/Core/Ref.h"

namespace Tovin {

class Project;
struct ProjectFile;

// What the systems above the project start when a project becomes active and stop when it is left (the
// physics back end, the audio engine, the script runtime), what they attach to every new project and what
// they take from its file. Installed once at start-up (SceneRuntime/SceneSystems.cpp); each list runs in
// installation order.
class ProjectServices {
public:
    using StartFn = void (*)(const Ref<Project>& project);
    using StopFn = void (*)();
    using CreateFn = void (*)(Project& project);
    using FileReadFn = void (*)(const ProjectFile& file);
    static void AddStart(StartFn start);
    static void AddStop(StopFn stop);
    // Told before an editor project starts its services, to pick the back ends its configuration names.
    static void AddConfigure(StartFn configure);
    // Told by the project's constructor, to attach what the system keeps in every project.
    static void AddCreate(CreateFn create);
    // Told with every project file read whole, while its values are applied.
    static void AddFileRead(FileReadFn read);

    static void Start(const Ref<Project>& project);
    static void Stop();
    static void Configure(const Ref<Project>& project);
    static void FileRead(const ProjectFile& file);
};

} // namespace Tovin

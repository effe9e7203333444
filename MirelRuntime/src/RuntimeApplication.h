#pragma once

#include <filesystem>

#include "Tovin/Application/Application.h"

namespace Tovin {

// The player: an application whose only layer plays the project of its directory.
class RuntimeApplication : public Application {
public:
    RuntimeApplication(const ApplicationSpecification& specification, const std::filesystem::path& projectDirectory)
        : Application(specification), m_ProjectDirectory(projectDirectory) {}

    // Pushes the runtime layer, which opens the project at once.
    void OnInit() override;

    const std::filesystem::path& GetProjectDirectory() const { return m_ProjectDirectory; }

private:
    std::filesystem::path m_ProjectDirectory; // absolute and canonical
};

// The player's specification: window, icon, shader pack and renderer settings.
ApplicationSpecification MakeRuntimeSpecification();
// The project directory named by the first argument ("SandboxProject" without one), absolute and canonical.
// A directory that does not exist is fatal.
std::filesystem::path ResolveProjectDirectory(int argc, char** argv);

} // namespace Tovin

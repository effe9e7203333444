#pragma once

#include <filesystem>

#include "Tovin/Core/Application.h"

namespace Tovin {

// The player. Until the runtime layer can open projects it keeps the project directory and runs a probe
// layer in its place.
class RuntimeApplication : public Application {
public:
    RuntimeApplication(const ApplicationSpecification& specification, const std::filesystem::path& projectDirectory)
        : Application(specification), m_ProjectDirectory(projectDirectory) {}

    void OnInit() override;

    const std::filesystem::path& GetProjectDirectory() const { return m_ProjectDirectory; }

private:
    std::filesystem::path m_ProjectDirectory; // absolute; not opened yet
};

} // namespace Tovin

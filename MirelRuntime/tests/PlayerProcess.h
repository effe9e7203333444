#pragma once

#include <filesystem>

#include "Tovin/Application/Application.h"
#include "Tovin/Application/ProcessLifetime.h"
#include "Tovin/Core/FileSystem.h"

namespace Tovin::Testing {

// Runs the player the factory makes through the process lifetime, as its main does, in the working directory,
// which first gets the renderer's built-in images (they load from Resources/ there); its exit status.
inline int RunPlayerHere(CreateApplicationFn create)
{
    std::filesystem::create_directory_symlink(FileSystem::GetExecutablePath().parent_path() / "Resources", "Resources");
    s_ProcessRunning = true;
    const int status = RunProcess(0, nullptr, create);
    Application::SetIsRuntime(false);
    s_ProcessRunning = true;
    return status;
}

} // namespace Tovin::Testing

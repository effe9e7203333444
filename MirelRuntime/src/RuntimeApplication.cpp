/*
 * Builds the player from its command line and the environment. CreateApplication resolves the
 * project directory, selects the renderer API and passes the fixed specification to the
 * application, whose OnInit pushes the layer that opens the project.
 */
#include "RuntimeApplication.h"

#include <system_error>

#include "RuntimeLayer.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Application/LaunchSwitches.h"
#include "Tovin/Application/ProcessLifetime.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/RendererAPI.h"

namespace Tovin {

void RuntimeApplication::OnInit() { PushLayer(new RuntimeLayer(m_ProjectDirectory)); }

ApplicationSpecification MakeRuntimeSpecification()
{
    ApplicationSpecification specification;
    specification.Name = "Mirel Runtime 2026.1 (Windows Dist)";
    specification.WindowWidth = 1920;
    specification.WindowHeight = 1080;
    // Fullscreen keeps its default here, so decoration and resizing both follow it: false gives a
    // framed, resizable window.
    specification.WindowDecorated = !specification.Fullscreen;
    specification.Resizable = !specification.Fullscreen;
    specification.StartMaximized = false;
    specification.EnableImGui = false;
    specification.IconPath = std::filesystem::path("Resources") / "Icon.png";
    // Built-in files and the shader pack sit beside the player, wherever it is started from.
    const std::filesystem::path playerDirectory = FileSystem::GetExecutablePath().parent_path();
    specification.RendererConfiguration.ShaderPackPath = playerDirectory / "Resources" / "ShaderPack.tsp";
    specification.RendererConfiguration.FramesInFlight = 3;
    specification.RendererConfiguration.ResourceRoot = playerDirectory;
    specification.ThreadingPolicy = ThreadingPolicy::MultiThreaded;
    specification.MaxFrames = LaunchSwitches::MaxFramesFromEnvironment();
    specification.SyncQueuedEventsEachFrame = true;
    return specification;
}

std::filesystem::path ResolveProjectDirectory(int argc, char** argv)
{
    const std::string argument = argc >= 2 ? argv[1] : "SandboxProject";
    std::error_code error;
    // A relative argument counts from the current directory. canonical reports a missing path
    // through the error code, which the check below tests before is_directory; an existing path
    // that is a plain file fails there too.
    std::filesystem::path directory = std::filesystem::canonical(std::filesystem::absolute(argument), error);
    TV_CORE_VERIFY(!error && std::filesystem::is_directory(directory), "Project directory '{}' does not exist", argument);
    return directory;
}

Application* CreateApplication(int argc, char** argv)
{
    // Resolved first, so a wrong path stops the player before a renderer API is set or an
    // application exists.
    const std::filesystem::path projectDirectory = ResolveProjectDirectory(argc, argv);
    RendererAPI::SetCurrent(LaunchSwitches::RendererAPIFromEnvironment());
    Application* app = new RuntimeApplication(MakeRuntimeSpecification(), projectDirectory);
    Application::SetIsRuntime(true);
    return app;
}

} // namespace Tovin

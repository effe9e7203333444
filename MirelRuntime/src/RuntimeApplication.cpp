#include "RuntimeApplication.h"

#include "ProbeLayer.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/LaunchSwitches.h"
#include "Tovin/Core/ProcessLifetime.h"
#include "Tovin/Renderer/RendererAPI.h"

namespace Tovin {

void RuntimeApplication::OnInit() { PushLayer(new ProbeLayer(m_ProjectDirectory)); }

Application* CreateApplication(int argc, char** argv)
{
    std::filesystem::path projectDirectory = std::filesystem::absolute(argc >= 2 ? argv[1] : "SandboxProject");

    ApplicationSpecification specification;
    specification.Name = "Mirel Runtime 2026.1 (Windows Dist)";
    specification.WindowWidth = 1920;
    specification.WindowHeight = 1080;
    specification.WindowDecorated = !specification.Fullscreen;
    specification.Resizable = !specification.Fullscreen;
    specification.StartMaximized = false;
    specification.EnableImGui = false;
    specification.IconPath = std::filesystem::path("Resources") / "Icon.png";
    specification.RendererConfiguration.ShaderPackPath = specification.WorkingDirectory / "Resources" / "ShaderPack.tsp";
    specification.RendererConfiguration.FramesInFlight = 3;
    // Built-in files sit beside the player, wherever it is started from.
    specification.RendererConfiguration.ResourceRoot = FileSystem::GetExecutablePath().parent_path();
    specification.ThreadingPolicy = ThreadingPolicy::MultiThreaded;
    specification.MaxFrames = LaunchSwitches::MaxFramesFromEnvironment();
    specification.SyncQueuedEventsEachFrame = true;

    RendererAPI::SetCurrent(LaunchSwitches::RendererAPIFromEnvironment());
    Application* app = new RuntimeApplication(specification, projectDirectory);
    Application::SetIsRuntime(true);
    return app;
}

} // namespace Tovin

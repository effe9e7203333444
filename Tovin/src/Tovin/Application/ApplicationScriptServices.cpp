/*
 * Forwards script calls to the application, reached anew through Application::Get() where an
 * instance is needed, so the object holds no state of its own. Setting reads and writes go
 * straight to the application's settings store, and frame timings are put together from its frame
 * time and a copy of its timers.
 */
#include "Tovin/Application/ApplicationScriptServices.h"

#include "Tovin/Application/Application.h"
#include "Tovin/Core/Events/ApplicationEvent.h"

namespace Tovin {

void ApplicationScriptServices::RequestClose() { Application::Get().DispatchEvent<WindowCloseEvent>(); }

float ApplicationScriptServices::GetTime() { return Application::GetTime(); }

std::string ApplicationScriptServices::GetSetting(const std::string& name, const std::string& defaultValue)
{
    return Application::Get().GetSettings().Get(name, defaultValue);
}

float ApplicationScriptServices::GetSettingFloat(const std::string& name, float defaultValue)
{
    return Application::Get().GetSettings().GetFloat(name, defaultValue);
}

int ApplicationScriptServices::GetSettingInt(const std::string& name, int defaultValue)
{
    return Application::Get().GetSettings().GetInt(name, defaultValue);
}

void ApplicationScriptServices::SetSettingFloat(const std::string& name, float value)
{
    Application::Get().GetSettings().SetFloat(name, value);
}

ScriptFrameTimings ApplicationScriptServices::GetFrameTimings()
{
    const Application& application = Application::Get();
    // The timers are a copy, so all four values below come from one reading even while the render
    // thread goes on updating its own.
    const PerformanceTimers timers = application.GetPerformanceTimers();
    // The values match ScriptFrameTimings' fields by position, so this order has to follow its
    // declaration.
    return {application.GetFrameTime(), timers.MainThreadWorkTime, timers.MainThreadWaitTime,
            timers.RenderThreadWorkTime, timers.RenderThreadWaitTime};
}

bool ApplicationScriptServices::IsImGuiEnabled() { return Application::Get().GetSpecification().EnableImGui; }

// The ImGui layer here is a stand-in without windows: nothing is ever hovered, so the gate lets every
// answer stand.
std::optional<bool> ApplicationScriptServices::IsViewportHovered() { return std::nullopt; }

} // namespace Tovin

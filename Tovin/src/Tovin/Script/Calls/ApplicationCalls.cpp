#include <filesystem>
#include <system_error>

#include "InternalCalls.g.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Script/ScriptApplicationServices.h"
#include "Tovin/Script/ScriptCall.h"

// The application's clock, settings, close request and data directory. Without installed services (no
// application) the calls return their defaults.
namespace Tovin::InternalCalls {

void Application_Quit()
{
    if (auto* services = ScriptApplicationServices::Get())
        services->RequestClose();
}

float Application_GetTime()
{
    auto* services = ScriptApplicationServices::Get();
    return services ? services->GetTime() : 0.0f;
}

// The active scene's viewport; 0 without a scene.
uint32_t Application_GetWidth()
{
    ScriptCall call("Application_GetWidth");
    Scene* scene = call.SceneIfAny();
    return scene ? scene->GetViewportWidth() : 0;
}

uint32_t Application_GetHeight()
{
    ScriptCall call("Application_GetHeight");
    Scene* scene = call.SceneIfAny();
    return scene ? scene->GetViewportHeight() : 0;
}

// A null name is refused with an empty text; a null default reads as empty text.
Brenn::String Application_GetSetting(Brenn::String name, Brenn::String defaultValue)
{
    ScriptCall call("Application_GetSetting");
    auto* services = ScriptApplicationServices::Get();
    const std::string fallback = defaultValue.IsNull() ? std::string() : std::string(defaultValue);
    if (!call.NotNull(name, "name"))
        return Brenn::String::New("");
    return Brenn::String::New(services ? services->GetSetting(std::string(name), fallback) : fallback);
}

int32_t Application_GetSettingInt(Brenn::String name, int32_t defaultValue)
{
    ScriptCall call("Application_GetSettingInt");
    auto* services = ScriptApplicationServices::Get();
    if (!call.NotNull(name, "name") || !services)
        return defaultValue;
    return services->GetSettingInt(std::string(name), defaultValue);
}

float Application_GetSettingFloat(Brenn::String name, float defaultValue)
{
    ScriptCall call("Application_GetSettingFloat");
    auto* services = ScriptApplicationServices::Get();
    if (!call.NotNull(name, "name") || !services)
        return defaultValue;
    return services->GetSettingFloat(std::string(name), defaultValue);
}

void Application_SetSettingFloat(Brenn::String name, float value)
{
    ScriptCall call("Application_SetSettingFloat");
    auto* services = ScriptApplicationServices::Get();
    if (call.NotNull(name, "name") && services)
        services->SetSettingFloat(std::string(name), value);
}

// "Data" in the active project's directory, made when nothing is there (one level). A failure to look or
// to make it is an error naming the path, and the result is empty text.
Brenn::String Application_GetDataDirectoryPath()
{
    ScriptCall call("Application_GetDataDirectoryPath");
    Ref<Project> project = Project::GetActive();
    if (!project)
        return Brenn::String::New("");
    const std::filesystem::path path = project->Config.ProjectDirectory / "Data";
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error && status.type() != std::filesystem::file_type::not_found) {
        call.ReportError(fmt::format("cannot create '{}': {}", path.string(), error.message()));
        return Brenn::String::New("");
    }
    if (status.type() == std::filesystem::file_type::not_found && !std::filesystem::create_directory(path, error) &&
        error) {
        call.ReportError(fmt::format("cannot create '{}': {}", path.string(), error.message()));
        return Brenn::String::New("");
    }
    return Brenn::String::New(path.string());
}

} // namespace Tovin::InternalCalls

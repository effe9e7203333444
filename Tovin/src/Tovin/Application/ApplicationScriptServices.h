#pragma once

#include "Tovin/Script/ScriptApplicationServices.h"

namespace Tovin {

// The application's side of the script calls: Application::Get()'s event queue, clock, settings and
// timings. Installed by the application's constructor, cleared by its destructor.
class ApplicationScriptServices final : public ScriptApplicationServices {
public:
    void RequestClose() override;
    float GetTime() override;
    std::string GetSetting(const std::string& name, const std::string& defaultValue) override;
    float GetSettingFloat(const std::string& name, float defaultValue) override;
    int GetSettingInt(const std::string& name, int defaultValue) override;
    void SetSettingFloat(const std::string& name, float value) override;
    ScriptFrameTimings GetFrameTimings() override;
    bool IsImGuiEnabled() override;
    std::optional<bool> IsViewportHovered() override;
};

} // namespace Tovin

#pragma once

#include <optional>
#include <string>

namespace Tovin {

// The frame timings scripts read: the last frame's time in seconds, the thread times in milliseconds.
struct ScriptFrameTimings {
    float FrameTime = 0.0f;
    float MainThreadWorkTime = 0.0f;
    float MainThreadWaitTime = 0.0f;
    float RenderThreadWorkTime = 0.0f;
    float RenderThreadWaitTime = 0.0f;
};

// What the application and input calls of scripts need from the application, which sits above the script
// area: the application installs its services when it starts and clears them when it shuts down; tests
// install fakes. Main thread.
class ScriptApplicationServices {
public:
    virtual ~ScriptApplicationServices() = default;

    // Queues a window-close event: the frame loop closes at its next event processing.
    virtual void RequestClose() = 0;
    // Seconds since the engine clock started.
    virtual float GetTime() = 0;
    // The application settings (App.tsettings): the stored text, or the default when the name is not
    // stored; the numbers from the text's leading number, the default for a text without one or out of
    // range; a float stored as "%f" text, replacing an earlier value, without writing the file.
    virtual std::string GetSetting(const std::string& name, const std::string& defaultValue) = 0;
    virtual float GetSettingFloat(const std::string& name, float defaultValue) = 0;
    virtual int GetSettingInt(const std::string& name, int defaultValue) = 0;
    virtual void SetSettingFloat(const std::string& name, float value) = 0;
    virtual ScriptFrameTimings GetFrameTimings() = 0;
    virtual bool IsImGuiEnabled() = 0;
    // With ImGui on, the mouse-button gate: whether the hovered ImGui window is the one named "Viewport";
    // none when no window is hovered or there is no such window (the gate lets the answer stand).
    virtual std::optional<bool> IsViewportHovered() = 0;

    // The installed services, or null.
    static ScriptApplicationServices* Get();
    // Null clears. The caller keeps ownership and clears before it destroys them.
    static void Install(ScriptApplicationServices* services);
};

} // namespace Tovin

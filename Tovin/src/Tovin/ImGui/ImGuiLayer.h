#pragma once

#include <cstdint>
#include <memory>

#include "Tovin/Core/Layer.h"

struct ImDrawList;

namespace Tovin {

class ImGuiRenderer;

// What the layer needs of the application's window; no window (headless) installs no platform backend.
struct ImGuiLayerWindow {
    void* GlfwWindow = nullptr; // GLFWwindow
    float ContentScale = 1.0f;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t FramebufferWidth = 0;
};

// The overlay UI layer: the ImGui context, its fonts, theme and DPI scale (kept in ImGui's settings file
// as "[DpiScale][Config]"), and the frame begun and ended around every layer's OnImGuiRender. Frames are
// built and drawn where the application runs Begin and End (the render thread, or the main thread
// during the start-up splash).
class ImGuiLayer : public Layer {
public:
    explicit ImGuiLayer(const ImGuiLayerWindow& window = {});
    ~ImGuiLayer() override;

    void OnAttach() override;
    void OnDetach() override;
    void OnEvent(Event& event) override;

    void Begin();
    // skipRendering: the window is minimised; the frame ends without drawing.
    void End(bool skipRendering);
    // Secondary viewports do not exist with this ImGui: nothing to update.
    void UpdatePlatformWindows() {}

    ImGuiRenderer* GetRenderer() const { return m_Renderer.get(); }

    static void LoadFonts(float scale);
    // Multiplies the saved window sizes (positions stay).
    static void RescaleLayout(float factor);
    static float GetCurrentDpiScale();
    static float GetLoadedDpiScale();
    // The draw list of the frame's full-viewport "gizmo" window.
    static ImDrawList* GetGizmoDrawList();

private:
    ImGuiLayerWindow m_Window;
    std::unique_ptr<ImGuiRenderer> m_Renderer;
};

} // namespace Tovin

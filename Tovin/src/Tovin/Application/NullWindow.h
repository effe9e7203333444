#pragma once

#include <memory>

#include "Tovin/Application/Window.h"

namespace Tovin {

class OffscreenSwapChain;

// The window of a headless run: answers from its specification and ignores the display calls. It owns
// a headless graphics device (Vulkan, or the recording null device with TV_GPU=null) and presents into
// offscreen images.
class NullWindow : public Window {
public:
    explicit NullWindow(const WindowSpecification& specification);
    ~NullWindow() override;

    // Ends the process through the fatal exit when no device can be created.
    void Init() override;
    void Shutdown() override;
    void ProcessEvents() override {}
    void SwapBuffers() override;
    void Show() override {}
    void Hide() override {}

    uint32_t GetWidth() const override { return m_Specification.Width; }
    uint32_t GetHeight() const override { return m_Specification.Height; }
    std::pair<uint32_t, uint32_t> GetSize() const override { return { m_Specification.Width, m_Specification.Height }; }
    std::pair<float, float> GetWindowPos() const override { return { 0.0f, 0.0f }; }
    float GetContentScale() const override { return 1.0f; }

    void SetEventCallback(const EventCallbackFn& callback) override {}
    void SetVSync(bool enabled) override {}
    bool IsVSync() const override { return false; }
    void SetResizable(bool resizable) override {}
    void Maximize() override {}
    void CenterWindow() override {}

    const std::string& GetTitle() const override { return m_Specification.Title; }
    void SetTitle(const std::string& title) override {}

    SwapChain* GetSwapChain() override;
    DeviceManager* GetDeviceManager() override { return m_DeviceManager.get(); }

private:
    WindowSpecification m_Specification;
    std::unique_ptr<DeviceManager> m_DeviceManager;
    std::unique_ptr<OffscreenSwapChain> m_SwapChain;
};

} // namespace Tovin

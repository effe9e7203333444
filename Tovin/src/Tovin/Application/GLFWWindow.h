#pragma once

#include <array>
#include <memory>

#include <vulkan/vulkan_core.h>

#include "Tovin/Application/Window.h"

struct GLFWwindow;
struct GLFWcursor;

namespace Tovin {

class VulkanDeviceManager;
class VulkanSwapChain;

// A native window through GLFW with its Vulkan device, surface and swap chain. Created hidden; the frame
// loop shows it. Main thread only: the library's callbacks run inside ProcessEvents and turn into engine
// events, dispatched synchronously, and into the input state. Undecorated windows are plain GLFW undecorated
// windows: this GLFW has no application-drawn title bar and no title-bar hit test.
class GLFWWindow : public Window {
public:
    explicit GLFWWindow(const WindowSpecification& specification);
    ~GLFWWindow() override;

    // Without a device the window stays without surface and swap chain (logged).
    void Init() override;
    void Shutdown() override;
    void ProcessEvents() override;
    void SwapBuffers() override;
    void Show() override;
    void Hide() override;

    uint32_t GetWidth() const override { return m_Data.Width; }
    uint32_t GetHeight() const override { return m_Data.Height; }
    std::pair<uint32_t, uint32_t> GetSize() const override { return { m_Data.Width, m_Data.Height }; }
    std::pair<float, float> GetWindowPos() const override;
    float GetContentScale() const override { return m_Data.ContentScale; }

    void SetEventCallback(const EventCallbackFn& callback) override { m_Data.EventCallback = callback; }
    void SetVSync(bool enabled) override;
    bool IsVSync() const override { return m_Specification.VSync; }
    void SetResizable(bool resizable) override;
    void Maximize() override;
    void CenterWindow() override;

    const std::string& GetTitle() const override { return m_Data.Title; }
    void SetTitle(const std::string& title) override;

    SwapChain* GetSwapChain() override;
    DeviceManager* GetDeviceManager() override;
    VulkanSwapChain* GetVulkanSwapChain() const { return m_SwapChain.get(); }
    GLFWwindow* GetNativeWindow() const { return m_Window; }

    // What the native window carries as its user pointer.
    struct WindowData {
        std::string Title;
        uint32_t Width = 0;
        uint32_t Height = 0;
        float ContentScale = 1.0f;
        EventCallbackFn EventCallback;
    };

private:
    void InstallCallbacks();
    void CreateGraphics();

    std::unique_ptr<VulkanDeviceManager> m_DeviceManager;
    GLFWwindow* m_Window = nullptr;
    std::array<GLFWcursor*, 8> m_Cursors {};
    WindowSpecification m_Specification;
    WindowData m_Data;
    VkSurfaceKHR m_Surface = VK_NULL_HANDLE;
    std::unique_ptr<VulkanSwapChain> m_SwapChain;
};

} // namespace Tovin

#pragma once

#include <cstdint>

namespace Tovin {

class DeviceManager;
class RenderThread;
class SwapChain;

// What the renderer asks of the program it draws for: the window's size, device manager and swap chain, and
// the render thread. The application installs itself while it lives; without it the renderer has no window.
class RendererHost {
public:
    virtual ~RendererHost() = default;
    virtual uint32_t GetWindowWidth() = 0;
    virtual uint32_t GetWindowHeight() = 0;
    virtual DeviceManager* GetDeviceManager() = 0;
    virtual SwapChain* GetSwapChain() = 0;
    virtual RenderThread& GetRenderThread() = 0;

    static void Set(RendererHost* host);
    static RendererHost* Get(); // null without an application
};

} // namespace Tovin

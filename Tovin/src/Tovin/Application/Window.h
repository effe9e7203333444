#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "Tovin/Core/Ref.h"

namespace Tovin {

class DeviceManager;
class Event;
class SwapChain;

struct WindowSpecification {
    std::string Title = "Tovin";
    uint32_t Width = 1600;
    uint32_t Height = 900;
    bool Decorated = true;
    bool Fullscreen = false;
    bool VSync = true;
    std::filesystem::path IconPath;
};

// The application's window. Main thread only; events reach the application through the callback,
// synchronously, inside ProcessEvents. A window is created hidden; the frame loop shows it.
class Window : public RefCounted {
public:
    using EventCallbackFn = std::function<void(Event&)>;

    virtual ~Window() = default;

    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual void ProcessEvents() = 0;
    virtual void SwapBuffers() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;

    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual std::pair<uint32_t, uint32_t> GetSize() const = 0;
    virtual std::pair<float, float> GetWindowPos() const = 0;
    virtual float GetContentScale() const = 0;

    virtual void SetEventCallback(const EventCallbackFn& callback) = 0;
    virtual void SetVSync(bool enabled) = 0;
    virtual bool IsVSync() const = 0;
    virtual void SetResizable(bool resizable) = 0;
    virtual void Maximize() = 0;
    virtual void CenterWindow() = 0;

    virtual const std::string& GetTitle() const = 0;
    virtual void SetTitle(const std::string& title) = 0;

    // Owned by the window; null for a window that presents nothing.
    virtual SwapChain* GetSwapChain() { return nullptr; }
    // The graphics device's owner; null for a window without one. Any thread while the window lives.
    virtual DeviceManager* GetDeviceManager() { return nullptr; }
    // Render thread, once per frame: lets the device free what finished submissions no longer use.
    virtual void RunGarbageCollection();

    using FactoryFn = Ref<Window> (*)(const WindowSpecification&);

    // A window for the process's current renderer API; the caller calls Init next.
    static Ref<Window> Create(const WindowSpecification& specification = WindowSpecification());
    // While set, Create returns the factory's window instead; for tests that drive the frame loop.
    static void SetFactoryOverride(FactoryFn factory);
};

} // namespace Tovin

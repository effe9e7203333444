/*
 * Gives a run without a display a working device and swap chain. Init creates the device first and
 * then the offscreen swap chain on top of it, SwapBuffers presents to that chain, and Shutdown
 * releases the two in reverse order. Before Init and after Shutdown there is no swap chain, and
 * SwapBuffers does nothing.
 */
#include "Tovin/Application/NullWindow.h"

#include <cstdlib>
#include <cstring>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Platform/Vulkan/DeviceManager.h"
#include "Tovin/Platform/Vulkan/NullDeviceManager.h"
#include "Tovin/Renderer/OffscreenSwapChain.h"

namespace Tovin {

namespace {
    bool EnvironmentIs(const char* name, const char* value)
    {
        const char* text = std::getenv(name);
        // getenv gives null for an unset variable, which strcmp must not receive.
        return text && std::strcmp(text, value) == 0;
    }
}

NullWindow::NullWindow(const WindowSpecification& specification) : m_Specification(specification) {}

NullWindow::~NullWindow() { Shutdown(); }

// Set up as a display window would be, without a surface: TV_GPU=null picks the null device and
// TV_VK_VALIDATION=1 asks for the validation layer with its synchronization checks.
void NullWindow::Init()
{
    DeviceSpecification spec;
    spec.debugRuntime = EnvironmentIs("TV_VK_VALIDATION", "1");
    spec.headless = true;
    spec.backBufferWidth = m_Specification.Width;
    spec.backBufferHeight = m_Specification.Height;
    spec.swapChainImageCount = 3;
    spec.swapChainFormat = rhi::Format::RGBA8_UNORM;
    spec.maxFramesInFlight = 3;
    spec.vsync = m_Specification.VSync;
    spec.rayTracingExtensions = true;
    spec.ignoredDebugReportLocations = { 0xC81AD50E };

    const bool nullDevice = EnvironmentIs("TV_GPU", "null");
    const char* api = nullDevice ? "NULL" : "VULKAN";
    if (nullDevice)
        m_DeviceManager = std::make_unique<NullDeviceManager>();
    else
        m_DeviceManager = DeviceManager::Create(2, nullptr);
    // A null manager and a failed device creation take the same error path, so the lines after it
    // can use the manager unchecked.
    const bool created = m_DeviceManager && m_DeviceManager->CreateInstanceAndDevice(spec);
    if (!created) {
        TV_CORE_ERROR("Cannot initialize a {} graphics device.", api);
        // Nothing can render without a device.
        TV_CORE_VERIFY(false, "Cannot initialize a {} graphics device.", api);
    }
    TV_CORE_INFO("Successfully created {} device!", api);
    m_DeviceManager->InitSurfaceCapabilities(VK_NULL_HANDLE);
    m_SwapChain = std::make_unique<OffscreenSwapChain>(m_DeviceManager.get());
    m_SwapChain->Create(m_Specification.Width, m_Specification.Height);
}

void NullWindow::Shutdown()
{
    // The swap chain was built with a raw pointer to the device manager, so it has to go first,
    // while the device is still up.
    m_SwapChain.reset();
    // Both pointers are null after one pass, so the destructor's call does nothing more after an
    // explicit Shutdown.
    if (m_DeviceManager) {
        m_DeviceManager->Shutdown();
        m_DeviceManager.reset();
    }
}

void NullWindow::SwapBuffers()
{
    if (m_SwapChain)
        m_SwapChain->Present();
}

SwapChain* NullWindow::GetSwapChain() { return m_SwapChain.get(); }

} // namespace Tovin

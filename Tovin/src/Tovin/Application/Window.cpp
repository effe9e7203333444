#include "Tovin/Application/Window.h"

#include <cstdlib>
#include <cstring>

#include "Tovin/Core/Log.h"
#include "Tovin/Application/GLFWWindow.h"
#include "Tovin/Application/LaunchSwitches.h"
#include "Tovin/Application/NullWindow.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Platform/Vulkan/DeviceManager.h"
#include "Tovin/Renderer/RendererAPI.h"

namespace Tovin {

namespace { Window::FactoryFn s_FactoryOverride = nullptr; }

// With a display (and TV_HEADLESS not 1) a native window; headless runs present into offscreen images.
// TV_GPU=null asks for the recording null device, which only the headless window has.
Ref<Window> Window::Create(const WindowSpecification& specification)
{
    if (s_FactoryOverride)
        return s_FactoryOverride(specification);
    switch (RendererAPI::Current()) {
        case RendererAPIType::None: return Ref<NullWindow>::Create(specification);
        case RendererAPIType::Vulkan: {
            const char* gpu = std::getenv("TV_GPU");
            if (gpu && std::strcmp(gpu, "null") == 0)
                return Ref<NullWindow>::Create(specification);
            if (LaunchSwitches::SelectRendererAPI(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), nullptr) ==
                RendererAPIType::None) {
                TV_CORE_WARN_TAG("Core", "No display for a native window; running without a window");
                return Ref<NullWindow>::Create(specification);
            }
            return Ref<GLFWWindow>::Create(specification);
        }
    }
    // Any other value names no window type: a broken start-up, fatal without a message of its own.
    TV_CORE_VERIFY(false);
    return nullptr;
}

void Window::SetFactoryOverride(FactoryFn factory) { s_FactoryOverride = factory; }

void Window::RunGarbageCollection()
{
    if (DeviceManager* manager = GetDeviceManager())
        if (rhi::IDevice* device = manager->GetDevice())
            device->runGarbageCollection();
}

} // namespace Tovin

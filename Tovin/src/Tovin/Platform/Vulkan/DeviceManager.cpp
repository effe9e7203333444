/*
 * Picks the backend for a graphics API code and drives its start-up and shutdown through the
 * virtual methods the backend implements.
 */
#include "Tovin/Platform/Vulkan/DeviceManager.h"

#include <exception>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Platform/Vulkan/VulkanDeviceManager.h"

namespace Tovin {

std::unique_ptr<DeviceManager> DeviceManager::Create(int graphicsApi, void* windowHandle)
{
    if (graphicsApi == 2)
        return std::make_unique<VulkanDeviceManager>(windowHandle);
    TV_CORE_ERROR("DeviceManager::Create: Unsupported Graphics API {0}", graphicsApi);
    return nullptr;
}

bool DeviceManager::CreateInstanceAndDevice(const DeviceSpecification& specification)
{
    // The creation steps take no arguments, so the specification has to be stored before they run.
    m_Specification = specification;
    // A failing enumeration throws an error naming the call; nothing can go on without the device.
    try {
        // The device step is skipped when the instance step returns false.
        return CreateInstance() && CreateDevice();
    } catch (const std::exception& error) {
        TV_CORE_VERIFY(false, "{}", error.what());
    }
    return false;
}

void DeviceManager::SetVSyncEnabled(bool enabled) { m_Specification.vsync = enabled; }

void DeviceManager::Shutdown() { DestroyDevice(); }

} // namespace Tovin

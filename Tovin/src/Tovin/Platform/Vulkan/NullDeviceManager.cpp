/*
 * Creates a null RHI device that reports through the shared message callback and, when the
 * specification asks for validation, keeps the validation layer wrapped around it instead.
 */
#include "Tovin/Platform/Vulkan/NullDeviceManager.h"

#include "Tovin/Platform/Vulkan/VulkanDeviceManager.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/RHI/ValidationDevice.h"

namespace Tovin {

bool NullDeviceManager::CreateDevice()
{
    rhi::null::DeviceDesc desc;
    desc.messageCallback = &DefaultMessageCallback::GetInstance();
    rhi::DeviceHandle device(rhi::null::CreateDevice(desc).Get());
    m_Device = m_Specification.nvrhiValidation ? rhi::validation::CreateValidationLayer(device) : device;
    return bool(m_Device);
}

} // namespace Tovin

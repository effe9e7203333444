#include <gtest/gtest.h>

#include <vulkan/vulkan.hpp>

#include "Support/LogCapture.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "ValidatedDevice.h"

namespace Tovin::Testing {
namespace {

// A command buffer with queries owns pipeline-statistics pools on a Vulkan device and waits for the
// device before destroying them. A wait that fails (a lost device) is logged, the pools go all the
// same, and the wait's lock is free again for the next buffer.
TEST(CommandBufferTeardown, AFailingDeviceWaitIsLoggedAndThePoolsStillGo)
{
    LogCapture log;
    std::unique_ptr<DeviceManager> manager = CreateValidatedHeadlessDevice();
    ASSERT_NE(manager, nullptr);
    Renderer::InstallDevice(manager->GetDevice());

    auto& dispatcher = VULKAN_HPP_DEFAULT_DISPATCHER;
    const PFN_vkDeviceWaitIdle realWait = dispatcher.vkDeviceWaitIdle;
    dispatcher.vkDeviceWaitIdle = [](VkDevice) { return VK_ERROR_DEVICE_LOST; };
    RenderCommandBuffer::Create(2, "Lost", true);
    dispatcher.vkDeviceWaitIdle = realWait;
    EXPECT_TRUE(log.Contains("error: RenderCommandBuffer 'Lost': vk::Device::waitIdle: ErrorDeviceLost\n")) << log.Text();

    // The next teardown takes the same lock: it would never return if the failed wait had kept it.
    log.Clear();
    RenderCommandBuffer::Create(2, "Next", true);
    EXPECT_FALSE(log.Contains("waitIdle")) << log.Text();

    Renderer::InstallDevice(nullptr);
    manager->Shutdown();
    // Query pools still alive when the device goes are reported by the validation layer.
    EXPECT_FALSE(log.Contains("[Vulkan: location=")) << log.Text();
}

} // namespace
} // namespace Tovin::Testing

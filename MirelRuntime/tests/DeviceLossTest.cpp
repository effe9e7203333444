#include <atomic>
#include <cstring>

#include <gtest/gtest.h>
#include <vulkan/vulkan.hpp>

#include "RuntimeApplication.h"
#include "Support/TestSupport.h"
#include "Tovin/Core/Layer.h"
#include "Tovin/Application/ProcessLifetime.h"
#include "Tovin/Application/Window.h"
#include "Tovin/Platform/Vulkan/VulkanDeviceManager.h"

namespace Tovin::Testing {
namespace {

constexpr int kLoseAtUpdate = 3;
constexpr uint64_t kFrameLimit = 60; // only reached when the loss stops nothing

std::atomic<int> s_Updates = 0;
std::atomic<int> s_UpdatesAtLoss = -1;
VkQueue s_Queue = VK_NULL_HANDLE;

// From the third frame's update on, every submission reports a lost device. The first lets the queue drain
// (it is called under the queue's lock), so the GPU holds nothing when the player takes the device down.
int LoseTheDevice(const char* call)
{
    if (std::strcmp(call, "vkQueueSubmit2") != 0 || s_Updates < kLoseAtUpdate)
        return VK_SUCCESS;
    int expected = -1;
    if (s_UpdatesAtLoss.compare_exchange_strong(expected, s_Updates))
        VULKAN_HPP_DEFAULT_DISPATCHER.vkQueueWaitIdle(s_Queue);
    return VK_ERROR_DEVICE_LOST;
}

class UpdateCounter : public Layer {
public:
    UpdateCounter() : Layer("UpdateCounter") {}
    void OnUpdate(Timestep) override { s_Updates++; }
};

class LosingRuntimeApplication : public RuntimeApplication {
public:
    using RuntimeApplication::RuntimeApplication;
    void OnInit() override
    {
        RuntimeApplication::OnInit();
        PushLayer(new UpdateCounter);
        s_Queue = static_cast<VulkanDeviceManager*>(GetWindow().GetDeviceManager())->GetGraphicsQueue();
    }
};

Application* CreateLosingPlayer(int, char**)
{
    ApplicationSpecification specification = MakeRuntimeSpecification();
    specification.MaxFrames = kFrameLimit;
    Application::SetIsRuntime(true);
    return new LosingRuntimeApplication(specification, TV_SANDBOX_PROJECT_DIR);
}

// The player on the sample project and the Vulkan device, whose queue reports the device lost.
TEST(DeviceLossTest, TheFrameLoopEndsAfterTheFrameThatSawTheLoss)
{
    TempDirectory directory;
    ScopedCurrentDirectory current(directory.Path());
    VulkanDeviceManager::SetQueueResultOverride(&LoseTheDevice);
    s_ProcessRunning = true;
    const int status = RunProcess(0, nullptr, &CreateLosingPlayer);
    VulkanDeviceManager::SetQueueResultOverride(nullptr);
    Application::SetIsRuntime(false);
    s_ProcessRunning = true;

    EXPECT_EQ(status, 1);
    ASSERT_GE(s_UpdatesAtLoss, kLoseAtUpdate);
    // The loss shows on the render thread while the next frame updates, or at the latest one frame later.
    EXPECT_LE(s_Updates - s_UpdatesAtLoss, 1);
    const std::string log = ReadTextFile("logs/TOVIN.log");
    const std::string line = "The Vulkan device was lost; the player stops";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos);
    EXPECT_NE(log.find("vkQueueSubmit2: the Vulkan device was lost"), std::string::npos);
}

} // namespace
} // namespace Tovin::Testing

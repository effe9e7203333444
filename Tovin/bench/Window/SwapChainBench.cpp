#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <vulkan/vulkan.hpp>

#include "Tovin/Application/GLFWWindow.h"
#include "Tovin/Platform/Vulkan/VulkanDeviceManager.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/VulkanSwapChain.h"

using namespace Tovin;

namespace {

auto& Vk() { return VULKAN_HPP_DEFAULT_DISPATCHER; }

// A 640 x 360 window with its device and swap chain on the display scripts/bench starts (Xvfb); lavapipe
// draws. Made and destroyed by each benchmark run, without vsync so that the loops time their own work.
struct BenchWindow {
    std::unique_ptr<GLFWWindow> Window;
    VulkanSwapChain* SwapChain = nullptr;
    VulkanDeviceManager* Manager = nullptr;

    BenchWindow()
    {
        if (!std::getenv("DISPLAY"))
            return;
        WindowSpecification specification;
        specification.Title = "Swap chain benchmark";
        specification.Width = 640;
        specification.Height = 360;
        specification.VSync = false;
        Window = std::make_unique<GLFWWindow>(specification);
        Window->Init();
        SwapChain = Window->GetVulkanSwapChain();
        Manager = static_cast<VulkanDeviceManager*>(Window->GetDeviceManager());
        if (SwapChain && !SwapChain->GetHandle())
            SwapChain = nullptr;
    }

    ~BenchWindow()
    {
        if (SwapChain)
            Manager->GetDevice()->waitForIdle();
    }

    // False, with the reason in the benchmark's state, when no window could be made.
    bool Ready(benchmark::State& state) const
    {
        if (!std::getenv("DISPLAY"))
            state.SkipWithError("no display (scripts/bench runs this program under xvfb-run)");
        else if (!SwapChain)
            state.SkipWithError("the window has no Vulkan swap chain");
        return SwapChain != nullptr;
    }
};

// What a frame needs at the least, straight on Vulkan over the same swap chain: per frame slot a fence waited
// for and reset, an acquire onto the slot's semaphore, an empty submission that waits for it and signals the
// image's semaphore, and the present that waits for that.
void SwapChainFrames_Baseline(benchmark::State& state)
{
    BenchWindow window;
    if (!window.Ready(state))
        return;
    VkDevice device = window.Manager->GetVkDevice();
    VkQueue queue = window.Manager->GetPresentQueue();
    VkSwapchainKHR swapChain = window.SwapChain->GetHandle();
    const uint32_t slots = window.SwapChain->GetFramesInFlight(), images = window.SwapChain->GetImageCount();
    std::vector<VkSemaphore> acquired(slots), rendered(images);
    std::vector<VkFence> fences(slots);
    VkSemaphoreCreateInfo semaphoreInfo { VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO };
    VkFenceCreateInfo fenceInfo { VK_STRUCTURE_TYPE_FENCE_CREATE_INFO };
    fenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    for (VkSemaphore& semaphore : acquired)
        Vk().vkCreateSemaphore(device, &semaphoreInfo, nullptr, &semaphore);
    for (VkSemaphore& semaphore : rendered)
        Vk().vkCreateSemaphore(device, &semaphoreInfo, nullptr, &semaphore);
    for (VkFence& fence : fences)
        Vk().vkCreateFence(device, &fenceInfo, nullptr, &fence);

    uint32_t slot = 0;
    for (auto _ : state) {
        Vk().vkWaitForFences(device, 1, &fences[slot], VK_TRUE, UINT64_MAX);
        Vk().vkResetFences(device, 1, &fences[slot]);
        uint32_t image = 0;
        const VkResult result = Vk().vkAcquireNextImageKHR(device, swapChain, UINT64_MAX, acquired[slot], VK_NULL_HANDLE, &image);
        if (result != VK_SUCCESS && result != VK_SUBOPTIMAL_KHR) {
            state.SkipWithError("vkAcquireNextImageKHR failed");
            break;
        }
        const VkPipelineStageFlags stage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
        VkSubmitInfo submit { VK_STRUCTURE_TYPE_SUBMIT_INFO };
        submit.waitSemaphoreCount = 1;
        submit.pWaitSemaphores = &acquired[slot];
        submit.pWaitDstStageMask = &stage;
        submit.signalSemaphoreCount = 1;
        submit.pSignalSemaphores = &rendered[image];
        Vk().vkQueueSubmit(queue, 1, &submit, fences[slot]);
        VkPresentInfoKHR present { VK_STRUCTURE_TYPE_PRESENT_INFO_KHR };
        present.waitSemaphoreCount = 1;
        present.pWaitSemaphores = &rendered[image];
        present.swapchainCount = 1;
        present.pSwapchains = &swapChain;
        present.pImageIndices = &image;
        Vk().vkQueuePresentKHR(queue, &present);
        slot = (slot + 1) % slots;
    }
    Vk().vkDeviceWaitIdle(device);
    for (VkFence fence : fences)
        Vk().vkDestroyFence(device, fence, nullptr);
    for (VkSemaphore semaphore : acquired)
        Vk().vkDestroySemaphore(device, semaphore, nullptr);
    for (VkSemaphore semaphore : rendered)
        Vk().vkDestroySemaphore(device, semaphore, nullptr);
}
BENCHMARK(SwapChainFrames_Baseline)->Name("SwapChainFrames/Baseline")->UseRealTime();

// The swap chain's own frame: BeginFrame, the wait for the acquired image a frame's first submission carries,
// then Present.
void SwapChainFrames_BeginFrameAndPresent(benchmark::State& state)
{
    BenchWindow window;
    if (!window.Ready(state))
        return;
    rhi::IDevice* device = window.Manager->GetDevice();
    for (auto _ : state) {
        if (!window.SwapChain->BeginFrame()) {
            state.SkipWithError("BeginFrame acquired no image");
            break;
        }
        device->queueWaitForSemaphore(rhi::CommandQueue::Graphics, window.SwapChain->GetImageAcquiredSemaphore(), 0);
        window.SwapChain->Present();
    }
    state.SetLabel("limit=1.3");
}
BENCHMARK(SwapChainFrames_BeginFrameAndPresent)->Name("SwapChainFrames/BeginFrameAndPresent")->UseRealTime();

} // namespace

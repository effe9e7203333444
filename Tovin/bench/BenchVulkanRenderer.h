#pragma once

#include <memory>

#include "Tovin/Platform/Vulkan/DeviceManager.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"

namespace Tovin::Bench {

// The renderer on a headless Vulkan device (lavapipe under scripts/bench) with the build's shader pack, for one
// benchmark run. Device is null when no device could be made.
struct VulkanRendererSession {
    std::unique_ptr<DeviceManager> Manager = DeviceManager::Create(2, nullptr);
    rhi::IDevice* Device = nullptr;

    VulkanRendererSession()
    {
        DeviceSpecification spec;
        spec.headless = true;
        if (!Manager || !Manager->CreateInstanceAndDevice(spec))
            return;
        Device = Manager->GetDevice();
        Renderer::InstallDevice(Device);
        Renderer::GetConfig().ShaderPackPath = TV_SHADER_PACK_PATH;
        Renderer::Init();
        Execute();
    }

    // Whoever holds renderer objects drops them (and runs Execute) before this.
    ~VulkanRendererSession()
    {
        if (!Device)
            return;
        WaitForGpu();
        Execute();
        Renderer::Shutdown();
        Renderer::InstallDevice(nullptr);
        Manager->Shutdown();
    }

    // Runs what was submitted, as the render thread runs it.
    static void Execute()
    {
        RenderCommandScope renderThread;
        Renderer::GetRenderCommandQueue().Execute();
    }

    void WaitForGpu()
    {
        rhi::EventQueryHandle done = Device->createEventQuery();
        Device->setEventQuery(done, rhi::CommandQueue::Graphics);
        Device->waitEventQuery(done);
        Device->runGarbageCollection();
    }
};

} // namespace Tovin::Bench

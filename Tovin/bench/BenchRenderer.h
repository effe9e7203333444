#pragma once

#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"

namespace Tovin::Bench {

// The renderer on the null device for one benchmark run, with the build's shader pack: other benchmarks
// (the application's frame loop) start and stop the renderer too, so none may assume it is still up.
struct RendererSession {
    RendererSession() : Device(rhi::null::CreateDevice({}))
    {
        Renderer::InstallDevice(Device);
        Renderer::GetConfig().ShaderPackPath = TV_SHADER_PACK_PATH;
        Renderer::Init();
        // Init queues the built-in textures' mip generation; each run starts from an empty queue.
        RenderCommandScope scope;
        Renderer::GetRenderCommandQueue().Execute();
    }
    ~RendererSession()
    {
        Renderer::Shutdown();
        Renderer::InstallDevice(nullptr);
    }
    // The renderer starts on a device; the null one runs nothing.
    rhi::null::DeviceHandle Device;
};

} // namespace Tovin::Bench

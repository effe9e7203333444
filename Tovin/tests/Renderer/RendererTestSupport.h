#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Support/NullRenderer.h"
#include "Support/TestSupport.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/FrameOrder.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/RenderThread.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"

namespace Tovin::Testing {

// Logging into logs/ of a fresh directory, which is current while the object lives.
class ScopedLog {
public:
    ScopedLog() : m_Directory(std::make_unique<TempDirectory>()), m_Current(m_Directory->Path()) { Log::Init(); }
    ~ScopedLog() { Log::Shutdown(); }

    std::string CoreLogText() const
    {
        Log::FlushAll();
        return ReadTextFile(m_Directory->Path() / "logs" / "TOVIN.log");
    }

private:
    std::unique_ptr<TempDirectory> m_Directory;
    ScopedCurrentDirectory m_Current;
};

// Queues a callable into one queue the way Renderer::Submit does.
template <typename FuncT>
void Enqueue(RenderCommandQueue& queue, FuncT&& func)
{
    using Command = std::decay_t<FuncT>;
    void* storage = queue.Allocate(&RenderCommandRecordFn<Command>, uint32_t(sizeof(Command)));
    ASSERT_NE(storage, nullptr);
    new (storage) Command(std::forward<FuncT>(func));
}

// The captured lines without the trace level, which every submission writes.
inline std::string WithoutTrace(const std::string& text)
{
    std::string result;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(start, 7, "trace: ") != 0)
            result.append(text, start, end - start);
        start = end;
    }
    return result;
}

// A renderer on the null device, with its command queues and the given configuration, for the test's lifetime.
class RendererScope {
public:
    explicit RendererScope(uint32_t framesInFlight = 3)
    {
        RendererConfig config = TestRendererConfig();
        config.FramesInFlight = framesInFlight;
        Renderer::SetConfig(config);
        Renderer::Init();
        // Init queues the built-in textures' mip generation; each test starts from an empty queue.
        RenderCommandScope scope;
        Renderer::GetRenderCommandQueue().Execute();
    }
    ~RendererScope()
    {
        Shutdown();
        Renderer::SetConfig(RendererConfig {});
    }

    // Renderer::Shutdown now instead of at the end of the scope.
    void Shutdown()
    {
        if (m_Running)
            Renderer::Shutdown();
        m_Running = false;
    }

private:
    NullDeviceScope m_Device;
    bool m_Running = true;
};

// Drives frames through the application's frame order (RunFrameOrder), with a stand-in for the
// swap chain's begin-frame. Frame counts from 0.
class FrameLoop {
public:
    explicit FrameLoop(RenderThread& renderThread) : m_RenderThread(renderThread) {}

    void Iterate(const std::function<void()>& update = {}, const std::function<void()>& events = {})
    {
        RunFrameOrder(
            m_RenderThread,
            [&] {
                if (events)
                    events();
            },
            [&] {
                if (!Minimised) {
                    // Stands in for the swap chain's begin-frame, which moves the render-thread frame index.
                    uint32_t index = Renderer::GetCurrentFrameIndex();
                    Renderer::Submit([index] { Renderer::RT_SetCurrentFrameIndex(index); });
                }
            },
            [&] {
                if (update)
                    update();
            });
        m_Frame++;
    }

    // The iteration running now (during Iterate) or next.
    uint32_t Frame() const { return m_Frame; }

    bool Minimised = false;

private:
    RenderThread& m_RenderThread;
    uint32_t m_Frame = 0;
};

} // namespace Tovin::Testing

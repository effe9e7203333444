#pragma once

#include <atomic>
#include <cstdint>

namespace Tovin::StandIns {

// The window swap chain's frame calls, counted, for windows that stand in for a native one. Calls come
// from the render thread; tests read the counts on the main thread after the render thread is idle.
class VulkanSwapChain {
public:
    void BeginFrame() { m_BeginFrameCount++; }
    void Present() { m_PresentCount++; }
    // Recreates only when the size differs from the stored one.
    void OnResize(uint32_t width, uint32_t height)
    {
        if (width == m_Width && height == m_Height)
            return;
        m_Width = width;
        m_Height = height;
        m_ResizeCount++;
    }

    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    uint32_t GetBeginFrameCount() const { return m_BeginFrameCount; }
    uint32_t GetPresentCount() const { return m_PresentCount; }
    uint32_t GetResizeCount() const { return m_ResizeCount; }

private:
    std::atomic<uint32_t> m_Width = 0;
    std::atomic<uint32_t> m_Height = 0;
    std::atomic<uint32_t> m_BeginFrameCount = 0;
    std::atomic<uint32_t> m_PresentCount = 0;
    std::atomic<uint32_t> m_ResizeCount = 0;
};

} // namespace Tovin::StandIns

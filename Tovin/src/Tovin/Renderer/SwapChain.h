#pragma once

#include <cstdint>

namespace Tovin {

// The images a window presents. The frame calls come from the render thread.
class SwapChain {
public:
    virtual ~SwapChain() = default;

    virtual void BeginFrame() = 0;
    virtual void Present() = 0;
    // Recreates the images when the size differs from the current one.
    virtual void OnResize(uint32_t width, uint32_t height) = 0;

    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
};

} // namespace Tovin

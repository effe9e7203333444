#pragma once

#include <cstdint>

#include "Tovin/RHI/Framebuffer.h"
#include "Tovin/RHI/Resource.h"
#include "Tovin/RHI/Texture.h"

namespace Tovin {

// The images a window presents. The window creates and destroys it on the main thread; the frame calls
// (BeginFrame, Present) and the getters used while drawing come from the render thread.
class SwapChain {
public:
    virtual ~SwapChain() = default;

    // Waits for the frame slot and makes the next image current; false when no image could be acquired.
    virtual bool BeginFrame() = 0;
    virtual void Present() = 0;
    // Recreates the images when the size differs from the current one.
    virtual void OnResize(uint32_t width, uint32_t height) = 0;
    // The next BeginFrame recreates the images.
    virtual void RequestRecreate() {}

    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual uint32_t GetImageCount() const { return 0; }
    virtual uint32_t GetCurrentBufferIndex() const { return 0; }
    // The frame slot of the current frame, below the number of frames in flight: the render thread's index.
    virtual uint32_t GetCurrentFrameIndex() const { return 0; }
    virtual rhi::ITexture* GetCurrentImage() const { return nullptr; }
    virtual rhi::IFramebuffer* GetCurrentFramebuffer() const { return nullptr; }
    // Signalled by the last acquire; a null object when acquiring needs no wait.
    virtual rhi::Object GetImageAcquiredSemaphore() const { return {}; }
};

} // namespace Tovin

#pragma once

#include "Tovin/RHI/Pipeline.h"
#include "Tovin/RHI/Query.h"

namespace rhi {

class IDevice;

// Pixels counted from the top row; NDC y = +1 maps to minY.
struct Viewport {
    float minX = 0.f, maxX = 0.f;
    float minY = 0.f, maxY = 0.f;
    float minZ = 0.f, maxZ = 1.f;
    bool operator==(const Viewport&) const = default;
};

struct Rect {
    int32_t minX = 0, maxX = 0;
    int32_t minY = 0, maxY = 0;
    bool operator==(const Rect&) const = default;
};

struct ViewportState {
    StaticVector<Viewport, MaxRenderTargets> viewports;
    StaticVector<Rect, MaxRenderTargets> scissorRects;

    ViewportState& addViewportAndScissorRect(const Viewport& viewport)
    {
        viewports.push_back(viewport);
        scissorRects.push_back(Rect{int32_t(viewport.minX), int32_t(viewport.maxX), int32_t(viewport.minY),
                                    int32_t(viewport.maxY)});
        return *this;
    }
    bool operator==(const ViewportState&) const = default;
};

struct VertexBufferBinding {
    IBuffer* buffer = nullptr;
    uint32_t slot = 0;
    uint64_t offset = 0;
    bool operator==(const VertexBufferBinding&) const = default;
};

struct IndexBufferBinding {
    IBuffer* buffer = nullptr;
    Format format = Format::R32_UINT; // R16_UINT or R32_UINT
    uint32_t offset = 0;
    bool operator==(const IndexBufferBinding&) const = default;
};

// Up to 8 binding sets, index = descriptor set number; null entries are skipped.
using BindingSetVector = StaticVector<IBindingSet*, 8>;

struct GraphicsState {
    IGraphicsPipeline* pipeline = nullptr;
    IFramebuffer* framebuffer = nullptr;
    ViewportState viewport;
    BindingSetVector bindings;
    StaticVector<VertexBufferBinding, MaxVertexAttributes> vertexBuffers;
    IndexBufferBinding indexBuffer;
    uint8_t dynamicStencilRefValue = 0;
    // Applied as the dynamic line width when non-zero and the pipeline has dynamicLineWidth.
    float lineWidth = 0.f;
    bool operator==(const GraphicsState&) const = default;
};

struct ComputeState {
    IComputePipeline* pipeline = nullptr;
    BindingSetVector bindings;
    bool operator==(const ComputeState&) const = default;
};

struct DrawArguments {
    uint32_t vertexCount = 0; // index count for drawIndexed
    uint32_t instanceCount = 1;
    uint32_t startIndexLocation = 0;
    uint32_t startVertexLocation = 0;
    uint32_t startInstanceLocation = 0;
};

struct CommandListParameters {
    bool enableImmediateExecution = true;
    uint64_t uploadChunkSize = 64 * 1024;
    uint64_t scratchChunkSize = 64 * 1024;
    uint64_t scratchMaxMemory = 1024ull * 1024 * 1024;
    CommandQueue queueType = CommandQueue::Graphics;
};

// Records GPU work. A list belongs to one thread at a time; open .. close, then executeCommandLists.
class ICommandList : public IResource {
public:
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual void beginMarker(const char* name) = 0;
    virtual void endMarker() = 0;

    virtual void setGraphicsState(const GraphicsState& state) = 0;
    virtual void setComputeState(const ComputeState& state) = 0;
    virtual void setPushConstants(const void* data, size_t byteSize) = 0;
    virtual void drawIndexed(const DrawArguments& args) = 0;
    virtual void dispatch(uint32_t groupsX, uint32_t groupsY = 1, uint32_t groupsZ = 1) = 0;

    virtual void clearTextureFloat(ITexture* texture, TextureSubresourceSet subresources, const Color& color) = 0;
    virtual void clearDepthStencilTexture(ITexture* texture, TextureSubresourceSet subresources, bool clearDepth,
                                          float depth, bool clearStencil, uint8_t stencil) = 0;
    // The depth of one mip and slice of a depth texture, inside the rectangle only (texels from the top-left).
    virtual void clearDepthRect(ITexture* texture, TextureSubresourceSet subresources, const Rect& rect, float depth) = 0;
    // rowPitch 0 means tight rows; depthPitch 0 means tight slices.
    virtual void writeTexture(ITexture* dest, uint32_t arraySlice, uint32_t mipLevel, const void* data,
                              size_t rowPitch, size_t depthPitch = 0) = 0;
    virtual void writeBuffer(IBuffer* buffer, const void* data, size_t dataSize, uint64_t destOffsetBytes = 0) = 0;
    virtual void copyTexture(IStagingTexture* dest, const TextureSlice& destSlice, ITexture* src,
                             const TextureSlice& srcSlice) = 0;
    // Texture to texture on the GPU: the source region lands at the destination slice's origin. Both textures
    // need the same texel size.
    virtual void copyTexture(ITexture* dest, const TextureSlice& destSlice, ITexture* src,
                             const TextureSlice& srcSlice) = 0;

    virtual void setTextureState(ITexture* texture, TextureSubresourceSet subresources, ResourceStates state) = 0;
    virtual void setBufferState(IBuffer* buffer, ResourceStates state) = 0;
    virtual void beginTrackingTextureState(ITexture* texture, TextureSubresourceSet subresources,
                                           ResourceStates state) = 0;
    // From now on the texture stays in this state: later uses in this list need no barrier.
    virtual void setPermanentTextureState(ITexture* texture, ResourceStates state) = 0;
    virtual void commitBarriers() = 0;

    virtual void beginTimerQuery(ITimerQuery* query) = 0;
    virtual void endTimerQuery(ITimerQuery* query) = 0;

    virtual IDevice* getDevice() = 0;
    virtual const CommandListParameters& getDesc() const = 0;
};
using CommandListHandle = RefCountPtr<ICommandList>;

} // namespace rhi

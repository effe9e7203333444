#pragma once

#include "Tovin/RHI/Null/NullDevice.h"

namespace rhi::null {

class CommandList final : public ICommandList {
public:
    CommandList(rhi::IDevice* device, const CommandListParameters& params, const DeviceLimits& limits)
        : m_Device(device), m_Params(params), m_Limits(limits) {}

    void open() override;
    void close() override;
    bool isOpen() const override { return m_Open; }
    void beginMarker(const char* name) override;
    void endMarker() override;
    void setGraphicsState(const GraphicsState& state) override;
    void setComputeState(const ComputeState& state) override;
    void setPushConstants(const void* data, size_t byteSize) override;
    void drawIndexed(const DrawArguments& args) override;
    void dispatch(uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override;
    void clearTextureFloat(ITexture* texture, TextureSubresourceSet subresources, const Color& color) override;
    void clearDepthStencilTexture(ITexture* texture, TextureSubresourceSet subresources, bool clearDepth, float depth,
                                  bool clearStencil, uint8_t stencil) override;
    void clearDepthRect(ITexture* texture, TextureSubresourceSet subresources, const Rect& rect, float depth) override;
    void writeTexture(ITexture* dest, uint32_t arraySlice, uint32_t mipLevel, const void* data, size_t rowPitch,
                      size_t depthPitch) override;
    void writeBuffer(IBuffer* buffer, const void* data, size_t dataSize, uint64_t destOffsetBytes) override;
    void copyTexture(IStagingTexture* dest, const TextureSlice& destSlice, ITexture* src,
                     const TextureSlice& srcSlice) override;
    void copyTexture(ITexture* dest, const TextureSlice& destSlice, ITexture* src, const TextureSlice& srcSlice) override;
    void setTextureState(ITexture* texture, TextureSubresourceSet subresources, ResourceStates state) override;
    void setBufferState(IBuffer* buffer, ResourceStates state) override;
    void beginTrackingTextureState(ITexture* texture, TextureSubresourceSet subresources, ResourceStates state) override;
    void setPermanentTextureState(ITexture* texture, ResourceStates state) override;
    void commitBarriers() override;
    void beginTimerQuery(ITimerQuery* query) override;
    void endTimerQuery(ITimerQuery* query) override;
    rhi::IDevice* getDevice() override { return m_Device; }
    const CommandListParameters& getDesc() const override { return m_Params; }

    // The recorded calls, handed over at execution; the list keeps its storage for the next recording.
    Trace& RecordedCalls() { return m_Trace; }

private:
    IMessageCallback* Callback() const { return m_Device->getMessageCallback(); }
    Call& Record(CallKind kind, IResource* object = nullptr);
    Call& RecordRange(CallKind kind, ITexture* texture, TextureSubresourceSet subresources);

    RefCountPtr<rhi::IDevice> m_Device;
    CommandListParameters m_Params;
    DeviceLimits m_Limits;
    Trace m_Trace;
    bool m_Open = false;
    bool m_HasGraphicsPipeline = false;
    uint32_t m_PushConstantsSize = 0;
};

} // namespace rhi::null

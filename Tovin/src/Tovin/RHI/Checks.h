#pragma once

#include <string>

#include <fmt/format.h>

#include "Tovin/RHI/CommandList.h"
#include "Tovin/RHI/MessageCallback.h"

namespace rhi {

// The argument checks every backend runs before it touches anything. Each returns false after
// reporting one Error that names the call and the object's debug name.

template <typename... Args>
void Report(IMessageCallback* callback, MessageSeverity severity, fmt::format_string<Args...> format, Args&&... args)
{
    if (callback)
        callback->message(severity, fmt::format(format, std::forward<Args>(args)...).c_str());
}

// The limits and features a backend reports for the checks.
struct DeviceLimits {
    uint32_t maxPushConstantsSize = 128;
    uint32_t maxBoundDescriptorSets = 8;
    bool samplerFilterMinmax = true;
};

std::string DescribeName(const std::string& debugName);

bool CheckTextureDesc(IMessageCallback* callback, const TextureDesc& desc);
bool CheckSamplerDesc(IMessageCallback* callback, const SamplerDesc& desc, const DeviceLimits& limits);
bool CheckBufferDesc(IMessageCallback* callback, const BufferDesc& desc);
// The code must carry a sound SPIR-V header (SpirvHeader.h); the Error names the shader and the fault.
bool CheckShaderCode(IMessageCallback* callback, const ShaderDesc& desc, const void* code, size_t byteSize);
bool CheckMapBuffer(IMessageCallback* callback, IBuffer* buffer, CpuAccessMode access);
bool CheckInputLayout(IMessageCallback* callback, const VertexAttributeDesc* attributes, uint32_t count);
bool CheckBindingLayout(IMessageCallback* callback, const BindingLayoutDesc& desc, const DeviceLimits& limits);
bool CheckBindingSet(IMessageCallback* callback, const BindingSetDesc& desc, IBindingLayout* layout);
// Fills the framebuffer's info on success.
bool CheckFramebuffer(IMessageCallback* callback, const FramebufferDesc& desc, FramebufferInfo& info);
bool CheckPipelineLayouts(IMessageCallback* callback, const char* call, const BindingLayoutVector& layouts,
                          const DeviceLimits& limits);

// The push-constant bytes the layouts declare (the first PushConstants item), 0 without one.
uint32_t PushConstantsSize(const BindingLayoutVector& layouts);

bool CheckWriteBuffer(IMessageCallback* callback, IBuffer* buffer, size_t size, uint64_t offset);
bool CheckWriteTexture(IMessageCallback* callback, ITexture* texture, uint32_t arraySlice, uint32_t mipLevel,
                       const void* data);
bool CheckCopyToStaging(IMessageCallback* callback, IStagingTexture* dest, const TextureSlice& destSlice,
                        ITexture* src, const TextureSlice& srcSlice);
bool CheckCopyTexture(IMessageCallback* callback, ITexture* dest, const TextureSlice& destSlice, ITexture* src,
                      const TextureSlice& srcSlice);
bool CheckOpen(IMessageCallback* callback, bool isOpen, const char* call);

// Bytes of one tightly packed mip of one slice.
uint64_t MipByteSize(const TextureDesc& desc, uint32_t mipLevel);
uint32_t MipExtent(uint32_t size, uint32_t mipLevel);

} // namespace rhi

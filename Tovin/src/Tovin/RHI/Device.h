#pragma once

#include "Tovin/RHI/CommandList.h"
#include "Tovin/RHI/DeviceLimits.h"
#include "Tovin/RHI/MessageCallback.h"

// The rhi namespace keeps the naming of the hardware interfaces it stands in for, not the engine's: camelCase
// methods and fields (createTexture, totalBytes), PascalCase types and enumerators. The engine's own names
// (PascalCase methods, m_ members) start above it, in the renderer.
namespace rhi {

// Stored code: the renderer asks for Vulkan (2) before it reads memory statistics.
enum class GraphicsAPI : uint8_t { None = 0, Vulkan = 2 };

struct MemoryKindStatistics {
    uint64_t bytes = 0;
    uint64_t count = 0;
};

// Live allocations by kind. Every texture allocation carries the flag; buffers and heaps do not.
struct MemoryStatistics {
    MemoryKindStatistics textures;
    MemoryKindStatistics buffers;
    MemoryKindStatistics heaps;
    uint64_t totalBytes = 0;
    uint64_t totalCount = 0;
    uint64_t flaggedBytes = 0;
    uint64_t unflaggedBytes = 0;
};

// The device. Every call is safe from any thread.
class IDevice : public IResource {
public:
    virtual GraphicsAPI getGraphicsAPI() const = 0;
    virtual IMessageCallback* getMessageCallback() const = 0;
    virtual const DeviceLimits& getLimits() const = 0;

    virtual TextureHandle createTexture(const TextureDesc& desc) = 0;
    // Wraps an image the caller owns (a swap-chain image); the handle never destroys it.
    virtual TextureHandle createHandleForNativeTexture(ObjectType type, Object texture, const TextureDesc& desc) = 0;
    virtual StagingTextureHandle createStagingTexture(const TextureDesc& desc, CpuAccessMode access) = 0;
    virtual void* mapStagingTexture(IStagingTexture* texture, const TextureSlice& slice, CpuAccessMode access,
                                    size_t* outRowPitch) = 0;
    virtual void unmapStagingTexture(IStagingTexture* texture) = 0;

    virtual SamplerHandle createSampler(const SamplerDesc& desc) = 0;

    virtual BufferHandle createBuffer(const BufferDesc& desc) = 0;
    virtual void* mapBuffer(IBuffer* buffer, CpuAccessMode access) = 0;
    virtual void unmapBuffer(IBuffer* buffer) = 0;

    virtual ShaderHandle createShader(const ShaderDesc& desc, const void* binary, size_t binarySize) = 0;
    virtual InputLayoutHandle createInputLayout(const VertexAttributeDesc* attributes, uint32_t count,
                                                IShader* vertexShader) = 0;
    virtual BindingLayoutHandle createBindingLayout(const BindingLayoutDesc& desc) = 0;
    virtual BindingSetHandle createBindingSet(const BindingSetDesc& desc, IBindingLayout* layout) = 0;

    virtual FramebufferHandle createFramebuffer(const FramebufferDesc& desc) = 0;
    virtual GraphicsPipelineHandle createGraphicsPipeline(const GraphicsPipelineDesc& desc, IFramebuffer* fb) = 0;
    virtual ComputePipelineHandle createComputePipeline(const ComputePipelineDesc& desc) = 0;

    virtual CommandListHandle createCommandList(const CommandListParameters& params = {}) = 0;
    // Submits closed lists in order (an open one refuses the whole call); 0 lists still submits,
    // which carries pending semaphore waits and signals. Returns the submission's number, 0 when refused.
    virtual uint64_t executeCommandLists(ICommandList* const* lists, size_t count,
                                         CommandQueue queue = CommandQueue::Graphics) = 0;
    // Binary semaphores (value 0), applied to the queue's next submission.
    virtual void queueWaitForSemaphore(CommandQueue queue, Object semaphore, uint64_t value) = 0;
    virtual void queueSignalSemaphore(CommandQueue queue, Object semaphore, uint64_t value) = 0;

    virtual TimerQueryHandle createTimerQuery() = 0;
    virtual bool pollTimerQuery(ITimerQuery* query) = 0;
    // Seconds between begin and end; waits for the result.
    virtual float getTimerQueryTime(ITimerQuery* query) = 0;
    virtual void resetTimerQuery(ITimerQuery* query) = 0;

    virtual EventQueryHandle createEventQuery() = 0;
    // Marks the queue's last submission; the query is done when it completes.
    virtual void setEventQuery(IEventQuery* query, CommandQueue queue) = 0;
    virtual bool pollEventQuery(IEventQuery* query) = 0;
    virtual void waitEventQuery(IEventQuery* query) = 0;
    virtual void resetEventQuery(IEventQuery* query) = 0;

    virtual void waitForIdle() = 0;
    // Frees objects whose last submission completed; recycles command buffers and upload memory.
    virtual void runGarbageCollection() = 0;
    virtual void getMemoryStatistics(MemoryStatistics& out) const = 0;
};
using DeviceHandle = RefCountPtr<IDevice>;

} // namespace rhi

/*
 * Declares the Vulkan implementation of IDevice. It takes descriptions, returns reference-counted
 * objects of the types in VulkanObjects.h, and runs command lists on a queue. The device holds its
 * Context through a shared pointer, as most of those objects do, so the Context lasts until the
 * last holder is gone. Construction merely stores that pointer, and Init reports by its bool
 * whether setup succeeded, so it has to run before the device is handed out. Lists of running
 * work, spare upload chunks and pending semaphores share one mutex.
 */
#pragma once

#include "Tovin/RHI/Vulkan/VulkanObjects.h"

namespace rhi::vulkan {

// Host-visible memory for uploads, recycled once the submission that read it completed.
struct UploadChunk {
    // A strong reference: copies of the struct share one buffer, whose memory is freed when the
    // last copy lets go.
    RefCountPtr<Buffer> buffer;
    uint64_t used = 0;
    uint64_t submission = 0;
};

class Device final : public IDevice {
public:
    explicit Device(ContextPtr context) : m_Context(std::move(context)) {}
    ~Device() override;
    bool Init();

    Object getNativeObject(ObjectType type) override;
    GraphicsAPI getGraphicsAPI() const override { return GraphicsAPI::Vulkan; }
    IMessageCallback* getMessageCallback() const override { return m_Context->callback; }
    const DeviceLimits& getLimits() const override { return m_Context->limits; }

    TextureHandle createTexture(const TextureDesc& desc) override;
    TextureHandle createHandleForNativeTexture(ObjectType type, Object texture, const TextureDesc& desc) override;
    StagingTextureHandle createStagingTexture(const TextureDesc& desc, CpuAccessMode access) override;
    void* mapStagingTexture(IStagingTexture* texture, const TextureSlice& slice, CpuAccessMode access,
                            size_t* outRowPitch) override;
    // Does nothing, so a mapping outlives this call and is not ended by it; the same holds for
    // unmapBuffer.
    void unmapStagingTexture(IStagingTexture*) override {}
    SamplerHandle createSampler(const SamplerDesc& desc) override;
    BufferHandle createBuffer(const BufferDesc& desc) override;
    void* mapBuffer(IBuffer* buffer, CpuAccessMode access) override;
    void unmapBuffer(IBuffer*) override {}
    ShaderHandle createShader(const ShaderDesc& desc, const void* binary, size_t binarySize) override;
    InputLayoutHandle createInputLayout(const VertexAttributeDesc* attributes, uint32_t count, IShader* vs) override;
    BindingLayoutHandle createBindingLayout(const BindingLayoutDesc& desc) override;
    BindingSetHandle createBindingSet(const BindingSetDesc& desc, IBindingLayout* layout) override;
    FramebufferHandle createFramebuffer(const FramebufferDesc& desc) override;
    GraphicsPipelineHandle createGraphicsPipeline(const GraphicsPipelineDesc& desc, IFramebuffer* fb) override;
    ComputePipelineHandle createComputePipeline(const ComputePipelineDesc& desc) override;
    CommandListHandle createCommandList(const CommandListParameters& params) override;
    uint64_t executeCommandLists(ICommandList* const* lists, size_t count, CommandQueue queue) override;
    void queueWaitForSemaphore(CommandQueue queue, Object semaphore, uint64_t value) override;
    void queueSignalSemaphore(CommandQueue queue, Object semaphore, uint64_t value) override;
    TimerQueryHandle createTimerQuery() override;
    bool pollTimerQuery(ITimerQuery* query) override;
    float getTimerQueryTime(ITimerQuery* query) override;
    void resetTimerQuery(ITimerQuery* query) override;
    EventQueryHandle createEventQuery() override;
    void setEventQuery(IEventQuery* query, CommandQueue queue) override;
    bool pollEventQuery(IEventQuery* query) override;
    void waitEventQuery(IEventQuery* query) override;
    // Leaves the query's m_Submission as it was.
    void resetEventQuery(IEventQuery*) override {}
    void waitForIdle() override;
    void runGarbageCollection() override;
    void getMemoryStatistics(MemoryStatistics& out) const override;

    Context& GetContext() { return *m_Context; }
    const ContextPtr& GetContextPtr() const { return m_Context; }
    // Upload memory of at least `size` bytes (64 KiB chunks, a larger one for a larger write).
    UploadChunk TakeUploadChunk(uint64_t size);
    // Takes the chunk by value, so the caller can move its buffer reference in and keep none.
    void ReturnUploadChunk(UploadChunk chunk);

    // Bound where a binding set's item is missing: every descriptor the shaders may use is valid.
    RefCountPtr<Texture> m_DefaultTexture;
    RefCountPtr<Sampler> m_DefaultSampler;
    RefCountPtr<Buffer> m_DefaultBuffer;

private:
    // Differs from the public createBuffer by the explicit memory kind, which a Buffer keeps in
    // m_Kind because its destructor must hand the same kind back to Context::Free.
    BufferHandle CreateBuffer(const BufferDesc& desc, MemoryKind kind);
    bool CheckFormatFeatures(const TextureDesc& desc, VkImageUsageFlags usage);

    // Members are destroyed in reverse order, so this pointer is dropped before the default
    // objects above. They hold their own ContextPtr, which keeps the VkDevice handle reachable for
    // their destructors.
    ContextPtr m_Context;

    // One submission with strong references to the resources it uses: while the entry is in
    // m_InFlight, none of them can reach its destructor, even if the application has dropped its
    // own handles.
    struct InFlight {
        uint64_t submission;
        std::vector<RefCountPtr<IResource>> references;
    };
    std::mutex m_Mutex; // guards the lists below and the pending semaphores
    std::vector<InFlight> m_InFlight;
    std::vector<UploadChunk> m_FreeChunks;
    std::vector<VkSemaphore> m_PendingWaits;
    std::vector<VkSemaphore> m_PendingSignals;
};

} // namespace rhi::vulkan

/*
 * Wraps a device in one that screens arguments before forwarding them. Many creation calls run a
 * check that receives the inner device's message callback, and a failed check yields a null handle
 * without the inner device being called. Calls with simple preconditions report through Refuse and
 * return an empty value, while calls on a null query, or to unmap a null resource, are quietly
 * dropped. Created objects come from the inner device unwrapped, so they can be passed straight
 * back to it.
 */
#include "Tovin/RHI/ValidationDevice.h"

#include "Tovin/RHI/Checks.h"

namespace rhi::validation {

namespace {

// Holds no state apart from the inner device: limits, messages and native objects are the inner
// device's own, so a caller gets the same answers with or without the wrapper.
class DeviceWrapper final : public IDevice {
public:
    explicit DeviceWrapper(IDevice* inner) : m_Inner(inner) {}

    Object getNativeObject(ObjectType type) override { return m_Inner->getNativeObject(type); }
    GraphicsAPI getGraphicsAPI() const override { return m_Inner->getGraphicsAPI(); }
    IMessageCallback* getMessageCallback() const override { return m_Inner->getMessageCallback(); }
    const DeviceLimits& getLimits() const override { return m_Inner->getLimits(); }

    TextureHandle createTexture(const TextureDesc& desc) override
    {
        return CheckTextureDesc(Callback(), desc) ? m_Inner->createTexture(desc) : nullptr;
    }
    TextureHandle createHandleForNativeTexture(ObjectType type, Object texture, const TextureDesc& desc) override
    {
        // Tested before the description, so a null native object is what gets reported when both
        // are wrong.
        if (!texture)
            return Refuse<TextureHandle>("createHandleForNativeTexture: no native texture");
        return CheckTextureDesc(Callback(), desc) ? m_Inner->createHandleForNativeTexture(type, texture, desc) : nullptr;
    }
    StagingTextureHandle createStagingTexture(const TextureDesc& desc, CpuAccessMode access) override
    {
        // Staging memory exists to be mapped, so a texture without CPU access would have no use.
        if (access == CpuAccessMode::None)
            return Refuse<StagingTextureHandle>("createStagingTexture: a staging texture needs CPU access");
        return CheckTextureDesc(Callback(), desc) ? m_Inner->createStagingTexture(desc, access) : nullptr;
    }
    void* mapStagingTexture(IStagingTexture* texture, const TextureSlice& slice, CpuAccessMode access,
                            size_t* outRowPitch) override
    {
        if (!texture)
            return Refuse<void*>("mapStagingTexture: no staging texture");
        return m_Inner->mapStagingTexture(texture, slice, access, outRowPitch);
    }
    void unmapStagingTexture(IStagingTexture* texture) override
    {
        // Null is accepted without a message, so a caller whose map was refused can still run its
        // unmap.
        if (texture)
            m_Inner->unmapStagingTexture(texture);
    }
    SamplerHandle createSampler(const SamplerDesc& desc) override { return m_Inner->createSampler(desc); }
    BufferHandle createBuffer(const BufferDesc& desc) override
    {
        return CheckBufferDesc(Callback(), desc) ? m_Inner->createBuffer(desc) : nullptr;
    }
    void* mapBuffer(IBuffer* buffer, CpuAccessMode access) override
    {
        return CheckMapBuffer(Callback(), buffer, access) ? m_Inner->mapBuffer(buffer, access) : nullptr;
    }
    void unmapBuffer(IBuffer* buffer) override
    {
        if (buffer)
            m_Inner->unmapBuffer(buffer);
    }
    ShaderHandle createShader(const ShaderDesc& desc, const void* binary, size_t binarySize) override
    {
        return m_Inner->createShader(desc, binary, binarySize);
    }
    InputLayoutHandle createInputLayout(const VertexAttributeDesc* attributes, uint32_t count, IShader* vs) override
    {
        return CheckInputLayout(Callback(), attributes, count) ? m_Inner->createInputLayout(attributes, count, vs)
                                                               : nullptr;
    }
    BindingLayoutHandle createBindingLayout(const BindingLayoutDesc& desc) override
    {
        return m_Inner->createBindingLayout(desc);
    }
    BindingSetHandle createBindingSet(const BindingSetDesc& desc, IBindingLayout* layout) override
    {
        return CheckBindingSet(Callback(), desc, layout) ? m_Inner->createBindingSet(desc, layout) : nullptr;
    }
    FramebufferHandle createFramebuffer(const FramebufferDesc& desc) override
    {
        // The check needs somewhere to put the framebuffer's info; here its verdict alone is used.
        FramebufferInfo info;
        return CheckFramebuffer(Callback(), desc, info) ? m_Inner->createFramebuffer(desc) : nullptr;
    }
    GraphicsPipelineHandle createGraphicsPipeline(const GraphicsPipelineDesc& desc, IFramebuffer* fb) override
    {
        // Just these two are demanded, so a pipeline without a pixel shader, as used for
        // depth-only passes, is let through here.
        if (!fb || !desc.VS)
            return Refuse<GraphicsPipelineHandle>("createGraphicsPipeline: a vertex shader and a framebuffer are needed");
        return m_Inner->createGraphicsPipeline(desc, fb);
    }
    ComputePipelineHandle createComputePipeline(const ComputePipelineDesc& desc) override
    {
        if (!desc.CS)
            return Refuse<ComputePipelineHandle>("createComputePipeline: no compute shader");
        return m_Inner->createComputePipeline(desc);
    }
    CommandListHandle createCommandList(const CommandListParameters& params) override
    {
        return m_Inner->createCommandList(params);
    }
    uint64_t executeCommandLists(ICommandList* const* lists, size_t count, CommandQueue queue) override
    {
        // The whole batch is looked at before anything is submitted: if the third of three lists
        // is still open, the first two do not run either, and the caller gets 0 as the submission
        // value.
        for (size_t i = 0; i < count; ++i)
            if (!lists[i] || lists[i]->isOpen())
                return Refuse<uint64_t>("executeCommandLists: a list is null or still open; nothing was submitted");
        return m_Inner->executeCommandLists(lists, count, queue);
    }
    void queueWaitForSemaphore(CommandQueue queue, Object semaphore, uint64_t value) override
    {
        m_Inner->queueWaitForSemaphore(queue, semaphore, value);
    }
    void queueSignalSemaphore(CommandQueue queue, Object semaphore, uint64_t value) override
    {
        m_Inner->queueSignalSemaphore(queue, semaphore, value);
    }
    TimerQueryHandle createTimerQuery() override { return m_Inner->createTimerQuery(); }
    // A null query reads as not ready, and the && keeps it from reaching the inner device.
    bool pollTimerQuery(ITimerQuery* query) override { return query && m_Inner->pollTimerQuery(query); }
    float getTimerQueryTime(ITimerQuery* query) override { return query ? m_Inner->getTimerQueryTime(query) : 0.f; }
    void resetTimerQuery(ITimerQuery* query) override
    {
        if (query)
            m_Inner->resetTimerQuery(query);
    }
    EventQueryHandle createEventQuery() override { return m_Inner->createEventQuery(); }
    void setEventQuery(IEventQuery* query, CommandQueue queue) override
    {
        if (query)
            m_Inner->setEventQuery(query, queue);
    }
    bool pollEventQuery(IEventQuery* query) override { return query && m_Inner->pollEventQuery(query); }
    void waitEventQuery(IEventQuery* query) override
    {
        // For null this returns at once, as there is nothing to wait for.
        if (query)
            m_Inner->waitEventQuery(query);
    }
    void resetEventQuery(IEventQuery* query) override
    {
        if (query)
            m_Inner->resetEventQuery(query);
    }
    void waitForIdle() override { m_Inner->waitForIdle(); }
    void runGarbageCollection() override { m_Inner->runGarbageCollection(); }
    void getMemoryStatistics(MemoryStatistics& out) const override { m_Inner->getMemoryStatistics(out); }

private:
    // Asked for on each call rather than stored, so a callback that changes on the inner device is
    // followed.
    IMessageCallback* Callback() const { return m_Inner->getMessageCallback(); }

    // Reports the text as an error and returns T{}: a null handle, a null pointer or 0, depending
    // on T. The text is passed as an argument to a "{}" format, so braces inside it would be
    // printed as they are.
    template <typename T>
    T Refuse(const char* text)
    {
        Report(Callback(), MessageSeverity::Error, "{}", text);
        return T{};
    }

    DeviceHandle m_Inner;
};

} // namespace

DeviceHandle CreateValidationLayer(IDevice* inner)
{
    // A null device stays null, so the caller's test for failure also works on the result.
    if (!inner)
        return nullptr;
    return MakeRef<DeviceWrapper>(inner);
}

} // namespace rhi::validation

/*
 * Stands in for a device behind the same interface, so code under test can hold the wrapper while
 * a derived class steps into single calls. Arguments and results pass through unchanged, and the
 * wrapper keeps no state besides the inner device. Created objects are the inner device's own,
 * unwrapped, so they can be handed back in later calls as they are. Calls made on those objects,
 * or by the inner device on itself, do not reach the overrides.
 */
#pragma once

#include <atomic>

#include "Tovin/RHI/Device.h"

namespace Tovin::Testing {

// A device that passes every call to an inner one; tests override the few calls they watch or fake.
class ForwardingDevice : public rhi::IDevice {
public:
    // The pointer is stored unchecked and every forwarded call goes through it, so it must not be
    // null.
    explicit ForwardingDevice(rhi::IDevice* inner) : m_Inner(inner) {}

    // Gives the inner device's native object; work done directly on that object goes past the
    // overrides.
    rhi::Object getNativeObject(rhi::ObjectType type) override { return m_Inner->getNativeObject(type); }
    rhi::GraphicsAPI getGraphicsAPI() const override { return m_Inner->getGraphicsAPI(); }
    rhi::IMessageCallback* getMessageCallback() const override { return m_Inner->getMessageCallback(); }
    const rhi::DeviceLimits& getLimits() const override { return m_Inner->getLimits(); }
    rhi::TextureHandle createTexture(const rhi::TextureDesc& desc) override { return m_Inner->createTexture(desc); }
    // A separate path from createTexture: a test that counts or fakes all textures has to override
    // both, and createStagingTexture too if staging textures matter.
    rhi::TextureHandle createHandleForNativeTexture(rhi::ObjectType type, rhi::Object texture, const rhi::TextureDesc& desc) override
    {
        return m_Inner->createHandleForNativeTexture(type, texture, desc);
    }
    rhi::StagingTextureHandle createStagingTexture(const rhi::TextureDesc& desc, rhi::CpuAccessMode access) override
    {
        return m_Inner->createStagingTexture(desc, access);
    }
    // The row pitch is written by the inner device, so an override that fakes the mapping has to
    // supply both the pointer and the pitch.
    void* mapStagingTexture(rhi::IStagingTexture* texture, const rhi::TextureSlice& slice, rhi::CpuAccessMode access,
                            size_t* outRowPitch) override
    {
        return m_Inner->mapStagingTexture(texture, slice, access, outRowPitch);
    }
    void unmapStagingTexture(rhi::IStagingTexture* texture) override { m_Inner->unmapStagingTexture(texture); }
    rhi::SamplerHandle createSampler(const rhi::SamplerDesc& desc) override { return m_Inner->createSampler(desc); }
    rhi::BufferHandle createBuffer(const rhi::BufferDesc& desc) override { return m_Inner->createBuffer(desc); }
    void* mapBuffer(rhi::IBuffer* buffer, rhi::CpuAccessMode access) override { return m_Inner->mapBuffer(buffer, access); }
    void unmapBuffer(rhi::IBuffer* buffer) override { m_Inner->unmapBuffer(buffer); }
    rhi::ShaderHandle createShader(const rhi::ShaderDesc& desc, const void* binary, size_t binarySize) override
    {
        return m_Inner->createShader(desc, binary, binarySize);
    }
    rhi::InputLayoutHandle createInputLayout(const rhi::VertexAttributeDesc* attributes, uint32_t count, rhi::IShader* vertexShader) override
    {
        return m_Inner->createInputLayout(attributes, count, vertexShader);
    }
    rhi::BindingLayoutHandle createBindingLayout(const rhi::BindingLayoutDesc& desc) override { return m_Inner->createBindingLayout(desc); }
    rhi::BindingSetHandle createBindingSet(const rhi::BindingSetDesc& desc, rhi::IBindingLayout* layout) override
    {
        return m_Inner->createBindingSet(desc, layout);
    }
    rhi::FramebufferHandle createFramebuffer(const rhi::FramebufferDesc& desc) override { return m_Inner->createFramebuffer(desc); }
    rhi::GraphicsPipelineHandle createGraphicsPipeline(const rhi::GraphicsPipelineDesc& desc, rhi::IFramebuffer* fb) override
    {
        return m_Inner->createGraphicsPipeline(desc, fb);
    }
    rhi::ComputePipelineHandle createComputePipeline(const rhi::ComputePipelineDesc& desc) override
    {
        return m_Inner->createComputePipeline(desc);
    }
    // The list returned belongs to the inner device: commands recorded on it go to it directly,
    // and this class sees only its creation and its submission.
    rhi::CommandListHandle createCommandList(const rhi::CommandListParameters& params) override { return m_Inner->createCommandList(params); }
    // The place to watch submissions. An override that holds one back must still return a value of
    // its own, as the inner device's comes only from forwarding.
    uint64_t executeCommandLists(rhi::ICommandList* const* lists, size_t count, rhi::CommandQueue queue) override
    {
        return m_Inner->executeCommandLists(lists, count, queue);
    }
    void queueWaitForSemaphore(rhi::CommandQueue queue, rhi::Object semaphore, uint64_t value) override
    {
        m_Inner->queueWaitForSemaphore(queue, semaphore, value);
    }
    void queueSignalSemaphore(rhi::CommandQueue queue, rhi::Object semaphore, uint64_t value) override
    {
        m_Inner->queueSignalSemaphore(queue, semaphore, value);
    }
    rhi::TimerQueryHandle createTimerQuery() override { return m_Inner->createTimerQuery(); }
    // Polling and reading the time are forwarded independently, so a test that fakes timings
    // should override both; otherwise the inner device still answers one of them for a query it
    // may never have run.
    bool pollTimerQuery(rhi::ITimerQuery* query) override { return m_Inner->pollTimerQuery(query); }
    float getTimerQueryTime(rhi::ITimerQuery* query) override { return m_Inner->getTimerQueryTime(query); }
    void resetTimerQuery(rhi::ITimerQuery* query) override { m_Inner->resetTimerQuery(query); }
    rhi::EventQueryHandle createEventQuery() override { return m_Inner->createEventQuery(); }
    void setEventQuery(rhi::IEventQuery* query, rhi::CommandQueue queue) override { m_Inner->setEventQuery(query, queue); }
    // Faking the poll alone leaves waitEventQuery waiting on the inner device's real query.
    bool pollEventQuery(rhi::IEventQuery* query) override { return m_Inner->pollEventQuery(query); }
    void waitEventQuery(rhi::IEventQuery* query) override { m_Inner->waitEventQuery(query); }
    void resetEventQuery(rhi::IEventQuery* query) override { m_Inner->resetEventQuery(query); }
    void waitForIdle() override { m_Inner->waitForIdle(); }
    void runGarbageCollection() override { m_Inner->runGarbageCollection(); }
    // The inner device fills the caller's structure, so an override can forward first and then
    // change single figures.
    void getMemoryStatistics(rhi::MemoryStatistics& out) const override { m_Inner->getMemoryStatistics(out); }

protected:
    // Protected so that an override can reach the real device; a call made through it skips the
    // overrides of the derived class.
    rhi::DeviceHandle m_Inner;
};

} // namespace Tovin::Testing

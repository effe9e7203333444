#include "Tovin/RHI/Null/NullDevice.h"

#include <cstring>
#include <mutex>

#include "Tovin/RHI/Null/NullCommandList.h"
#include "Tovin/RHI/Null/NullObjects.h"

namespace rhi::null {

namespace {

class Device final : public IDevice {
public:
    explicit Device(const DeviceDesc& desc) : m_Desc(desc) {}

    GraphicsAPI getGraphicsAPI() const override { return GraphicsAPI::None; }
    IMessageCallback* getMessageCallback() const override { return m_Desc.messageCallback; }
    const DeviceLimits& getLimits() const override { return m_Desc.limits; }

    TextureHandle createTexture(const TextureDesc& desc) override
    {
        if (!CheckTextureDesc(m_Desc.messageCallback, desc))
            return nullptr;
        return MakeRef<Texture>(m_Live, desc);
    }

    TextureHandle createHandleForNativeTexture(ObjectType, Object, const TextureDesc& desc) override
    {
        return createTexture(desc);
    }

    StagingTextureHandle createStagingTexture(const TextureDesc& desc, CpuAccessMode) override
    {
        if (!CheckTextureDesc(m_Desc.messageCallback, desc))
            return nullptr;
        return MakeRef<StagingTexture>(m_Live, desc);
    }

    void* mapStagingTexture(IStagingTexture* texture, const TextureSlice& slice, CpuAccessMode, size_t* outRowPitch) override
    {
        if (!texture)
            return nullptr;
        auto* staging = static_cast<StagingTexture*>(texture);
        const TextureDesc& desc = staging->m_Desc;
        if (slice.mipLevel >= desc.mipLevels || slice.arraySlice >= desc.arraySize) {
            Report(m_Desc.messageCallback, MessageSeverity::Error,
                   "mapStagingTexture: mip {} slice {} lies beyond staging texture {}", slice.mipLevel,
                   slice.arraySlice, DescribeName(desc.debugName));
            return nullptr;
        }
        const size_t rowPitch = size_t(MipExtent(desc.width, slice.mipLevel)) * GetFormatInfo(desc.format).bytesPerBlock;
        if (outRowPitch)
            *outRowPitch = rowPitch;
        return staging->m_Texels.At(desc, slice.mipLevel, slice.arraySlice).data();
    }

    void unmapStagingTexture(IStagingTexture*) override {}

    SamplerHandle createSampler(const SamplerDesc& desc) override
    {
        if (!CheckSamplerDesc(m_Desc.messageCallback, desc, m_Desc.limits))
            return nullptr;
        return MakeRef<Sampler>(m_Live, desc);
    }

    BufferHandle createBuffer(const BufferDesc& desc) override
    {
        if (!CheckBufferDesc(m_Desc.messageCallback, desc))
            return nullptr;
        return MakeRef<Buffer>(m_Live, desc);
    }

    void* mapBuffer(IBuffer* buffer, CpuAccessMode access) override
    {
        if (!CheckMapBuffer(m_Desc.messageCallback, buffer, access))
            return nullptr;
        return static_cast<Buffer*>(buffer)->m_Bytes.data();
    }

    void unmapBuffer(IBuffer*) override {}

    ShaderHandle createShader(const ShaderDesc& desc, const void* binary, size_t binarySize) override
    {
        if (!CheckShaderCode(m_Desc.messageCallback, desc, binary, binarySize))
            return nullptr;
        std::vector<uint32_t> code(binarySize / 4);
        std::memcpy(code.data(), binary, binarySize);
        return MakeRef<Shader>(m_Live, desc, std::move(code));
    }

    InputLayoutHandle createInputLayout(const VertexAttributeDesc* attributes, uint32_t count, IShader*) override
    {
        if (!CheckInputLayout(m_Desc.messageCallback, attributes, count))
            return nullptr;
        return MakeRef<InputLayout>(m_Live, std::vector<VertexAttributeDesc>(attributes, attributes + count));
    }

    BindingLayoutHandle createBindingLayout(const BindingLayoutDesc& desc) override
    {
        if (!CheckBindingLayout(m_Desc.messageCallback, desc, m_Desc.limits))
            return nullptr;
        return MakeRef<BindingLayout>(m_Live, desc);
    }

    BindingSetHandle createBindingSet(const BindingSetDesc& desc, IBindingLayout* layout) override
    {
        if (!CheckBindingSet(m_Desc.messageCallback, desc, layout))
            return nullptr;
        return MakeRef<BindingSet>(m_Live, desc, layout);
    }

    FramebufferHandle createFramebuffer(const FramebufferDesc& desc) override
    {
        FramebufferInfo info;
        if (!CheckFramebuffer(m_Desc.messageCallback, desc, info))
            return nullptr;
        return MakeRef<Framebuffer>(m_Live, desc, info);
    }

    GraphicsPipelineHandle createGraphicsPipeline(const GraphicsPipelineDesc& desc, IFramebuffer* fb) override
    {
        if (!fb || !desc.VS) {
            Report(m_Desc.messageCallback, MessageSeverity::Error,
                   "createGraphicsPipeline: a vertex shader and a framebuffer are needed");
            return nullptr;
        }
        if (!CheckPipelineLayouts(m_Desc.messageCallback, "createGraphicsPipeline", desc.bindingLayouts, m_Desc.limits))
            return nullptr;
        return MakeRef<GraphicsPipeline>(m_Live, desc, fb->getFramebufferInfo());
    }

    ComputePipelineHandle createComputePipeline(const ComputePipelineDesc& desc) override
    {
        if (!desc.CS) {
            Report(m_Desc.messageCallback, MessageSeverity::Error, "createComputePipeline: no compute shader");
            return nullptr;
        }
        if (!CheckPipelineLayouts(m_Desc.messageCallback, "createComputePipeline", desc.bindingLayouts, m_Desc.limits))
            return nullptr;
        return MakeRef<ComputePipeline>(m_Live, desc);
    }

    CommandListHandle createCommandList(const CommandListParameters& params) override
    {
        return MakeRef<CommandList>(this, params, m_Desc.limits);
    }

    uint64_t executeCommandLists(ICommandList* const* lists, size_t count, CommandQueue) override
    {
        for (size_t i = 0; i < count; ++i) {
            if (!lists[i] || lists[i]->isOpen()) {
                Report(m_Desc.messageCallback, MessageSeverity::Error,
                       "executeCommandLists: list {} of {} is {}; nothing was submitted", i, count,
                       lists[i] ? "still open" : "null");
                return 0;
            }
        }
        std::lock_guard lock(m_Mutex);
        // The calls move; their storage stays with the list, which records into it again next time.
        for (size_t i = 0; i < count; ++i) {
            Trace& calls = static_cast<CommandList*>(lists[i])->RecordedCalls();
            m_Trace.insert(m_Trace.end(), std::make_move_iterator(calls.begin()), std::make_move_iterator(calls.end()));
            calls.clear();
        }
        return ++m_Submissions;
    }

    void queueWaitForSemaphore(CommandQueue, Object, uint64_t) override {}
    void queueSignalSemaphore(CommandQueue, Object, uint64_t) override {}

    TimerQueryHandle createTimerQuery() override { return MakeRef<TimerQuery>(m_Live); }
    bool pollTimerQuery(ITimerQuery*) override { return true; }
    float getTimerQueryTime(ITimerQuery*) override { return 0.f; }
    void resetTimerQuery(ITimerQuery*) override {}

    EventQueryHandle createEventQuery() override { return MakeRef<EventQuery>(m_Live); }
    void setEventQuery(IEventQuery*, CommandQueue) override {}
    bool pollEventQuery(IEventQuery*) override { return true; }
    void waitEventQuery(IEventQuery*) override {}
    void resetEventQuery(IEventQuery*) override {}

    void waitForIdle() override {}
    void runGarbageCollection() override {}
    void getMemoryStatistics(MemoryStatistics& out) const override { out = {}; }

    Trace takeTrace() override
    {
        std::lock_guard lock(m_Mutex);
        return std::move(m_Trace);
    }

    uint64_t liveObjectCount() const override { return m_Live->load(); }

private:
    DeviceDesc m_Desc;
    LiveCount m_Live = std::make_shared<std::atomic<uint64_t>>(0);
    std::mutex m_Mutex;
    Trace m_Trace;
    uint64_t m_Submissions = 0;
};

} // namespace

DeviceHandle CreateDevice(const DeviceDesc& desc)
{
    return MakeRef<Device>(desc);
}

} // namespace rhi::null

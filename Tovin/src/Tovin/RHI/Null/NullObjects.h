#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "Tovin/RHI/Device.h"

namespace rhi::null {

// The number of live objects of one device; shared, since objects may outlive their device.
using LiveCount = std::shared_ptr<std::atomic<uint64_t>>;

class LiveCounter {
public:
    explicit LiveCounter(const LiveCount& counter) : m_Counter(counter) { m_Counter->fetch_add(1); }
    ~LiveCounter() { m_Counter->fetch_sub(1); }
    LiveCounter(const LiveCounter&) = delete;
    LiveCounter& operator=(const LiveCounter&) = delete;

private:
    LiveCount m_Counter;
};

// Host bytes of every (mip, slice), tightly packed; index = slice * mips + mip.
struct TexelStore {
    std::vector<std::vector<uint8_t>> subresources;

    void Allocate(const TextureDesc& desc);
    std::vector<uint8_t>& At(const TextureDesc& desc, uint32_t mip, uint32_t slice)
    {
        return subresources[size_t(slice) * desc.mipLevels + mip];
    }
};

class Texture final : public ITexture {
public:
    Texture(const LiveCount& live, const TextureDesc& desc) : m_Live(live), m_Desc(desc) { m_Texels.Allocate(desc); }
    const TextureDesc& getDesc() const override { return m_Desc; }

    LiveCounter m_Live;
    TextureDesc m_Desc;
    TexelStore m_Texels;
};

class StagingTexture final : public IStagingTexture {
public:
    StagingTexture(const LiveCount& live, const TextureDesc& desc) : m_Live(live), m_Desc(desc) { m_Texels.Allocate(desc); }
    const TextureDesc& getDesc() const override { return m_Desc; }

    LiveCounter m_Live;
    TextureDesc m_Desc;
    TexelStore m_Texels;
};

class Buffer final : public IBuffer {
public:
    Buffer(const LiveCount& live, const BufferDesc& desc) : m_Live(live), m_Desc(desc), m_Bytes(desc.byteSize) {}
    const BufferDesc& getDesc() const override { return m_Desc; }

    LiveCounter m_Live;
    BufferDesc m_Desc;
    std::vector<uint8_t> m_Bytes;
};

// An object that only keeps its description (and the references the description names).
template <typename Interface, typename Desc>
class DescObject final : public Interface {
public:
    DescObject(const LiveCount& live, const Desc& desc) : m_Live(live), m_Desc(desc) {}
    const Desc& getDesc() const override { return m_Desc; }

    LiveCounter m_Live;
    Desc m_Desc;
};

using Sampler = DescObject<ISampler, SamplerDesc>;
using BindingLayout = DescObject<IBindingLayout, BindingLayoutDesc>;
using ComputePipeline = DescObject<IComputePipeline, ComputePipelineDesc>;

class Shader final : public IShader {
public:
    Shader(const LiveCount& live, const ShaderDesc& desc, std::vector<uint32_t> code)
        : m_Live(live), m_Desc(desc), m_Code(std::move(code)) {}
    const ShaderDesc& getDesc() const override { return m_Desc; }
    const std::vector<uint32_t>& getBytecode() const override { return m_Code; }

    LiveCounter m_Live;
    ShaderDesc m_Desc;
    std::vector<uint32_t> m_Code;
};

class InputLayout final : public IInputLayout {
public:
    InputLayout(const LiveCount& live, std::vector<VertexAttributeDesc> attributes)
        : m_Live(live), m_Attributes(std::move(attributes)) {}
    const std::vector<VertexAttributeDesc>& getAttributes() const override { return m_Attributes; }

    LiveCounter m_Live;
    std::vector<VertexAttributeDesc> m_Attributes;
};

class BindingSet final : public IBindingSet {
public:
    BindingSet(const LiveCount& live, const BindingSetDesc& desc, IBindingLayout* layout);
    const BindingSetDesc& getDesc() const override { return m_Desc; }
    IBindingLayout* getLayout() const override { return m_Layout; }

    LiveCounter m_Live;
    BindingSetDesc m_Desc;
    BindingLayoutHandle m_Layout;
    std::vector<RefCountPtr<IResource>> m_References;
};

class Framebuffer final : public IFramebuffer {
public:
    Framebuffer(const LiveCount& live, const FramebufferDesc& desc, const FramebufferInfo& info);
    const FramebufferDesc& getDesc() const override { return m_Desc; }
    const FramebufferInfo& getFramebufferInfo() const override { return m_Info; }

    LiveCounter m_Live;
    FramebufferDesc m_Desc;
    FramebufferInfo m_Info;
    std::vector<TextureHandle> m_References;
};

class GraphicsPipeline final : public IGraphicsPipeline {
public:
    GraphicsPipeline(const LiveCount& live, const GraphicsPipelineDesc& desc, const FramebufferInfo& info)
        : m_Live(live), m_Desc(desc), m_Info(info) {}
    const GraphicsPipelineDesc& getDesc() const override { return m_Desc; }
    const FramebufferInfo& getFramebufferInfo() const override { return m_Info; }

    LiveCounter m_Live;
    GraphicsPipelineDesc m_Desc;
    FramebufferInfo m_Info;
};

class TimerQuery final : public ITimerQuery {
public:
    explicit TimerQuery(const LiveCount& live) : m_Live(live) {}
    LiveCounter m_Live;
};

class EventQuery final : public IEventQuery {
public:
    explicit EventQuery(const LiveCount& live) : m_Live(live) {}
    LiveCounter m_Live;
};

} // namespace rhi::null

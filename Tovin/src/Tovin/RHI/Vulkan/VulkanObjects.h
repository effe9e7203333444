/*
 * Defines the objects behind the RHI handles: each pairs the description it was made from with its
 * native handles or data, in public members that the rest of the backend fills in and reads. Types
 * that own Vulkan handles hold a ContextPtr, which keeps the Context alive until their destructor
 * has used it. Handles start out null, and a constructor makes no Vulkan call, so creation is a
 * later step that may fail and leave an object to be destroyed half filled. Textures and buffers
 * also carry a tracked state and a mutex.
 */
#pragma once

#include <map>
#include <memory>
#include <tuple>

#include "Tovin/RHI/Vulkan/VulkanContext.h"

namespace rhi::vulkan {

using ContextPtr = std::shared_ptr<Context>;

// Owns the image views made for it. A view returned by GetView lives as long as the texture and
// must not be destroyed by the caller.
class Texture final : public ITexture {
public:
    Texture(ContextPtr context, const TextureDesc& desc) : m_Context(std::move(context)), m_Desc(desc) {}
    ~Texture() override;
    const TextureDesc& getDesc() const override { return m_Desc; }
    Object getNativeObject(ObjectType type) override
    {
        // The handle leaves as a 64-bit integer; a request for another object type gets an empty
        // Object.
        return type == ObjectTypes::VK_Image ? Object(uint64_t(reinterpret_cast<uintptr_t>(m_Image))) : Object();
    }

    // The use is part of the cache key and shapes the view: it decides the mip count, whether
    // stencil is included and whether the view is forced to 2D.
    enum class ViewUse : uint8_t { Sampled, Storage, Attachment };
    // A view made on first use and cached; the range is clamped to the texture.
    VkImageView GetView(TextureSubresourceSet subresources, Format format, TextureDimension dimension, ViewUse use);

    // Mips of one slice are adjacent, as in StagingTexture::Offset: with 3 mips, mip 1 of slice 2
    // is 2 * 3 + 1 = 7.
    uint32_t SubresourceIndex(uint32_t mip, uint32_t slice) const { return slice * m_Desc.mipLevels + mip; }

    ContextPtr m_Context;
    TextureDesc m_Desc;
    VkImage m_Image = VK_NULL_HANDLE;
    VkDeviceMemory m_Memory = VK_NULL_HANDLE;
    VkDeviceSize m_MemorySize = 0;
    // False for an image that belongs to someone else: the destructor then leaves image and memory
    // alone.
    bool m_Owned = true;

    // The state each (mip, slice) is left in by the last closed list; Unknown = never used.
    std::mutex m_Mutex;
    std::vector<ResourceStates> m_States;
    // Keyed by base mip, mip count, base slice, slice count, format, dimension and use, in that
    // order. Guarded by m_Mutex.
    std::map<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint8_t, uint8_t, uint8_t>, VkImageView> m_Views;
};

// A linear buffer rather than an image, so Offset has to compute where each mip of each slice
// lies.
class StagingTexture final : public IStagingTexture {
public:
    StagingTexture(ContextPtr context, const TextureDesc& desc) : m_Context(std::move(context)), m_Desc(desc) {}
    ~StagingTexture() override;
    const TextureDesc& getDesc() const override { return m_Desc; }

    // Tight rows; slice-major, then mips.
    uint64_t Offset(uint32_t mip, uint32_t slice) const;

    ContextPtr m_Context;
    TextureDesc m_Desc;
    VkBuffer m_Buffer = VK_NULL_HANDLE;
    VkDeviceMemory m_Memory = VK_NULL_HANDLE;
    VkDeviceSize m_MemorySize = 0;
    void* m_Mapped = nullptr;
};

class Buffer final : public IBuffer {
public:
    Buffer(ContextPtr context, const BufferDesc& desc) : m_Context(std::move(context)), m_Desc(desc) {}
    ~Buffer() override;
    const BufferDesc& getDesc() const override { return m_Desc; }
    Object getNativeObject(ObjectType type) override
    {
        return type == ObjectTypes::VK_Buffer ? Object(uint64_t(reinterpret_cast<uintptr_t>(m_Buffer))) : Object();
    }

    ContextPtr m_Context;
    BufferDesc m_Desc;
    VkBuffer m_Buffer = VK_NULL_HANDLE;
    VkDeviceMemory m_Memory = VK_NULL_HANDLE;
    VkDeviceSize m_MemorySize = 0;
    void* m_Mapped = nullptr;
    // Must be the kind the memory was allocated with, since the destructor passes it to
    // Context::Free.
    MemoryKind m_Kind = MemoryKind::Buffer;
    std::mutex m_Mutex;
    // One state stands for the whole buffer, where a texture keeps one per subresource.
    ResourceStates m_State = ResourceStates::Unknown;
};

class Sampler final : public ISampler {
public:
    Sampler(ContextPtr context, const SamplerDesc& desc) : m_Context(std::move(context)), m_Desc(desc) {}
    ~Sampler() override;
    const SamplerDesc& getDesc() const override { return m_Desc; }

    ContextPtr m_Context;
    SamplerDesc m_Desc;
    VkSampler m_Sampler = VK_NULL_HANDLE;
};

class Shader final : public IShader {
public:
    Shader(ContextPtr context, const ShaderDesc& desc) : m_Context(std::move(context)), m_Desc(desc) {}
    ~Shader() override;
    const ShaderDesc& getDesc() const override { return m_Desc; }
    const std::vector<uint32_t>& getBytecode() const override { return m_Code; }

    ContextPtr m_Context;
    ShaderDesc m_Desc;
    std::vector<uint32_t> m_Code;
    VkShaderModule m_Module = VK_NULL_HANDLE;
};

// Plain data without a Vulkan object, hence no context and no destructor.
class InputLayout final : public IInputLayout {
public:
    explicit InputLayout(std::vector<VertexAttributeDesc> attributes) : m_Attributes(std::move(attributes)) {}
    const std::vector<VertexAttributeDesc>& getAttributes() const override { return m_Attributes; }

    std::vector<VertexAttributeDesc> m_Attributes;
};

class BindingLayout final : public IBindingLayout {
public:
    BindingLayout(ContextPtr context, const BindingLayoutDesc& desc) : m_Context(std::move(context)), m_Desc(desc) {}
    ~BindingLayout() override;
    const BindingLayoutDesc& getDesc() const override { return m_Desc; }

    // The descriptor binding number of an item (slot plus the offset of its kind).
    uint32_t BindingOf(const BindingLayoutItem& item) const;

    ContextPtr m_Context;
    BindingLayoutDesc m_Desc;
    VkDescriptorSetLayout m_Layout = VK_NULL_HANDLE;
    std::vector<VkDescriptorPoolSize> m_PoolSizes;
};

// Has a descriptor pool of its own, so releasing a set touches no other set's descriptors.
class BindingSet final : public IBindingSet {
public:
    BindingSet(ContextPtr context, const BindingSetDesc& desc, IBindingLayout* layout)
        : m_Context(std::move(context)), m_Desc(desc), m_Layout(layout) {}
    ~BindingSet() override;
    const BindingSetDesc& getDesc() const override { return m_Desc; }
    IBindingLayout* getLayout() const override { return m_Layout; }

    ContextPtr m_Context;
    BindingSetDesc m_Desc;
    // A strong reference: the layout lives at least as long as the sets made from it.
    BindingLayoutHandle m_Layout;
    // Keeps the listed resources alive with the set, since descriptors themselves hold no
    // reference.
    std::vector<RefCountPtr<IResource>> m_References;
    VkDescriptorPool m_Pool = VK_NULL_HANDLE;
    VkDescriptorSet m_Set = VK_NULL_HANDLE;
};

// Holds no native framebuffer: with dynamic rendering, attachments are named when rendering
// begins, so the description, the derived info and texture references are enough.
class Framebuffer final : public IFramebuffer {
public:
    Framebuffer(const FramebufferDesc& desc, const FramebufferInfo& info) : m_Desc(desc), m_Info(info) {}
    const FramebufferDesc& getDesc() const override { return m_Desc; }
    const FramebufferInfo& getFramebufferInfo() const override { return m_Info; }

    FramebufferDesc m_Desc;
    FramebufferInfo m_Info;
    std::vector<TextureHandle> m_References;
};

// Pipeline layout of a set of binding layouts (set number = index), with the push range they declare.
struct PipelineLayout {
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkShaderStageFlags pushStages = 0;
    // In bytes; 0 means that the layout has no push range.
    uint32_t pushSize = 0;
};

class GraphicsPipeline final : public IGraphicsPipeline {
public:
    GraphicsPipeline(ContextPtr context, const GraphicsPipelineDesc& desc, const FramebufferInfo& info)
        : m_Context(std::move(context)), m_Desc(desc), m_Info(info) {}
    ~GraphicsPipeline() override;
    const GraphicsPipelineDesc& getDesc() const override { return m_Desc; }
    const FramebufferInfo& getFramebufferInfo() const override { return m_Info; }

    ContextPtr m_Context;
    GraphicsPipelineDesc m_Desc;
    // A copy, so the pipeline does not depend on the framebuffer it was created against.
    FramebufferInfo m_Info;
    PipelineLayout m_Layout;
    VkPipeline m_Pipeline = VK_NULL_HANDLE;
};

class ComputePipeline final : public IComputePipeline {
public:
    ComputePipeline(ContextPtr context, const ComputePipelineDesc& desc) : m_Context(std::move(context)), m_Desc(desc) {}
    ~ComputePipeline() override;
    const ComputePipelineDesc& getDesc() const override { return m_Desc; }

    ContextPtr m_Context;
    ComputePipelineDesc m_Desc;
    PipelineLayout m_Layout;
    VkPipeline m_Pipeline = VK_NULL_HANDLE;
};

// A query recorded into a list that was not submitted yet.
constexpr uint64_t kNotSubmitted = ~0ull;

class TimerQuery final : public ITimerQuery {
public:
    // Takes over the pool, which the destructor destroys.
    TimerQuery(ContextPtr context, VkQueryPool pool) : m_Context(std::move(context)), m_Pool(pool) {}
    ~TimerQuery() override;

    ContextPtr m_Context;
    VkQueryPool m_Pool; // two timestamps: begin and end
    // Atomic, so one thread can poll while another stores the number. It starts at 0, which is
    // distinct from kNotSubmitted.
    std::atomic<uint64_t> m_Submission{0};
};

// Needs no Vulkan object: the number of a submission is enough to tell later whether that work is
// done.
class EventQuery final : public IEventQuery {
public:
    std::atomic<uint64_t> m_Submission{0};
};

// Returns false if Vulkan refuses the layout; pushStages and pushSize are filled in even then.
bool CreatePipelineLayout(Context& context, const BindingLayoutVector& layouts, PipelineLayout& out);
void DestroyPipelineLayout(Context& context, PipelineLayout& layout);

} // namespace rhi::vulkan

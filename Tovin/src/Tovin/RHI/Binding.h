#pragma once

#include <vector>

#include "Tovin/RHI/Buffer.h"
#include "Tovin/RHI/Sampler.h"
#include "Tovin/RHI/Shader.h"
#include "Tovin/RHI/Texture.h"

namespace rhi {

// Stored codes (the shader pack's reflection data keeps them).
enum class ResourceType : uint8_t {
    None = 0,
    Texture_SRV = 1,
    Texture_UAV = 2,
    TypedBuffer_SRV = 3,
    TypedBuffer_UAV = 4,
    StructuredBuffer_SRV = 5,
    StructuredBuffer_UAV = 6,
    RawBuffer_SRV = 7,
    RawBuffer_UAV = 8,
    ConstantBuffer = 9,
    VolatileConstantBuffer = 10,
    Sampler = 11,
    PushConstants = 13,
};

const char* ToString(ResourceType type);

// {slot, type, size}: size > 1 is an array; for PushConstants, size is the byte size of the range.
struct BindingLayoutItem {
    uint32_t slot = 0;
    ResourceType type = ResourceType::None;
    uint32_t size = 1;
};

struct VulkanBindingOffsets {
    uint32_t shaderResource = 0;
    uint32_t sampler = 0;
    uint32_t constantBuffer = 0;
    uint32_t unorderedAccess = 0;
};

// One layout is one descriptor set; the set number is the layout's index in the pipeline.
struct BindingLayoutDesc {
    ShaderType visibility = ShaderType::None;
    uint32_t registerSpace = 0;
    VulkanBindingOffsets bindingOffsets;
    std::vector<BindingLayoutItem> bindings;
};

class IBindingLayout : public IResource {
public:
    virtual const BindingLayoutDesc& getDesc() const = 0;
};
using BindingLayoutHandle = RefCountPtr<IBindingLayout>;

struct BufferRange {
    uint64_t byteOffset = 0;
    uint64_t byteSize = ~0ull;
    bool operator==(const BufferRange&) const = default;
};

struct BindingSetItem {
    IResource* resourceHandle = nullptr;
    uint32_t slot = 0;
    uint32_t arrayElement = 0;
    ResourceType type = ResourceType::None;
    TextureDimension dimension = TextureDimension::Unknown;
    Format format = Format::UNKNOWN;
    TextureSubresourceSet subresources = AllSubresourceSet;
    BufferRange range;

    static BindingSetItem Texture_SRV(uint32_t slot, ITexture* texture, Format format = Format::UNKNOWN,
                                      TextureSubresourceSet subresources = AllSubresourceSet,
                                      TextureDimension dimension = TextureDimension::Unknown);
    static BindingSetItem Texture_UAV(uint32_t slot, ITexture* texture, Format format = Format::UNKNOWN,
                                      TextureSubresourceSet subresources = {0, 1, 0, AllSubresources},
                                      TextureDimension dimension = TextureDimension::Unknown);
    static BindingSetItem RawBuffer_SRV(uint32_t slot, IBuffer* buffer, BufferRange range = {});
    static BindingSetItem RawBuffer_UAV(uint32_t slot, IBuffer* buffer, BufferRange range = {});
    static BindingSetItem ConstantBuffer(uint32_t slot, IBuffer* buffer, BufferRange range = {});
    static BindingSetItem VolatileConstantBuffer(uint32_t slot, IBuffer* buffer);
    static BindingSetItem Sampler(uint32_t slot, ISampler* sampler);
    static BindingSetItem PushConstants(uint32_t slot, uint32_t byteSize);
};

struct BindingSetDesc {
    std::vector<BindingSetItem> bindings;

    BindingSetDesc& addItem(const BindingSetItem& item)
    {
        bindings.push_back(item);
        return *this;
    }
    // True when a Texture_UAV item of the set binds a subresource that the Texture_SRV item `sampled` binds too.
    // Such a sampled view is read in the storage layout as a whole while the set is bound: one descriptor names one
    // layout for every subresource of its view.
    bool storesThrough(const BindingSetItem& sampled) const;
};

// Holds references to every resource it names for as long as it lives.
class IBindingSet : public IResource {
public:
    virtual const BindingSetDesc& getDesc() const = 0;
    virtual IBindingLayout* getLayout() const = 0;
};
using BindingSetHandle = RefCountPtr<IBindingSet>;

} // namespace rhi

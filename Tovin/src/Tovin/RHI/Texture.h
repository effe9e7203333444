#pragma once

#include <string>

#include "Tovin/RHI/Format.h"
#include "Tovin/RHI/Resource.h"
#include "Tovin/RHI/States.h"

namespace rhi {

// Stored codes: the renderer keeps 0, 3, 4 and 5 in its image records.
enum class TextureDimension : uint8_t {
    Unknown = 0,
    Texture1D = 1,
    Texture1DArray = 2,
    Texture2D = 3,
    Texture2DArray = 4,
    TextureCube = 5,
    TextureCubeArray = 6,
    Texture3D = 9,
};

struct TextureDesc {
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t arraySize = 1;
    uint32_t mipLevels = 1;
    uint32_t sampleCount = 1;
    uint32_t sampleQuality = 0;
    Format format = Format::UNKNOWN;
    TextureDimension dimension = TextureDimension::Texture2D;
    std::string debugName;

    bool isShaderResource = true;
    bool isRenderTarget = false;
    bool isUAV = false;
    bool isTypeless = false;

    bool useClearValue = false;
    Color clearValue;

    // The state the texture is in before any list uses it; with keepInitialState every list
    // starts from it and returns the texture to it at close.
    ResourceStates initialState = ResourceStates::Unknown;
    bool keepInitialState = false;
};

constexpr uint32_t AllSubresources = ~0u;

struct TextureSubresourceSet {
    uint32_t baseMipLevel = 0;
    uint32_t numMipLevels = 1;
    uint32_t baseArraySlice = 0;
    uint32_t numArraySlices = 1;

    // The set with AllSubresources counts replaced by what the texture has, clamped to it.
    TextureSubresourceSet resolve(const TextureDesc& desc) const;
    bool operator==(const TextureSubresourceSet&) const = default;
};

constexpr TextureSubresourceSet AllSubresourceSet{0, AllSubresources, 0, AllSubresources};

// A region of one mip of one slice; width, height and depth ~0u mean "to the end of the mip".
struct TextureSlice {
    uint32_t x = 0, y = 0, z = 0;
    uint32_t width = ~0u, height = ~0u, depth = ~0u;
    uint32_t mipLevel = 0;
    uint32_t arraySlice = 0;

    TextureSlice resolve(const TextureDesc& desc) const;
};

class ITexture : public IResource {
public:
    virtual const TextureDesc& getDesc() const = 0;
};
using TextureHandle = RefCountPtr<ITexture>;

// Host memory laid out as a texture (tight rows), for read-back through copyTexture.
class IStagingTexture : public IResource {
public:
    virtual const TextureDesc& getDesc() const = 0;
};
using StagingTextureHandle = RefCountPtr<IStagingTexture>;

} // namespace rhi

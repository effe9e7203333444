/*
 * Turns open-ended texture ranges into concrete ones by measuring a copy of them against a
 * texture's description.
 */
#include "Tovin/RHI/Texture.h"

#include <algorithm>

namespace rhi {

TextureSubresourceSet TextureSubresourceSet::resolve(const TextureDesc& desc) const
{
    TextureSubresourceSet result = *this;
    // With 5 mips, base 2 and AllSubresources, 3 mips remain and the count becomes 3; a base of 9
    // is pulled back to 4.
    result.baseMipLevel = std::min(baseMipLevel, desc.mipLevels - 1);
    const uint32_t mips = desc.mipLevels - result.baseMipLevel;
    result.numMipLevels = std::min(numMipLevels, mips);
    const uint32_t slices = desc.dimension == TextureDimension::Texture3D ? 1 : desc.arraySize;
    result.baseArraySlice = std::min(baseArraySlice, slices - 1);
    result.numArraySlices = std::min(numArraySlices, slices - result.baseArraySlice);
    return result;
}

TextureSlice TextureSlice::resolve(const TextureDesc& desc) const
{
    TextureSlice result = *this;
    const uint32_t mipWidth = std::max(desc.width >> mipLevel, 1u);
    const uint32_t mipHeight = std::max(desc.height >> mipLevel, 1u);
    const uint32_t mipDepth = desc.dimension == TextureDimension::Texture3D ? std::max(desc.depth >> mipLevel, 1u) : 1u;
    // Just the ~0u extents are replaced; an explicit one passes as it is. A 256-wide texture is 64
    // wide at mip 2, so x = 16 gives 48.
    if (width == ~0u)
        result.width = mipWidth > x ? mipWidth - x : 0;
    if (height == ~0u)
        result.height = mipHeight > y ? mipHeight - y : 0;
    if (depth == ~0u)
        result.depth = mipDepth > z ? mipDepth - z : 0;
    return result;
}

} // namespace rhi

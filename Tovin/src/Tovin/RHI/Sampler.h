/*
 * Describes how a texture is sampled and declares the sampler object a device hands out for that
 * description. The defaults give trilinear filtering clamped at the edges, and the two setters
 * return the description itself, so calls can be chained while it is being filled in.
 */
#pragma once

#include "Tovin/RHI/Resource.h"
#include "Tovin/RHI/States.h"

namespace rhi {

// Stored codes 0-4 (sampler specifications).
enum class SamplerAddressMode : uint8_t { Clamp = 0, Wrap = 1, Border = 2, Mirror = 3, MirrorOnce = 4 };

// Stored codes 0-3. Comparison compares GreaterOrEqual (the renderer's depth is reversed);
// Minimum and Maximum need the device's min/max filtering.
enum class SamplerReductionType : uint8_t { Standard = 0, Comparison = 1, Minimum = 2, Maximum = 3 };

struct SamplerDesc {
    Color borderColor{1.f, 1.f, 1.f, 1.f};
    float maxAnisotropy = 1.f;
    float mipBias = 0.f;
    bool minFilter = true;
    bool magFilter = true;
    bool mipFilter = true;
    SamplerAddressMode addressU = SamplerAddressMode::Clamp;
    SamplerAddressMode addressV = SamplerAddressMode::Clamp;
    SamplerAddressMode addressW = SamplerAddressMode::Clamp;
    SamplerReductionType reductionType = SamplerReductionType::Standard;

    // One flag drives the three filters: false gives point sampling, also between mips.
    // maxAnisotropy is left as it was.
    SamplerDesc& setAllFilters(bool linear)
    {
        minFilter = magFilter = mipFilter = linear;
        return *this;
    }
    SamplerDesc& setAllAddressModes(SamplerAddressMode mode)
    {
        addressU = addressV = addressW = mode;
        return *this;
    }
};

class ISampler : public IResource {
public:
    virtual const SamplerDesc& getDesc() const = 0;
};
using SamplerHandle = RefCountPtr<ISampler>;

} // namespace rhi

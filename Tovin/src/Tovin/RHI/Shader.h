/*
 * Describes shader stages, shader modules and vertex input, and declares the interfaces through
 * which they are read back. Stage values are bits, so one mask can name several stages.
 */
#pragma once

#include <string>
#include <vector>

#include "Tovin/RHI/Format.h"
#include "Tovin/RHI/Resource.h"

namespace rhi {

// The Vulkan shader-stage bits.
enum class ShaderType : uint32_t {
    None = 0,
    Vertex = 0x0001,
    Hull = 0x0002,
    Domain = 0x0004,
    Geometry = 0x0008,
    Pixel = 0x0010,
    Compute = 0x0020,
    Amplification = 0x0040,
    Mesh = 0x0080,
    // 0x001F is the sum of the five bits from Vertex to Pixel (1 + 2 + 4 + 8 + 16), so
    // Amplification and Mesh are not in it.
    AllGraphics = 0x001F,
    All = 0x3FFF,
};

constexpr ShaderType operator|(ShaderType a, ShaderType b) { return ShaderType(uint32_t(a) | uint32_t(b)); }

struct ShaderDesc {
    ShaderType shaderType = ShaderType::None;
    std::string debugName;
    std::string entryName = "main";
};

// A SPIR-V module for one stage; keeps its bytes.
class IShader : public IResource {
public:
    virtual const ShaderDesc& getDesc() const = 0;
    // The module as 32-bit words, so its size in bytes is four times size().
    virtual const std::vector<uint32_t>& getBytecode() const = 0;
};
using ShaderHandle = RefCountPtr<IShader>;

struct VertexAttributeDesc {
    std::string name;
    Format format = Format::UNKNOWN;
    uint32_t arraySize = 1;
    uint32_t bufferIndex = 0;
    uint32_t offset = 0;
    uint32_t elementStride = 0;
    bool isInstanced = false;
};

constexpr uint32_t MaxVertexAttributes = 16;

class IInputLayout : public IResource {
public:
    virtual const std::vector<VertexAttributeDesc>& getAttributes() const = 0;
};
using InputLayoutHandle = RefCountPtr<IInputLayout>;

} // namespace rhi

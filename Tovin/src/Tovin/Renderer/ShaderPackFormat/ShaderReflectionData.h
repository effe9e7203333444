#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tovin {

// What kind of resource a named shader input is; set when a shader builds its binding layouts.
enum class ShaderInputType : uint16_t {
    None = 0,
    UniformBuffer = 1,
    StorageBuffer = 2,
    Sampler = 3,
    TextureDim1 = 4,
    TextureDim2 = 5,
    TextureDim3 = 6,
    StorageImageDim1 = 7,
    StorageImageDim2 = 8,
    StorageImageDim3 = 9,
};

// Stage bits everywhere below are the Vulkan shader-stage bits (vertex 0x1, fragment 0x10, compute 0x20).
struct ShaderUniformBufferInfo {
    std::array<uint8_t, 24> Opaque {};
    uint32_t Value0 = 0;
    uint32_t Value1 = 0;
    std::string Name;
    uint16_t ShaderStage = 0;
};

struct ShaderStorageBufferInfo {
    std::array<uint8_t, 24> Opaque {};
    uint32_t Value0 = 0;
    uint32_t Value1 = 0;
    std::string Name;
    uint16_t ShaderStage = 0;
    // Nonzero binds the buffer read-only.
    uint8_t ReadOnly = 0;
};

struct ShaderImageInfo {
    uint32_t Value0 = 0;
    uint32_t Value1 = 0;
    // 1, 2 or 3 for an image; 0 for a plain sampler.
    uint32_t Dimension = 0;
    uint32_t ArraySize = 0;
    std::string Name;
    uint16_t ShaderStage = 0;
};

struct ShaderInputDeclaration {
    ShaderInputType Type = ShaderInputType::None;
    uint32_t Set = 0;
    uint32_t Binding = 0;
    uint32_t Count = 0;
    std::string Name;
};

// In its set, the sampler at SamplerBinding belongs to the texture at TextureBinding.
struct TextureSamplerPair {
    uint32_t TextureBinding = 0;
    uint32_t SamplerBinding = 0;
    std::string Name;
};

// One descriptor set; the maps are keyed by binding number, the input declarations by resource name.
struct ShaderDescriptorSet {
    std::unordered_map<uint32_t, ShaderUniformBufferInfo> UniformBuffers;
    std::unordered_map<uint32_t, ShaderStorageBufferInfo> StorageBuffers;
    std::unordered_map<uint32_t, ShaderImageInfo> ImageSamplers;
    std::unordered_map<uint32_t, ShaderImageInfo> StorageImages;
    std::unordered_map<uint32_t, ShaderImageInfo> SeparateTextures;
    std::unordered_map<uint32_t, ShaderImageInfo> SeparateSamplers;
    std::unordered_map<std::string, ShaderInputDeclaration> InputDeclarations;
    std::vector<TextureSamplerPair> TextureSamplerPairs;
};

// The types of vertex attributes and shader-buffer members; a ShaderUniform's Type is one of them.
enum class ShaderDataType : uint32_t { None = 0, Float = 1, Float2 = 2, Float3 = 3, Float4 = 4, Mat3 = 5, Mat4 = 6,
                                       Int = 7, Int2 = 8, Int3 = 9, Int4 = 10, Bool = 11, Byte4Snorm = 12,
                                       Short4Snorm = 13 };

// One member of a shader buffer: "<block>.<member>", a type code, its size and offset in the block.
struct ShaderUniform {
    std::string Name;
    uint32_t Type = 0;
    uint32_t Size = 0;
    uint32_t Offset = 0;
};

struct ShaderBuffer {
    std::string Name;
    uint32_t Size = 0;
    std::unordered_map<std::string, ShaderUniform> Uniforms;
};

struct PushConstantRange {
    uint32_t ShaderStage = 0;
    uint32_t Offset = 0;
    uint32_t Size = 0;
};

// A named resource and three values, kept as the pack stores them.
class ShaderResourceDeclaration {
public:
    ShaderResourceDeclaration() = default;
    ShaderResourceDeclaration(std::string name, uint32_t value0, uint32_t value1, uint32_t value2)
        : m_Name(std::move(name)), m_Value0(value0), m_Value1(value1), m_Value2(value2) {}

    virtual const std::string& GetName() const { return m_Name; }
    virtual uint32_t GetValue0() const { return m_Value0; }
    virtual uint32_t GetValue1() const { return m_Value1; }
    virtual uint32_t GetValue2() const { return m_Value2; }

private:
    friend class ShaderPackReader;
    std::string m_Name;
    uint32_t m_Value0 = 0;
    uint32_t m_Value1 = 0;
    uint32_t m_Value2 = 0;
};

// A program's descriptor sets (element i is set i), named resources, shader buffers and push ranges.
struct ShaderReflectionData {
    std::vector<ShaderDescriptorSet> ShaderDescriptorSets;
    std::unordered_map<std::string, ShaderResourceDeclaration> Resources;
    std::unordered_map<std::string, ShaderBuffer> ShaderBuffers;
    std::vector<PushConstantRange> PushConstantRanges;
};

// Each set's input declarations, keyed by resource name, from its buffers, images and samplers: what a
// shader's binding layouts are made from. The pack builder stores them; the runtime's shader completes
// them again as it builds its layouts.
void DeclareShaderInputs(ShaderReflectionData& data);

} // namespace Tovin

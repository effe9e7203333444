/*
 * Holds a material's uniform values in one block of bytes and its textures, images and samplers as
 * inputs by name. Byte access finds a uniform's offset through the shader's first buffer, though
 * the block is sized for all buffers together. Input setters create the entry for a name on first
 * use; getters never add one and give null or 0 for a name not yet set.
 */
#include "Tovin/Renderer/Material.h"

#include <cstring>

#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/Texture2D.h"

// No GPU binding exists yet: a material keeps its values and inputs in memory and binds nothing.
namespace Tovin {

namespace {
    // Storage holds every shader buffer; uniforms are looked up in the first one.
    uint32_t UniformStorageSize(const Ref<Shader>& shader)
    {
        // Buffers of 64 and 32 bytes give 96; no shader gives 0, so the material's storage is
        // empty.
        uint32_t size = 0;
        if (shader)
            for (const auto& [name, buffer] : shader->GetShaderBuffers())
                size += buffer.Size;
        return size;
    }

    const ShaderUniform* FindUniform(const Ref<Shader>& shader, const std::string& name)
    {
        // The emptiness test guards the dereference of begin() below.
        if (!shader || shader->GetShaderBuffers().empty())
            return nullptr;
        const auto& uniforms = shader->GetShaderBuffers().begin()->second.Uniforms;
        auto it = uniforms.find(name);
        return it != uniforms.end() ? &it->second : nullptr;
    }
}

Material::Material(const Ref<Shader>& shader, const std::string& name)
    : m_Shader(shader), m_Name(name), m_UniformStorage(UniformStorageSize(shader), 0)
{
}

Material::~Material() = default;

Ref<Material> Material::Copy(const Ref<Material>& other, const std::string& name)
{
    // The constructor zeroes the new storage, then the other's bytes replace it. The inputs are
    // copied as references, so both materials share the same textures, but setting an input on one
    // later leaves the other as it was.
    Ref<Material> material = Ref<Material>::Create(other->m_Shader, name.empty() ? other->m_Name : name);
    material->m_UniformStorage = other->m_UniformStorage;
    material->m_Inputs = other->m_Inputs;
    return material;
}

void Material::SetBytes(const std::string& name, const void* data, uint32_t size)
{
    const ShaderUniform* uniform = FindUniform(m_Shader, name);
    if (!uniform)
        return;
    // Widened to 64 bits so that a large offset plus size cannot wrap past the check. Offset 60
    // with size 16 needs 76 bytes and fails on a 64-byte block.
    TV_CORE_VERIFY(uint64_t(uniform->Offset) + size <= m_UniformStorage.size(), "Buffer overflow!");
    std::memcpy(m_UniformStorage.data() + uniform->Offset, data, size);
}

uint8_t* Material::GetUniformData(const std::string& name)
{
    const ShaderUniform* uniform = FindUniform(m_Shader, name);
    return uniform ? m_UniformStorage.data() + uniform->Offset : nullptr;
}

// One entry per name holds the texture, image, sampler and view format side by side; setting one
// leaves the others alone.
void Material::SetTexture(const std::string& name, const Ref<Texture2D>& texture) { m_Inputs[name].Texture = texture; }

Ref<Texture2D> Material::GetTexture(const std::string& name) const
{
    auto it = m_Inputs.find(name);
    return it != m_Inputs.end() ? it->second.Texture : nullptr;
}

void Material::SetImage(const std::string& name, const Ref<Image2D>& image) { m_Inputs[name].Image = image; }

Ref<Image2D> Material::GetImage(const std::string& name) const
{
    auto it = m_Inputs.find(name);
    return it != m_Inputs.end() ? it->second.Image : nullptr;
}

void Material::Set(const std::string& name, const Ref<Sampler>& sampler) { m_Inputs[name].Sampler = sampler; }

Ref<Sampler> Material::GetSampler(const std::string& name) const
{
    auto it = m_Inputs.find(name);
    return it != m_Inputs.end() ? it->second.Sampler : nullptr;
}

void Material::SetInputViewFormat(const std::string& name, uint8_t format) { m_Inputs[name].ViewFormat = format; }

uint8_t Material::GetInputViewFormat(const std::string& name) const
{
    auto it = m_Inputs.find(name);
    return it != m_Inputs.end() ? it->second.ViewFormat : 0;
}

} // namespace Tovin

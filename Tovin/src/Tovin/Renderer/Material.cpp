/*
 * Holds the per-material inputs of a shader: a block of raw uniform bytes and a descriptor set
 * manager for textures, images and samplers. Reset sizes both from the shader, and the setters and
 * getters then work by the names the shader declares. Uniforms are written through a pointer into
 * the block, while resources are passed on to the manager.
 */
#include "Tovin/Renderer/Material.h"

#include <cstring>

#include <fmt/format.h>

#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"

namespace Tovin {

Ref<Material> Material::Create(const Ref<Shader>& shader, const std::string& name) { return Ref<Material>::Create(shader, name); }

// Reset runs first, so the material already has its storage and manager when it is registered as
// dependent on the shader.
Material::Material(const Ref<Shader>& shader, const std::string& name) : m_Shader(shader), m_Name(name)
{
    Reset();
    Renderer::RegisterShaderDependency(m_Shader, this);
}

// The buffer is released by hand, here and in Reset before a new allocation.
Material::~Material() { m_UniformStorageBuffer.Release(); }

// Flags are not copied. An empty name takes over the source's name.
Ref<Material> Material::Copy(const Ref<Material>& other, const std::string& name)
{
    Ref<Material> material = Ref<Material>::Create(other->m_Shader, name.empty() ? other->m_Name : name);
    // The constructor has already allocated zeroed storage for the same shader. The copy relies on
    // that storage being at least as large as the source's.
    if (other->m_UniformStorageBuffer.Size > 0)
        std::memcpy(material->m_UniformStorageBuffer.Data, other->m_UniformStorageBuffer.Data, other->m_UniformStorageBuffer.Size);
    material->m_DescriptorSetManager = DescriptorSetManager(other->m_DescriptorSetManager);
    return material;
}

// A new material keeps flags 0: the material asset writes a fresh material's flags as 0.
void Material::Reset()
{
    if (m_Shader && !m_Shader->GetShaderBuffers().empty()) {
        // One allocation serves all buffers of the shader: sizes of 64 and 16 give 80 bytes.
        // Replacing it discards the uniform values and leaves pointers from GetUniformData
        // dangling.
        uint64_t size = 0;
        for (const auto& [bufferName, buffer] : m_Shader->GetShaderBuffers())
            size += buffer.Size;
        m_UniformStorageBuffer.Release();
        if (size > 0) {
            m_UniformStorageBuffer.Allocate(size);
            m_UniformStorageBuffer.ZeroInitialize();
        }
    }
    // The manager is replaced as a whole, so inputs set earlier must be set again. Start and end
    // are both 0, which limits the material to descriptor set 0.
    DescriptorSetManagerSpecification specification;
    specification.Shader = m_Shader;
    specification.DebugName = !m_Name.empty() ? m_Name : fmt::format("{} (Material)", m_Shader ? m_Shader->GetName() : "");
    specification.StartSet = 0;
    specification.EndSet = 0;
    specification.AlwaysCheckInputs = false;
    m_DescriptorSetManager = DescriptorSetManager(specification);
}

// Uniform values and bound inputs are lost here. The two bits are added to whatever flags are set:
// 0 becomes 6, and 1 becomes 7.
void Material::Invalidate()
{
    Reset();
    m_Flags |= 0x2 | 0x4;
}

// Searches only the first buffer in the map's order. The pointer refers into the shader's own data
// and must not outlive it.
const ShaderUniform* Material::FindUniformDeclaration(const std::string& name) const
{
    if (!m_Shader || m_Shader->GetShaderBuffers().empty())
        return nullptr;
    const auto& uniforms = m_Shader->GetShaderBuffers().begin()->second.Uniforms;
    auto it = uniforms.find(name);
    return it != uniforms.end() ? &it->second : nullptr;
}

uint8_t* Material::GetUniformData(const std::string& name)
{
    const ShaderUniform* uniform = FindUniformDeclaration(name);
    // The sum is formed in 64 bits so that it cannot wrap. In a 64-byte block, offset 60 with size
    // 4 fits, while offset 64 with size 4 yields null.
    if (!uniform || uint64_t(uniform->Offset) + uniform->Size > m_UniformStorageBuffer.Size)
        return nullptr;
    return m_UniformStorageBuffer.Data + uniform->Offset;
}

void Material::SetTexture(const std::string& name, const Ref<Texture2D>& texture) { m_DescriptorSetManager.SetInput(name, texture); }

void Material::SetTextureArrayElement(const std::string& name, const Ref<Texture2D>& texture, uint32_t index)
{
    m_DescriptorSetManager.SetInput(name, texture, index);
}

void Material::SetTextureCube(const std::string& name, const Ref<TextureCube>& texture) { m_DescriptorSetManager.SetInput(name, texture); }
void Material::SetImage(const std::string& name, const Ref<Image2D>& image) { m_DescriptorSetManager.SetInput(name, image); }
void Material::SetImageView(const std::string& name, const Ref<ImageView>& imageView) { m_DescriptorSetManager.SetInput(name, imageView); }

void Material::SetImageViewArrayElement(const std::string& name, const Ref<ImageView>& imageView, uint32_t index)
{
    m_DescriptorSetManager.SetInput(name, imageView, index);
}

void Material::Set(const std::string& name, const Ref<Sampler>& sampler) { m_DescriptorSetManager.SetInput(name, sampler); }
void Material::SetInputViewFormat(const std::string& name, uint8_t format) { m_DescriptorSetManager.SetInputViewFormat(name, format); }

// Resolves the name to a set and binding, then looks up the resource there. 0 is returned for an
// undeclared name and for a binding without an entry, so it does not tell these apart from a
// stored format of 0.
uint8_t Material::GetInputViewFormat(const std::string& name) const
{
    const ShaderInputDeclaration* declaration = m_DescriptorSetManager.GetInputDeclaration(name);
    if (!declaration)
        return 0;
    const auto& inputs = m_DescriptorSetManager.GetInputResources();
    auto set = inputs.find(declaration->Set);
    if (set == inputs.end())
        return 0;
    auto input = set->second.find(declaration->Binding);
    return input != set->second.end() ? input->second.ViewFormat : 0;
}

// The cast yields null for an unset input and also for one of another type, so a name bound to a
// sampler returns an empty reference here. The local reference keeps the object alive until the
// result holds its own.
Ref<Texture2D> Material::GetTexture(const std::string& name) const
{
    Ref<RefCounted> input = m_DescriptorSetManager.GetInput(name);
    return Ref<Texture2D>(dynamic_cast<Texture2D*>(input.Raw()));
}

Ref<Image2D> Material::GetImage(const std::string& name) const
{
    Ref<RefCounted> input = m_DescriptorSetManager.GetInput(name);
    return Ref<Image2D>(dynamic_cast<Image2D*>(input.Raw()));
}

Ref<Sampler> Material::GetSampler(const std::string& name) const
{
    Ref<RefCounted> input = m_DescriptorSetManager.GetInput(name);
    return Ref<Sampler>(dynamic_cast<Sampler*>(input.Raw()));
}

} // namespace Tovin

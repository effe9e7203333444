#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/DescriptorSetManager.h"
#include "Tovin/Renderer/Shader.h"

namespace Tovin {

class Image2D;
class ImageView;
class Sampler;
class Texture2D;
class TextureCube;

// One use of a shader: its material uniforms in one block of bytes, pushed with every draw as push constants,
// and the inputs of descriptor set 0. Values and inputs are set on the main thread between frames; Prepare and
// the binding set are read by render commands on the render thread.
class Material : public RefCounted {
public:
    static Ref<Material> Create(const Ref<Shader>& shader, const std::string& name = "");
    // The source's shader, uniform bytes and inputs (baked at once); the given name, or the source's when empty.
    static Ref<Material> Copy(const Ref<Material>& other, const std::string& name = "");

    Material(const Ref<Shader>& shader, const std::string& name = "");
    ~Material() override;

    // Zeroes the uniform storage, sets flags 0x2 and 0x4 and resets the inputs to their defaults.
    void Invalidate();

    // The uniform by its full name ("u_MaterialUniforms.Roughness") in the shader's first buffer, or null.
    const ShaderUniform* FindUniformDeclaration(const std::string& name) const;

    // Writes the declared number of bytes; an undeclared name is ignored, a write past the storage is fatal.
    template <typename T>
    void Set(const std::string& name, const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (const ShaderUniform* uniform = FindUniformDeclaration(name))
            m_UniformStorageBuffer.Write(&value, uniform->Size, uniform->Offset);
    }
    void Set(const std::string& name, bool value) { Set(name, uint32_t(value ? 1 : 0)); }
    void SetFloat(const std::string& name, float value) { Set(name, value); }
    void SetBool(const std::string& name, bool value) { Set(name, value); }
    // The uniform's bytes; callers pass declared names only.
    template <typename T>
    T& Get(const std::string& name) { return *GetUniform<T>(name); }
    // The uniform's bytes, or null when the shader does not declare it.
    uint8_t* GetUniformData(const std::string& name);
    template <typename T>
    T* GetUniform(const std::string& name) { return reinterpret_cast<T*>(GetUniformData(name)); }

    void SetTexture(const std::string& name, const Ref<Texture2D>& texture);
    void SetTextureArrayElement(const std::string& name, const Ref<Texture2D>& texture, uint32_t index);
    void SetTextureCube(const std::string& name, const Ref<TextureCube>& texture);
    void SetImage(const std::string& name, const Ref<Image2D>& image);
    void SetImageView(const std::string& name, const Ref<ImageView>& imageView);
    void SetImageViewArrayElement(const std::string& name, const Ref<ImageView>& imageView, uint32_t index);
    // The sampler input ("u_Sampler").
    void Set(const std::string& name, const Ref<Sampler>& sampler);
    // 0 restores the resource's own format.
    void SetInputViewFormat(const std::string& name, uint8_t format);
    uint8_t GetInputViewFormat(const std::string& name) const;

    // Element 0 of the named input, or null.
    Ref<Texture2D> GetTexture(const std::string& name) const;
    Ref<Image2D> GetImage(const std::string& name) const;
    Ref<Sampler> GetSampler(const std::string& name) const;

    // Render thread: rebuilds the set-0 binding set when an input changed.
    void Prepare() { m_DescriptorSetManager.InvalidateAndUpdate(); }
    rhi::IBindingSet* GetBindingSet(uint32_t frameIndex) const { return m_DescriptorSetManager.GetBindingSet(frameIndex); }
    const Buffer& GetUniformStorageBuffer() const { return m_UniformStorageBuffer; }

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    const Ref<Shader>& GetShader() const { return m_Shader; }
    const std::string& GetName() const { return m_Name; }
    const DescriptorSetManager& GetDescriptorSetManager() const { return m_DescriptorSetManager; }

private:
    void Reset();

    Ref<Shader> m_Shader;
    std::string m_Name;
    uint32_t m_Flags = 0;
    Buffer m_UniformStorageBuffer;
    DescriptorSetManager m_DescriptorSetManager;
};

} // namespace Tovin

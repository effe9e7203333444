#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Shader.h"

namespace Tovin {

class Image2D;
class Sampler;
class Texture2D;

// A shader instance: uniform storage laid out by the shader's material uniform block, named texture inputs
// and a flags word. Values are set by uniform name; a name the shader does not declare is ignored.
class Material : public RefCounted {
public:
    // Storage laid out for the shader, zeroed; no bound inputs; flags 0.
    Material(const Ref<Shader>& shader, const std::string& name = "");
    ~Material() override;

    // Same shader, uniform values and bound inputs; the given name, or the source's when it is empty; flags 0.
    static Ref<Material> Copy(const Ref<Material>& other, const std::string& name = "");

    template <typename T>
    void Set(const std::string& name, const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        SetBytes(name, &value, sizeof(T));
    }
    void SetFloat(const std::string& name, float value) { Set(name, value); }
    // Stored as a 32-bit value.
    void SetBool(const std::string& name, bool value) { Set(name, uint32_t(value ? 1 : 0)); }

    // The uniform's bytes in the storage; null when the shader does not declare it.
    uint8_t* GetUniformData(const std::string& name);
    template <typename T>
    T* GetUniform(const std::string& name) { return reinterpret_cast<T*>(GetUniformData(name)); }

    // Binds the texture to the named input (array element 0); null unbinds it.
    void SetTexture(const std::string& name, const Ref<Texture2D>& texture);
    // The bound texture, or null.
    Ref<Texture2D> GetTexture(const std::string& name) const;
    // Binds the image to the named input (array element 0); null unbinds it.
    void SetImage(const std::string& name, const Ref<Image2D>& image);
    Ref<Image2D> GetImage(const std::string& name) const;
    // Binds the sampler to the named input.
    void Set(const std::string& name, const Ref<Sampler>& sampler);
    Ref<Sampler> GetSampler(const std::string& name) const;
    // The view format used when the input's texture is bound; 0 removes the override.
    void SetInputViewFormat(const std::string& name, uint8_t format);
    uint8_t GetInputViewFormat(const std::string& name) const;

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }

    const Ref<Shader>& GetShader() const { return m_Shader; }
    const std::string& GetName() const { return m_Name; }
    const std::vector<uint8_t>& GetUniformStorage() const { return m_UniformStorage; }

private:
    struct Input {
        Ref<Texture2D> Texture;
        Ref<Image2D> Image;
        Ref<Tovin::Sampler> Sampler;
        uint8_t ViewFormat = 0;
    };

    void SetBytes(const std::string& name, const void* data, uint32_t size);

    Ref<Shader> m_Shader;
    std::string m_Name;
    std::vector<uint8_t> m_UniformStorage;
    std::map<std::string, Input> m_Inputs;
    uint32_t m_Flags = 0;
};

} // namespace Tovin

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Tovin/Core/Ref.h"

namespace Tovin {

// One member of a shader's material uniform block: its full name ("u_MaterialUniforms.Roughness"), its
// byte offset in the block and its size.
struct ShaderUniform {
    std::string Name;
    uint32_t Offset = 0;
    uint32_t Size = 0;
};

// One shader program, fetched by name from the shader library.
class Shader : public RefCounted {
public:
    explicit Shader(std::string name, std::vector<ShaderUniform> materialUniforms = {});

    const std::string& GetName() const { return m_Name; }
    // Keys the renderer's shader registries.
    uint64_t GetHash() const;
    // Rebuilds the program; forceCompile rebuilds it even when nothing changed.
    void RT_Reload(bool forceCompile);

    // The members of the material uniform block, which lays out a material's uniform storage.
    const std::vector<ShaderUniform>& GetMaterialUniforms() const { return m_MaterialUniforms; }
    // Null when the block has no member of that name.
    const ShaderUniform* FindMaterialUniform(const std::string& name) const;
    // Bytes of the block: the end of its last member.
    uint32_t GetMaterialUniformSize() const;

private:
    std::string m_Name;
    std::vector<ShaderUniform> m_MaterialUniforms;
};

} // namespace Tovin

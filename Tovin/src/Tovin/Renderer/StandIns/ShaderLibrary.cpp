/*
 * Loading keeps only the stem of a path, looks it up in a fixed table of uniform layouts and
 * stores a Shader with that name and layout. The Shader then answers questions about member
 * offsets and block size from its own list. A name must have been loaded before it is fetched.
 */
#include <filesystem>
#include <unordered_map>

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Renderer/Shader.h"
#include "Tovin/Renderer/ShaderLibrary.h"

// No shader pack reader exists yet: every call is recorded (StandInRecorder) and Load stores a shader that
// carries its name and, for the physically based shaders, the material uniform block their sources declare.
namespace Tovin {

using StandIns::StandInRecorder;

namespace {
    // Offsets follow the order of the list. For TovinPBR_Static, AlbedoColor takes 0 to 12, the
    // four scalars 12 to 28, then UVScale moves from 28 up to 32 and UVOffset lands at 40.
    std::vector<ShaderUniform> MaterialBlock(std::initializer_list<std::pair<const char*, uint32_t>> members)
    {
        std::vector<ShaderUniform> block;
        uint32_t offset = 0;
        for (const auto& [name, size] : members) {
            // Vectors of two or more components start on a multiple of 8, as the block's layout rules ask.
            if (size >= 8)
                offset = (offset + 7) & ~7u;
            block.push_back({ std::string("u_MaterialUniforms.") + name, offset, size });
            offset += size;
        }
        return block;
    }

    const std::unordered_map<std::string, std::vector<ShaderUniform>>& DeclaredBlocks()
    {
        static const std::unordered_map<std::string, std::vector<ShaderUniform>> s_Blocks = {
            { "TovinPBR_Static", MaterialBlock({ { "AlbedoColor", 12 }, { "Metalness", 4 }, { "Roughness", 4 }, { "Emission", 4 },
                                                 { "UseNormalMap", 4 }, { "UVScale", 8 }, { "UVOffset", 8 } }) },
            { "TovinPBR_Transparent", MaterialBlock({ { "AlbedoColor", 12 }, { "Transparency", 4 }, { "Emission", 4 },
                                                      { "UVScale", 8 }, { "UVOffset", 8 } }) },
        };
        return s_Blocks;
    }
}

Shader::Shader(std::string name, std::vector<ShaderUniform> materialUniforms)
    : m_Name(std::move(name)), m_MaterialUniforms(std::move(materialUniforms))
{
}

uint64_t Shader::GetHash() const { return std::hash<std::string> {}(m_Name); }

void Shader::RT_Reload(bool forceCompile) { StandInRecorder::Record("Shader::RT_Reload " + m_Name); }

// Names carry the block's prefix, as in "u_MaterialUniforms.Metalness". The result points into
// this shader's list and must not outlive it.
const ShaderUniform* Shader::FindMaterialUniform(const std::string& name) const
{
    for (const ShaderUniform& uniform : m_MaterialUniforms)
        if (uniform.Name == name)
            return &uniform;
    return nullptr;
}

// The block ends where its furthest member ends: 40 + 8 = 48 for TovinPBR_Static, 0 for a shader
// without uniforms. The result is not rounded up.
uint32_t Shader::GetMaterialUniformSize() const
{
    uint32_t size = 0;
    for (const ShaderUniform& uniform : m_MaterialUniforms)
        size = std::max(size, uniform.Offset + uniform.Size);
    return size;
}

void ShaderLibrary::LoadShaderPack(const std::filesystem::path& path)
{
    StandInRecorder::Record("ShaderLibrary::LoadShaderPack " + path.string());
}

void ShaderLibrary::Load(std::string_view path, bool forceCompile)
{
    StandInRecorder::Record("ShaderLibrary::Load " + std::string(path));
    // Paths that differ only in directory or last extension share one entry, and the later load
    // replaces the earlier shader.
    const std::string name = std::filesystem::path(path).stem().string();
    auto block = DeclaredBlocks().find(name);
    m_Shaders[name] = Ref<Shader>::Create(name, block != DeclaredBlocks().end() ? block->second : std::vector<ShaderUniform> {});
}

Ref<Shader>& ShaderLibrary::Get(const std::string& name) { return m_Shaders.at(name); }

} // namespace Tovin

/*
 * Keeps the renderer's shaders, taking each from the current ShaderPack. LoadShaderPack has to
 * succeed before Load, and Load has to store a name before Get asks for it.
 */
#include "Tovin/Renderer/ShaderLibrary.h"

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/ShaderPack.h"

namespace Tovin {

ShaderLibrary::ShaderLibrary() = default;

// Defined here, where ShaderPack is a complete type; the header only declares it.
ShaderLibrary::~ShaderLibrary() = default;

void ShaderLibrary::LoadShaderPack(const std::filesystem::path& path)
{
    m_Pack = Ref<ShaderPack>::Create(path);
    if (!m_Pack->IsLoaded()) {
        m_Pack = nullptr;
        TV_CORE_ERROR("Could not load shader pack: {}", path.string());
    }
}

void ShaderLibrary::Load(std::string_view path, bool forceCompile)
{
    TV_CORE_VERIFY(!forceCompile, "Shader '{}' cannot be compiled at run time", path);
    TV_CORE_VERIFY(m_Pack, "Shader '{}' cannot be loaded: no shader pack is loaded", path);
    TV_CORE_VERIFY(m_Pack->Contains(path), "Shader '{}' is not in the shader pack '{}'", path, m_Pack->GetPath().string());
    // LoadShader has logged what is damaged.
    Ref<Shader> shader = m_Pack->LoadShader(path);
    TV_CORE_VERIFY(shader, "Shader '{}' cannot be loaded: the program in '{}' is damaged", path, m_Pack->GetPath().string());
    // Keyed by name, not path: "A/Blur.hlsl" and "B/Blur.hlsl" both land on "Blur".
    m_Shaders[shader->GetName()] = shader;
}

Ref<Shader>& ShaderLibrary::Get(const std::string& name) { return m_Shaders.at(name); }

} // namespace Tovin

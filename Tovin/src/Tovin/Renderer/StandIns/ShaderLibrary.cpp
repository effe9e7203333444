#include <filesystem>

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Renderer/Shader.h"
#include "Tovin/Renderer/ShaderLibrary.h"

// No shader pack reader exists yet: every call is recorded (StandInRecorder) and Load stores a shader
// that carries only its name.
namespace Tovin {

using StandIns::StandInRecorder;

Shader::Shader(std::string name) : m_Name(std::move(name)) {}

uint64_t Shader::GetHash() const { return std::hash<std::string> {}(m_Name); }

void Shader::RT_Reload(bool forceCompile) { StandInRecorder::Record("Shader::RT_Reload " + m_Name); }

void ShaderLibrary::LoadShaderPack(const std::filesystem::path& path)
{
    StandInRecorder::Record("ShaderLibrary::LoadShaderPack " + path.string());
}

void ShaderLibrary::Load(std::string_view path, bool forceCompile)
{
    StandInRecorder::Record("ShaderLibrary::Load " + std::string(path));
    const std::string name = std::filesystem::path(path).stem().string();
    m_Shaders[name] = Ref<Shader>::Create(name);
}

Ref<Shader>& ShaderLibrary::Get(const std::string& name) { return m_Shaders.at(name); }

} // namespace Tovin

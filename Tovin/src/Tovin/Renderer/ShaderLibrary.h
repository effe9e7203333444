#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/Shader.h"

namespace Tovin {

// The renderer's shaders by name (a source path's file name without its last extension). Filled on the
// main thread while the renderer starts, read afterwards; no lock.
class ShaderLibrary : public RefCounted {
public:
    void LoadShaderPack(const std::filesystem::path& path);
    // Stores the shader of a source path under its name, replacing the one stored there before.
    void Load(std::string_view path, bool forceCompile = false);
    // The name must have been loaded.
    Ref<Shader>& Get(const std::string& name);
    const std::unordered_map<std::string, Ref<Shader>>& GetShaders() const { return m_Shaders; }

private:
    std::unordered_map<std::string, Ref<Shader>> m_Shaders;
};

} // namespace Tovin

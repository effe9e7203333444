#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/Shader.h"

namespace Tovin {

class ShaderPack;

// The renderer's shaders by name (a source path's file name without its last extension), built from the one
// shader pack it holds. Filled on the main thread while the renderer starts, read afterwards; no lock.
class ShaderLibrary : public RefCounted {
public:
    ShaderLibrary();
    ~ShaderLibrary() override;

    // Replaces the pack, even when the new one cannot be read: the library then has none and says so in
    // the log ("Could not load shader pack: <path>").
    void LoadShaderPack(const std::filesystem::path& path);
    // Builds the shader of a source path from the pack and stores it under its name, replacing the one
    // stored there before. Nothing is compiled at run time: without a pack, a program of that path or with
    // forceCompile the call is fatal, naming the path; so is a damaged program, naming the path and the pack.
    void Load(std::string_view path, bool forceCompile = false);
    // The name must have been loaded (std::out_of_range otherwise).
    Ref<Shader>& Get(const std::string& name);
    const std::unordered_map<std::string, Ref<Shader>>& GetShaders() const { return m_Shaders; }
    const Ref<ShaderPack>& GetShaderPack() const { return m_Pack; }

private:
    std::unordered_map<std::string, Ref<Shader>> m_Shaders;
    Ref<ShaderPack> m_Pack;
};

} // namespace Tovin

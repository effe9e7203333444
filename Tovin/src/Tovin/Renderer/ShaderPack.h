#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/ShaderPackFormat/ShaderPackFile.h"
#include "Tovin/Renderer/ShaderPackFormat/ShaderPackReader.h"

namespace Tovin {

class Shader;

// The index of a shader pack, read once (ShaderPackReader); every LoadShader reopens the file for one program.
// A missing file, another magic or a damaged index leaves IsLoaded false; a damaged index is named in an error
// line with its byte offset. One call at a time (the renderer's start-up).
class ShaderPack : public RefCounted {
public:
    explicit ShaderPack(const std::filesystem::path& path);

    bool IsLoaded() const { return m_Loaded; }
    // The path's key is the Identifier of exactly its bytes: no change of case or separators.
    bool Contains(std::string_view path) const;
    // The program of the path as a shader with its stage handles and binding layouts. A path not in the pack
    // and a damaged program are fatal, the latter after an error line saying what is damaged.
    Ref<Shader> LoadShader(std::string_view path);

    const ShaderPackFile& GetFile() const { return m_File; }
    const std::filesystem::path& GetPath() const { return m_Path; }

    static std::string ShaderNameFromPath(std::string_view path) { return ShaderPackReader::ShaderNameFromPath(path); }

private:
    bool m_Loaded = false;
    // Size and modification time at opening: LoadShader refuses a file that changed since.
    uint64_t m_FileSize = 0;
    std::filesystem::file_time_type m_FileTime;
    ShaderPackFile m_File;
    std::filesystem::path m_Path;
};

} // namespace Tovin

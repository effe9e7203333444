#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/ShaderPackFile.h"

namespace Tovin {

class Shader;
class StreamReader;
struct ShaderReflectionData;

// The index of a shader pack, read once; every LoadShader reopens the file for one program. A missing file,
// another magic or a damaged index leaves IsLoaded false. One call at a time (the renderer's start-up).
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

    // The name a shader of that source path gets: the file part without its last extension, or the whole
    // path when the file part has no '.'.
    static std::string ShaderNameFromPath(std::string_view path);

    // The reflection block at the reader's position; false (the block half read) on a short read or a count
    // that cannot fit the bytes left.
    static bool ReadReflectionData(StreamReader& stream, ShaderReflectionData& data);
    static bool ReadShaderBuffers(StreamReader& stream, ShaderReflectionData& data);

private:
    bool ReadIndex(StreamReader& stream);

    bool m_Loaded = false;
    // Size and modification time at opening: LoadShader refuses a file that changed since.
    uint64_t m_FileSize = 0;
    std::filesystem::file_time_type m_FileTime;
    ShaderPackFile m_File;
    std::filesystem::path m_Path;
};

} // namespace Tovin

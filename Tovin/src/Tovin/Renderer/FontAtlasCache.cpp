/*
 * Stores rendered atlas texels on disk and reads them back, so that Font::CreateAtlas can skip
 * rendering them. Writing and reading both find the file through GetCachePath, and an empty path
 * from it means no caching for that name. Reading checks sizes only; whether the texels belong to
 * the current font is decided by the caller from the header's hash and dimensions.
 */
#include <cstring>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"

// The font-atlas cache: "<name>-<size>.tfa" under <resource root>/Resources/Cache/FontAtlases, a 12-byte
// header {hash, width, height} and then width x height texels of four little-endian floats.
namespace Tovin {

namespace {
    constexpr uint64_t kHeaderSize = 12;
    constexpr uint64_t kTexelSize = 16;

    // Works byte by byte, so a space becomes one '_' and a two-byte UTF-8 letter becomes two.
    // Different names can therefore share a file, as "A B" and "A_B" do; the hash in the header
    // tells their contents apart.
    std::string SafeFileName(const std::string& name)
    {
        std::string safe = name;
        for (char& c : safe) {
            const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                              c == '_' || c == '-';
            if (!keep)
                c = '_';
        }
        return safe;
    }
}

std::filesystem::path Font::GetCacheDirectory()
{
    return Renderer::GetConfig().ResourceRoot / "Resources" / "Cache" / "FontAtlases";
}

std::filesystem::path Font::GetCachePath(const std::string& fontName, float fontSize)
{
    // "Open Sans" at size 12.5 gives "Open_Sans-12.5.tfa".
    const std::string file = fmt::format("{0}-{1}.tfa", SafeFileName(fontName), fontSize);
    const std::filesystem::path directory = GetCacheDirectory().lexically_normal();
    const std::filesystem::path path = (directory / file).lexically_normal();
    // Both sides are in normal form. If the directory kept a ".." from the resource root, it would
    // differ from the parent of the normalised path and every name would be refused.
    if (path.parent_path() != directory)
        return {};
    return path;
}

bool Font::CacheAtlas(const std::string& fontName, float fontSize, const AtlasHeader& header, const float* texels)
{
    const std::filesystem::path path = GetCachePath(fontName, fontSize);
    if (path.empty()) {
        TV_CORE_ERROR_TAG("Renderer", "Failed to cache font atlas of '{0}': the name leaves the cache directory", fontName);
        return false;
    }
    std::error_code error;
    // The error is not looked at here: if the directory is missing, the stream below fails to open
    // and that is reported.
    std::filesystem::create_directories(path.parent_path(), error);
    // Written beside the file and renamed over it, so a reader (another process too) never sees half a file.
    std::filesystem::path partial = path;
    // The random part keeps two writers of the same atlas off each other's partial file. Staying
    // in the same directory keeps the rename within one file system.
    partial += fmt::format(".{}.partial", uint64_t(UUID()));
    {
        // The enclosing block closes the stream before the rename, since Windows does not normally
        // rename a file that is open for writing. The failure branch closes it before the removal
        // for the same reason.
        std::ofstream stream(partial, std::ios::binary | std::ios::trunc);
        const uint32_t words[3] = { header.Hash, header.Width, header.Height };
        stream.write(reinterpret_cast<const char*>(words), sizeof(words));
        stream.write(reinterpret_cast<const char*>(texels), std::streamsize(uint64_t(header.Width) * header.Height * kTexelSize));
        if (!stream) {
            stream.close();
            std::filesystem::remove(partial, error);
            TV_CORE_ERROR_TAG("Renderer", "Failed to cache font atlas to {0}", path.string());
            return false;
        }
    }
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::filesystem::remove(partial, error);
        TV_CORE_ERROR_TAG("Renderer", "Failed to cache font atlas to {0}", path.string());
        return false;
    }
    return true;
}

bool Font::ReadCachedAtlas(const Buffer& bytes, AtlasHeader& header, const float*& texels)
{
    // Must come before the size comparison, where bytes.Size - kHeaderSize would wrap round for a
    // shorter buffer. A 2 x 2 atlas needs 12 + 64 = 76 bytes; extra bytes at the end are accepted.
    if (!bytes.Data || bytes.Size < kHeaderSize)
        return false;
    uint32_t words[3];
    std::memcpy(words, bytes.Data, sizeof(words));
    if (uint64_t(words[1]) * words[2] * kTexelSize > bytes.Size - kHeaderSize)
        return false;
    header = { words[0], words[1], words[2] };
    // Valid only as long as the memory of bytes is. On failure neither header nor texels is
    // changed.
    texels = reinterpret_cast<const float*>(bytes.Data + kHeaderSize);
    return true;
}

bool Font::TryReadCachedAtlas(const std::string& fontName, float fontSize, AtlasHeader& header, const float*& texels,
                              Buffer& storage)
{
    const std::filesystem::path path = GetCachePath(fontName, fontSize);
    std::error_code error;
    // A file that does not exist yet is the normal first run, so it returns without a warning.
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return false;
    storage = FileSystem::ReadBytes(path);
    if (ReadCachedAtlas(storage, header, texels))
        return true;
    TV_CORE_WARN_TAG("Renderer", "Font atlas cache {0} is shorter than its header says; it is made again", path.string());
    // Released here because the caller frees storage only after a true result.
    storage.Release();
    return false;
}

} // namespace Tovin

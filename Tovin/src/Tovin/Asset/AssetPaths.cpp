/*
 * Resolves asset paths against the asset directory and reads or replaces whole files. Confinement
 * has two steps: CanonicalAssetRoot resolves the directory, and ConfineToAssetRoot joins, resolves
 * and compares a path against it; ConfineAssetPath runs both for a single path. An empty root
 * stands for a failed first step and makes the second refuse every path. The file functions take a
 * path as given and do no confining themselves.
 */
#include "Tovin/Asset/AssetPaths.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Tovin/Core/Log.h"

namespace Tovin {

std::optional<std::filesystem::path> ConfineAssetPath(const std::filesystem::path& assetDirectory,
                                                      const AssetMetadata& metadata)
{
    return ConfineToAssetRoot(CanonicalAssetRoot(assetDirectory), metadata);
}

std::filesystem::path CanonicalAssetRoot(const std::filesystem::path& assetDirectory)
{
    if (assetDirectory.empty())
        return {};
    std::error_code error;
    // The weak form accepts a path whose last parts do not exist yet, so an asset that has not
    // been saved can still be resolved.
    std::filesystem::path root = std::filesystem::weakly_canonical(assetDirectory, error);
    return error ? std::filesystem::path() : root;
}

std::optional<std::filesystem::path> ConfineToAssetRoot(const std::filesystem::path& root, const AssetMetadata& metadata)
{
    if (!root.empty() && !metadata.FilePath.is_absolute()) {
        std::error_code error;
        const std::filesystem::path joined = std::filesystem::weakly_canonical(root / metadata.FilePath, error);
        if (!error) {
            // Compares whole path elements, not characters: with root /p/Assets, the path
            // /p/Assets2/a differs at the third element and is refused, though its text starts
            // with the root's.
            auto [rootEnd, joinedAt] = std::mismatch(root.begin(), root.end(), joined.begin(), joined.end());
            // An empty last element is the trailing separator of a directory path.
            const bool inside = rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty());
            // A path such as "." resolves to the directory itself and names no file, so it is
            // refused too.
            if (inside && joined != root)
                return joined;
        }
    }
    TV_CORE_WARN_TAG("AssetManager", "Asset path '{}' (handle {}) is outside the asset directory",
                     metadata.FilePath.string(), uint64_t(metadata.Handle));
    return std::nullopt;
}

std::optional<std::string> ReadNonEmptyFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::ostringstream content;
    content << stream.rdbuf();
    std::string text = content.str();
    if (text.empty())
        return std::nullopt;
    return text;
}

bool WriteFileReplacing(const std::filesystem::path& path, std::string_view text, std::string& error)
{
    // The temporary file lies in the same directory, so the rename stays within one file system:
    // a.txt is written as a.txt.saving first.
    std::filesystem::path temporary = path;
    temporary += ".saving";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        if (!stream) {
            error = "the file cannot be opened";
            return false;
        }
        stream.write(text.data(), std::streamsize(text.size()));
        // Closing flushes the buffered text, so the state must be tested afterwards to notice a
        // write that fails only then.
        stream.close();
        if (!stream) {
            error = "the text could not be written";
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        error = renamed.message();
        // A separate code keeps a failed removal from throwing or hiding the rename's reason.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

} // namespace Tovin

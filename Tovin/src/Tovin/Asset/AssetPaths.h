#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Tovin/Asset/AssetMetadata.h"

namespace Tovin {

// The file of an asset: the asset directory joined with the metadata's FilePath, made weakly canonical with
// links resolved. A path that leaves the asset directory ("../", an absolute path, a link pointing out) is
// refused with a warning and gives nothing, so no save can write outside the project.
std::optional<std::filesystem::path> ConfineAssetPath(const std::filesystem::path& assetDirectory,
                                                      const AssetMetadata& metadata);
// The asset directory in the form ConfineToAssetRoot takes (weakly canonical, links resolved); empty when
// it cannot be made or the directory is empty.
std::filesystem::path CanonicalAssetRoot(const std::filesystem::path& assetDirectory);
// ConfineAssetPath under a root made once by CanonicalAssetRoot, for a caller confining many paths under one
// directory (the root is not resolved again for each).
std::optional<std::filesystem::path> ConfineToAssetRoot(const std::filesystem::path& root, const AssetMetadata& metadata);

// The whole text of a file, or nothing when it cannot be opened or holds no bytes.
std::optional<std::string> ReadNonEmptyFile(const std::filesystem::path& path);

// Writes the text to a temporary file beside path and renames it over path, so a failed write keeps the
// old file. False with the reason in error.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view text, std::string& error);

} // namespace Tovin

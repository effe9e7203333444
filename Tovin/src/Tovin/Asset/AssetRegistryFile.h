#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/Asset/AssetTypes.h"

namespace Tovin {

// One element of a registry file's "Assets" list, as written.
struct AssetRegistryFileEntry {
    std::string FilePath; // the text as stored, separators untouched
    uint64_t Handle = 0;
    std::string Type;
};

// What a registry file holds.
struct AssetRegistryDocument {
    bool HasAssets = false;              // the root key "Assets" is there (it may be empty)
    std::optional<uint64_t> RegistryHandle; // the root "Handle" of an external registry
    std::vector<AssetRegistryFileEntry> Entries;
};

// Parses a registry file's text. False, with the reason in error, when the text is not YAML or its
// "Assets" is not a list. An element without a text "FilePath" and "Type" or a decimal unsigned "Handle" is
// left out with the warning "Skipping malformed entry {n} in asset registry {path}: {what}"; a root "Handle"
// that is not one reads as absent after a warning. path only names the file in messages.
bool ParseAssetRegistry(std::string_view text, const std::filesystem::path& path, AssetRegistryDocument& document,
                        std::string& error);

// The registry file's text: block style, one "Assets" list in the given order, keys Handle, FilePath, Type.
struct AssetRegistryWriteEntry {
    uint64_t Handle = 0;
    std::string FilePath; // generic form, '/' separators
    AssetType Type = AssetType::None;
};
std::string EmitAssetRegistry(const std::vector<AssetRegistryWriteEntry>& entries);

// A decimal unsigned 64-bit number taking the whole text; nothing for anything else ("-1", "0x10", "1.5").
std::optional<uint64_t> ParseDecimalHandle(std::string_view text);

// The search for a registry entry whose file is gone: every entry below the asset directory (links not
// followed) with the file name of filePath is scored by how many parts of its absolute path occur in the
// stored text; the best one wins, the first of equal scores. The result is relative to the asset directory;
// nothing when no candidate scores. registryPath only names the file in messages.
std::optional<std::filesystem::path> RelocateMissingAsset(const std::filesystem::path& assetDirectory,
                                                          const std::filesystem::path& filePath,
                                                          std::string_view storedText,
                                                          const std::filesystem::path& registryPath);

// '\' becomes '/', then the lexically normal form.
std::filesystem::path NormalizeAssetPath(const std::filesystem::path& path);

} // namespace Tovin

// The registry file side of the editor asset manager: reading the project's and the external registries,
// writing the project's.
#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Asset/AssetRegistryFile.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/Log.h"

namespace Tovin {

namespace {

    // The file's text; nothing when it cannot be opened (a directory in its place included).
    std::optional<std::string> ReadRegistryFile(const std::filesystem::path& path)
    {
        std::error_code error;
        // On Linux a directory can be opened as a stream and only the read fails, which would pass
        // for an empty registry.
        if (std::filesystem::is_directory(path, error))
            return std::nullopt;
        std::ifstream stream(path, std::ios::binary);
        if (!stream)
            return std::nullopt;
        std::ostringstream content;
        // An empty file sets only the string stream's fail bit, so the caller gets an empty
        // string, not nullopt.
        content << stream.rdbuf();
        return content.str();
    }

    bool SameFile(const std::filesystem::path& first, const std::filesystem::path& second)
    {
        // Compares the files the paths lead to, not their spelling. A failed check, such as one
        // file missing, counts as not the same.
        std::error_code error;
        return std::filesystem::equivalent(first, second, error) && !error;
    }

    bool IsBlank(const std::string& text)
    {
        return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
    }

} // namespace

void EditorAssetManager::LoadAssetRegistry(const std::filesystem::path& path, uint64_t registryHandle)
{
    // A registry that does not exist is no error. The handle given here overrides the one the file
    // names, even when it is 0.
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return;
    const std::optional<std::string> text = ReadRegistryFile(path);
    if (!text) {
        TV_CORE_ERROR_TAG("AssetManager", "Failed to open asset registry file {}", path.string());
        return;
    }
    ReadRegistryText(path, *text, registryHandle);
}

void EditorAssetManager::LoadExternalRegistries()
{
    std::error_code error;
    std::vector<std::filesystem::path> registries;
    auto options = std::filesystem::directory_options::skip_permission_denied;
    for (auto it = std::filesystem::recursive_directory_iterator(m_AssetDirectory, options, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Kept apart from the error the loop condition tests: a failed check of one entry skips
        // that entry and does not end the walk.
        std::error_code ignored;
        const std::filesystem::path& path = it->path();
        if (!it->is_regular_file(ignored) || path.extension() != ".tvr")
            continue;
        if (SameFile(path, m_RegistryPath) || SameFile(path, m_AudioRegistryPath))
            continue;
        // Matches the start of the name, so a copy such as AudioCommandsRegistry_old.tvr is left
        // out too.
        if (path.filename().string().starts_with("AudioCommandsRegistry"))
            continue;
        registries.push_back(path);
    }

    for (const std::filesystem::path& path : registries) {
        TV_CORE_INFO_TAG("AssetManager", "Loading external asset registry {}", path.string());
        const std::optional<std::string> text = ReadRegistryFile(path);
        if (!text) {
            TV_CORE_ERROR_TAG("AssetManager", "Failed to open asset registry file {}", path.string());
            continue;
        }
        ReadRegistryText(path, *text, std::nullopt);
    }
}

void EditorAssetManager::ReadRegistryText(const std::filesystem::path& path, const std::string& text,
                                          std::optional<uint64_t> registryHandle)
{
    AssetRegistryDocument document;
    std::string parseError;
    if (!ParseAssetRegistry(text, path, document, parseError)) {
        TV_CORE_ERROR_TAG("AssetManager", "Failed to parse asset registry {}: {}", path.string(), parseError);
        KeepBackup(path, text);
        return;
    }
    // An external registry names itself; one that does not is read as the project's own.
    const uint64_t handle = registryHandle ? *registryHandle : document.RegistryHandle.value_or(0);
    // With a nonzero handle a registry may lack the asset list and simply adds nothing. With
    // handle 0 the same gap is treated as damage, and KeepBackup gets the text.
    if (!document.HasAssets) {
        if (handle == 0) {
            TV_CORE_ERROR_TAG("AssetManager", "Asset Registry {} is corrupted!", path.string());
            KeepBackup(path, text);
        }
        return;
    }

    const std::filesystem::path registryDirectory = path.parent_path();
    for (const AssetRegistryFileEntry& entry : document.Entries) {
        AssetMetadata metadata;
        metadata.Handle = entry.Handle;
        metadata.RegistryHandle = handle;
        metadata.FilePath = NormalizeAssetPath(entry.FilePath);

        std::error_code error;
        // The asset directory is tried first. With assets in Assets and a registry in
        // Assets/Packs, the entry Oak.png is looked up as Assets/Oak.png; when that is missing,
        // the path becomes Packs/Oak.png. Whether that file exists is settled only by the check
        // further down.
        if (!std::filesystem::exists(m_AssetDirectory / metadata.FilePath, error)) {
            // A path written relative to the registry's own folder.
            std::filesystem::path fromRegistry =
                std::filesystem::relative(registryDirectory / metadata.FilePath, m_AssetDirectory, error);
            if (!error && !fromRegistry.empty())
                metadata.FilePath = fromRegistry;
        }
        metadata.Type = Utils::AssetTypeFromString(entry.Type);

        if (metadata.Handle == 0) {
            TV_CORE_WARN_TAG("AssetManager", "AssetHandle for {} is 0", metadata.FilePath.string());
            continue;
        }
        // The first registration of a handle wins, so the order in which registries are read
        // decides between duplicates.
        if (IsRegistered(metadata.Handle)) {
            TV_CORE_WARN_TAG("AssetManager", "Duplicate asset handle {} encountered while loading registry {}, skipping",
                             uint64_t(metadata.Handle), path.string());
            continue;
        }
        // Tested before the extension is consulted: an entry whose stored type reads as None is
        // dropped, not repaired from its file name.
        if (metadata.Type == AssetType::None)
            continue;
        const AssetType extensionType = GetAssetTypeFromPath(metadata.FilePath);
        if (extensionType != metadata.Type) {
            TV_CORE_WARN_TAG("AssetManager", "Mismatch between stored AssetType and extension type when reading asset registry!");
            metadata.Type = extensionType;
        }
        // The search gets both the resolved path and the path as written. When it finds nothing,
        // the entry is not registered.
        if (!std::filesystem::exists(m_AssetDirectory / metadata.FilePath, error)) {
            std::optional<std::filesystem::path> found =
                RelocateMissingAsset(m_AssetDirectory, metadata.FilePath, entry.FilePath, path);
            if (!found)
                continue;
            metadata.FilePath = *found;
        }
        SetMetadata(metadata.Handle, metadata); // refused, with a warning, when it leaves the asset directory
    }
}

void EditorAssetManager::KeepBackup(const std::filesystem::path& path, const std::string& text) const
{
    // Only the project's own registry is written over; its handles are what scenes name.
    if (IsBlank(text) || !SameFile(path, m_RegistryPath))
        return;
    // Appends to the whole name, so Assets.tvr gives Assets.tvr.bak. The extension is then .bak,
    // which LoadExternalRegistries does not pick up.
    std::filesystem::path backup = path;
    backup += ".bak";
    std::string error;
    if (WriteFileReplacing(backup, text, error))
        TV_CORE_WARN_TAG("AssetManager", "Asset registry {} could not be read; its text is kept in {}", path.string(),
                         backup.string());
    else
        TV_CORE_ERROR_TAG("AssetManager", "Asset registry {} could not be read, and its backup {} could not be written: {}",
                          path.string(), backup.string(), error);
}

void EditorAssetManager::WriteRegistryToFile() const
{
    std::error_code error;
    // Without the directory each file below would count as missing, and an empty list would
    // replace the registry.
    if (!std::filesystem::is_directory(m_AssetDirectory, error))
        return; // reported when the manager was made
    std::vector<AssetRegistryWriteEntry> entries;
    {
        // The lock covers only the gathering of entries, so other users of the table do not wait
        // for the file to be written.
        std::shared_lock lock(m_RegistryMutex);
        entries.reserve(m_AssetRegistry.size());
        for (const auto& [handle, metadata] : m_AssetRegistry) {
            // A nonzero handle marks an entry that belongs to an external registry and stays in
            // that file. Entries whose asset file is gone are left out too.
            if (metadata.RegistryHandle != 0 || !std::filesystem::exists(m_AssetDirectory / metadata.FilePath, error))
                continue;
            entries.push_back({ uint64_t(handle), metadata.FilePath.generic_string(), metadata.Type });
        }
    }
    // Makes the output independent of the table's iteration order, so an unchanged set of assets
    // is listed in the same order each time.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.Handle < b.Handle; });
    TV_CORE_INFO_TAG("AssetManager", "Serializing asset registry with {} entries", entries.size());

    std::string writeError;
    if (!WriteFileReplacing(m_RegistryPath, EmitAssetRegistry(entries), writeError))
        TV_CORE_ERROR_TAG("AssetManager", "Failed to write asset registry {}: {}", m_RegistryPath.string(), writeError);
}

} // namespace Tovin

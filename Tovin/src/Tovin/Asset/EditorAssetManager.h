#pragma once

#include <filesystem>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/MemoryAssetTable.h"
#include "Tovin/Asset/AssetMetadata.h"

namespace Tovin {

class EditorAssetSystem;

using AssetRegistryMap = std::unordered_map<AssetHandle, AssetMetadata>;

// The manager of a project opened for editing: serves the loose files under the asset directory as the
// registry file lists them, loads at once on the main thread or on its asset thread, reloads changed files
// and tells dependants. Created by Project::SetActive after the project became active.
//
// Threads: the loaded table is main-thread only; GetAsset, IsAssetValid and the look-ups may run on any
// thread (off the main thread a load goes through the asset thread object). The memory-only table, the
// dependency maps and the registry each have their own shared/exclusive lock, never two held at once.
//
// Every registry entry lies under the asset directory: paths that leave it ("../", absolute, a link out)
// are refused where entries come in (registry file, relocation, ImportAsset, SetMetadata).
class EditorAssetManager : public AssetManagerBase {
public:
    // Starts the asset thread, rebuilds the serializer table, reads the project registry and the external
    // ones, imports the unregistered files of the asset directory and writes the registry file.
    EditorAssetManager();
    // Shutdown must have run.
    ~EditorAssetManager() override;

    // Stops the asset thread, writes the registry file, unloads everything.
    void Shutdown() override;

    AssetType GetAssetType(AssetHandle handle) override;
    // Null for an unregistered handle and for an asset flagged Missing or Invalid.
    Ref<Asset> GetAsset(AssetHandle handle) override;
    // Main thread. The placeholder of the recorded type until SyncWithAssetThread took the load over. A
    // load that failed on the asset thread is queued again only once its file's time changed.
    AsyncAssetResult GetAssetAsync(AssetHandle handle) override;
    void AddMemoryOnlyAsset(Ref<Asset> asset) override;
    // Main thread. An asset whose type has reload sources reloads those instead, true when any reloaded
    // (meshes reload their source and follow as its dependants).
    bool ReloadData(AssetHandle handle) override;
    // The assets a type's asset reloads in its place, in order; none means the asset reloads itself. The area
    // of the type installs it at start-up (the renderer's meshes and clips).
    using ReloadSources = std::vector<AssetHandle> (*)(EditorAssetManager& manager, const Asset& asset);
    static void SetReloadSources(AssetType type, ReloadSources sources);
    // Main thread. Queues nothing while a load of the handle is queued.
    void ReloadDataAsync(AssetHandle handle) override;
    // Main thread. Reloads when the file's time differs from the record's.
    bool EnsureCurrent(AssetHandle handle) override;
    bool EnsureAllLoadedCurrent() override;
    bool IsAssetHandleValid(AssetHandle handle) override;
    Ref<Asset> GetMemoryAsset(AssetHandle handle) override;
    bool IsAssetLoaded(AssetHandle handle) override;
    bool IsAssetValid(AssetHandle handle) override;
    // True when a registered asset's file is gone; false for memory-only and unregistered handles.
    bool IsAssetMissing(AssetHandle handle) override;
    bool IsMemoryAsset(AssetHandle handle) override;
    bool IsPhysicalAsset(AssetHandle handle) override;
    // Main thread. The record stays registered but no longer counts as loaded: the next get loads again.
    void UnloadAsset(AssetHandle handle) override;
    // Main thread. The registry file loses the entry at the next write.
    void RemoveAsset(AssetHandle handle) override;

    // A dependency of 0 only marks the handle's dependencies as known (none).
    void RegisterDependency(AssetHandle dependency, AssetHandle handle) override;
    void DeregisterDependency(AssetHandle dependency, AssetHandle handle) override;
    void DeregisterDependencies(AssetHandle handle) override;
    // Asks the type's serializer the first time for a registered handle.
    std::unordered_set<AssetHandle> GetDependencies(AssetHandle handle) override;

    // Main thread, once per frame: takes over what the asset thread finished (and the loads it failed),
    // hands it the new state of the loaded table, tells the dependants.
    void SyncWithAssetThread() override;
    std::unordered_set<AssetHandle> GetAllAssetsWithType(AssetType type) override;
    // Main thread.
    const AssetMap& GetLoadedAssets() override { return m_LoadedAssets; }

    // A copy of the registry record; NullAssetMetadata for an unregistered handle. Any thread.
    AssetMetadata GetMetadata(AssetHandle handle) const;
    // Inserts or replaces the record under its handle; false, after a warning, when its path leaves the
    // asset directory (nothing stored). '\' in the path counts as '/'.
    bool SetMetadata(AssetHandle handle, const AssetMetadata& metadata);
    // Every record, copied. Any thread.
    AssetRegistryMap GetAssetRegistry() const;

    // The asset's file under the active project's asset directory, links resolved; the asset directory for a
    // record without a path (the null metadata). Nothing, after a warning, for a path that leaves it.
    std::optional<std::filesystem::path> GetFileSystemPath(const AssetMetadata& metadata) const;
    // The same as text; empty when refused.
    std::string GetFileSystemPathString(const AssetMetadata& metadata) const;
    std::optional<std::filesystem::path> GetFileSystemPathFromHandle(AssetHandle handle) const;

    // The path relative to the asset directory when it names a place inside it, else its normal form.
    std::filesystem::path GetRelativePath(const std::filesystem::path& path) const;
    // The registered handle of the file (any form of its path); 0 when none.
    AssetHandle GetAssetHandleFromFilePath(const std::filesystem::path& path) const;
    // Main thread. Registers the file under a new handle unless it is registered; 0 for a file whose type is
    // not known by its extension or whose path leaves the asset directory. The registry file is not written.
    AssetHandle ImportAsset(const std::filesystem::path& path);
    // Imports every file below the directory, depth first; directory links are not followed.
    void ProcessDirectory(const std::filesystem::path& directory);
    // ProcessDirectory of the asset directory, then WriteRegistryToFile.
    void ReloadAssets();

    // Reads one registry file into the registry; registryHandle 0 for the project's own.
    void LoadAssetRegistry(const std::filesystem::path& path, uint64_t registryHandle);
    // Reads every other ".tvr" file below the asset directory, except the audio command registries.
    void LoadExternalRegistries();
    // Writes the project registry's own entries whose file exists, sorted by handle. A failed write keeps the
    // old file.
    void WriteRegistryToFile() const;

    static AssetType GetAssetTypeFromPath(const std::filesystem::path& path);
    static AssetType GetAssetTypeFromExtension(std::string_view extension);

    // The asset thread object; for tests.
    const Ref<EditorAssetSystem>& GetAssetThread() const { return m_AssetThread; }

private:
    Ref<Asset> LoadAsset(AssetHandle handle);
    void UpdateDependents(AssetHandle handle);
    void StoreLoaded(const Ref<Asset>& asset);
    // registryHandle: nothing takes the file's own root "Handle" (external registries).
    void ReadRegistryText(const std::filesystem::path& path, const std::string& text,
                          std::optional<uint64_t> registryHandle);
    bool IsRegistered(AssetHandle handle) const;
    // With the registry lock held alone: drops the record's path from the index, handing it to another
    // record of the same path if there is one.
    void UnindexPath(AssetHandle handle, const std::filesystem::path& path);
    void KeepBackup(const std::filesystem::path& path, const std::string& text) const;
    std::filesystem::path GetAbsolutePath(const AssetMetadata& metadata) const;

    AssetMap m_LoadedAssets;
    MemoryAssetTable m_MemoryAssets;
    mutable std::shared_mutex m_DependencyMutex;
    std::unordered_map<AssetHandle, std::unordered_set<AssetHandle>> m_AssetDependents;
    std::unordered_map<AssetHandle, std::unordered_set<AssetHandle>> m_AssetDependencies;
    Ref<EditorAssetSystem> m_AssetThread;
    mutable std::shared_mutex m_RegistryMutex;
    AssetRegistryMap m_AssetRegistry;
    // Under the registry lock: a registered handle of every FilePath (its generic text), so the file walk
    // of construction finds registered files without a pass over the whole registry per file.
    std::unordered_map<std::string, AssetHandle> m_PathIndex;

    // Main thread: loads that failed on the asset thread, with the file time they saw. Queued again only
    // once the file's time changed.
    std::unordered_map<AssetHandle, uint64_t> m_FailedLoads;
    // What the asset thread's copy of m_LoadedAssets lacks since the last sync.
    std::vector<Ref<Asset>> m_LoadedSinceSync;
    bool m_LoadedRemovedSinceSync = false;

    std::filesystem::path m_AssetDirectory;        // of the project active at construction
    // Its canonical form, made once when the directory exists at construction (else each path resolves it).
    std::filesystem::path m_AssetRoot;
    std::filesystem::path m_RegistryPath;          // the project registry file
    std::filesystem::path m_AudioRegistryPath;     // never read as an asset registry
    bool m_AssetDirectoryExists = false;

    std::optional<std::filesystem::path> Confine(const AssetMetadata& metadata) const;
};

} // namespace Tovin

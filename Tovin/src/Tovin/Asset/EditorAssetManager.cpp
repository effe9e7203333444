/*
 * Keeps a project's assets reachable by handle: a registry of records says which file each handle
 * stands for, and a table holds what has been loaded from those files. A get tries the memory-only
 * assets first, then the record, then the loaded table, and reads the file last. Asynchronous
 * loads go to the asset thread with the record marked Loading, and SyncWithAssetThread later takes
 * the results into the table, settles the record and tells the dependants. Records are copied out,
 * changed and written back through SetMetadata, which also keeps the path index in step. A loaded
 * asset and its record's IsDataLoaded flag have to change together, because the gets look at both.
 */
#include "Tovin/Asset/EditorAssetManager.h"

#include <mutex>

#include "Tovin/Asset/AssetExtensions.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Asset/AssetRegistryFile.h"
#include "Tovin/Asset/AssetReloadedEvent.h"
#include "Tovin/Asset/AssetThreading.h"
#include "Tovin/Asset/EditorAssetSystem.h"
#include "Tovin/Core/ApplicationSink.h"
#include "Tovin/Core/Assert.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Core/PerformanceProfiler.h"
#include "Tovin/Core/StringUtils.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

namespace {
    // The profiler keys its table by the name's address: one text per scope.
    constexpr const char* GetAssetScope = "AssetManager::GetAsset";
    constexpr const char* GetAssetAsyncScope = "AssetManager::GetAssetAsync";
    constexpr const char* IsAssetValidScope = "AssetManager::IsAssetValid";
    constexpr const char* IsAssetMissingScope = "AssetManager::IsAssetMissing";

    // A null asset counts as unusable, so callers can pass a load result straight in.
    bool IsUsable(const Ref<Asset>& asset)
    {
        return asset && !asset->IsFlagSet(AssetFlag::Missing) && !asset->IsFlagSet(AssetFlag::Invalid);
    }

    // Function-local: the areas install their routes during static initialisation.
    std::unordered_map<AssetType, EditorAssetManager::ReloadSources>& ReloadSourcesByType()
    {
        static std::unordered_map<AssetType, EditorAssetManager::ReloadSources> routes;
        return routes;
    }
}

// Without an asset directory the constructor stops early: the registry stays empty and no file is
// imported or written, but the asset thread object exists, so the other methods and Shutdown can
// still use it.
EditorAssetManager::EditorAssetManager()
{
    Ref<Project> project = Project::GetActive();
    m_AssetDirectory = Project::GetAssetDirectory();
    if (project) {
        m_RegistryPath = project->Config.ProjectDirectory / project->Config.AssetRegistryPath;
        m_AudioRegistryPath = project->Config.ProjectDirectory / project->Config.AudioCommandsRegistryPath;
    }

    m_AssetThread = Ref<EditorAssetSystem>::Create(*this, m_AssetDirectory);
    AssetImporter::Init();

    std::error_code error;
    // The error_code overload reports an unreadable path as "not a directory" instead of throwing
    // out of the constructor.
    m_AssetDirectoryExists = !m_AssetDirectory.empty() && std::filesystem::is_directory(m_AssetDirectory, error);
    if (!m_AssetDirectoryExists) {
        TV_CORE_WARN_TAG("AssetManager", "Asset directory {} does not exist", m_AssetDirectory.string());
        return;
    }
    // Set before the first record comes in, because SetMetadata confines paths through Confine,
    // which uses this root when it is not empty.
    m_AssetRoot = CanonicalAssetRoot(m_AssetDirectory);

    TV_CORE_INFO_TAG("AssetManager", "Loading Asset Registry");
    // Registries are read before ReloadAssets walks the files. In the other order ImportAsset
    // would find no record for a registered file and give it a second handle.
    LoadAssetRegistry(m_RegistryPath, 0);
    size_t count = 0;
    {
        // The lock is confined to this block: ReloadAssets below reaches SetMetadata, which takes
        // the same mutex exclusively, and a std::shared_mutex must not be locked again by the
        // thread that holds it.
        std::shared_lock lock(m_RegistryMutex);
        count = m_AssetRegistry.size();
    }
    TV_CORE_INFO_TAG("AssetManager", "Loaded {} asset entries", count);
    LoadExternalRegistries();
    ReloadAssets();
}

EditorAssetManager::~EditorAssetManager() = default;

void EditorAssetManager::Shutdown()
{
    TV_ASSERT_MAIN_THREAD();
    m_AssetThread->Shutdown();
    WriteRegistryToFile();
    // UnloadAsset erases from this table, which would invalidate the iterator of a plain loop, so
    // each round starts again at begin(). The handle is passed by value and outlives its erased
    // entry.
    while (!m_LoadedAssets.empty())
        UnloadAsset(m_LoadedAssets.begin()->first);
    m_MemoryAssets.Clear();
    m_FailedLoads.clear();
    m_LoadedSinceSync.clear();
    // Reset after the loop, since each UnloadAsset that removed something set it again.
    m_LoadedRemovedSinceSync = false;
}

AssetType EditorAssetManager::GetAssetType(AssetHandle handle)
{
    if (!IsAssetHandleValid(handle))
        return AssetType::None;
    if (Ref<Asset> memoryAsset = GetMemoryAsset(handle))
        return memoryAsset->GetAssetType();
    return GetMetadata(handle).Type;
}

Ref<Asset> EditorAssetManager::GetAsset(AssetHandle handle)
{
    ProfilerScope scope(GetAssetScope, AssetThreading::GetProfiler());
    Ref<Asset> asset = LoadAsset(handle);
    if (!IsUsable(asset))
        return nullptr;
    return asset; // moved, not copied: no second count change
}

// Returns what was found or loaded without looking at its flags; GetAsset and IsAssetValid apply
// IsUsable to the result. On the main thread the file is read before the call returns.
Ref<Asset> EditorAssetManager::LoadAsset(AssetHandle handle)
{
    if (Ref<Asset> memoryAsset = GetMemoryAsset(handle))
        return memoryAsset;
    AssetMetadata metadata = GetMetadata(handle);
    if (!metadata.IsValid())
        return nullptr;

    // Other threads never touch the loaded table, which the main thread changes while they run.
    if (!IsMainThread())
        return m_AssetThread->GetAsset(metadata);

    // The flag alone is not enough: if the table has no entry, control falls through and the file
    // is loaded again.
    if (metadata.IsDataLoaded) {
        if (auto it = m_LoadedAssets.find(handle); it != m_LoadedAssets.end())
            return it->second;
    }

    const std::string path = metadata.FilePath.string();
    TV_CORE_INFO_TAG("AssetManager", "LOADING ASSET - {}", path);
    Ref<Asset> asset;
    // A failure here changes neither the record nor m_FailedLoads, so the next main-thread get
    // tries the file again, unlike a failure on the asset thread.
    if (!AssetImporter::TryLoadData(metadata, asset) || !asset) {
        TV_CORE_ERROR_TAG("AssetManager", "Failed to load asset {}", path);
        return asset;
    }
    // StoreLoaded files the asset under its own Handle, so the handle must be set first.
    asset->Handle = handle;
    StoreLoaded(asset);
    metadata.IsDataLoaded = true;
    // EnsureCurrent compares this time with the file's; without it the asset just loaded would
    // look changed.
    metadata.FileLastWriteTime = FileSystem::GetLastWriteTime(GetAbsolutePath(metadata));
    SetMetadata(handle, metadata);
    m_FailedLoads.erase(handle);
    TV_CORE_INFO_TAG("AssetManager", "Finished loading asset {}", path);
    return asset;
}

// The bool in the result tells the real asset (true) from a placeholder or null (false). The call
// never waits for a file; callers ask again after a later sync.
AsyncAssetResult EditorAssetManager::GetAssetAsync(AssetHandle handle)
{
    TV_ASSERT_MAIN_THREAD();
    ProfilerScope scope(GetAssetAsyncScope, AssetThreading::GetProfiler());
    if (Ref<Asset> memoryAsset = GetMemoryAsset(handle))
        return { memoryAsset, true };
    AssetMetadata metadata = GetMetadata(handle);
    if (!metadata.IsValid())
        return { nullptr, false };
    if (metadata.IsDataLoaded) {
        if (auto it = m_LoadedAssets.find(handle); it != m_LoadedAssets.end())
            return { it->second, true };
    }

    if (metadata.Status != AssetStatus::Loading) {
        bool queue = true;
        if (auto failed = m_FailedLoads.find(handle); failed != m_FailedLoads.end()) {
            // For example, a load that failed when the file's time was 100 is not queued while the
            // time stays 100. Once it reads 140, or an earlier value such as 90, the entry is
            // dropped and the load is queued.
            queue = FileSystem::GetLastWriteTime(GetAbsolutePath(metadata)) != failed->second;
            if (queue)
                m_FailedLoads.erase(failed);
        }
        if (queue) {
            // Loading in the record keeps the next request from queueing the same handle again;
            // SyncWithAssetThread replaces it with Ready or None.
            metadata.Status = AssetStatus::Loading;
            SetMetadata(handle, metadata);
            m_AssetThread->QueueAssetLoad(metadata);
        }
    }
    return { AssetManager::GetPlaceholderAsset(metadata.Type), false };
}

void EditorAssetManager::AddMemoryOnlyAsset(Ref<Asset> asset)
{
    m_MemoryAssets.Add(std::move(asset));
}

// A second call for the same type replaces the earlier route.
void EditorAssetManager::SetReloadSources(AssetType type, ReloadSources sources) { ReloadSourcesByType()[type] = sources; }

// Works in place of the cached asset: the new one is stored under the same handle, then dependants
// are told, then the event goes out. If the load fails, the table and the record keep what they
// had.
bool EditorAssetManager::ReloadData(AssetHandle handle)
{
    TV_ASSERT_MAIN_THREAD();
    AssetMetadata metadata = GetMetadata(handle);
    if (!metadata.IsValid()) {
        TV_CORE_ERROR("Trying to reload invalid asset");
        return false;
    }

    // The route needs the asset's content, so one that is not loaded yet is loaded here. When that
    // gives null, no route is asked and the file is tried directly below.
    Ref<Asset> asset = GetAsset(handle);
    if (asset) {
        auto route = ReloadSourcesByType().find(asset->GetAssetType());
        const std::vector<AssetHandle> sources =
            route != ReloadSourcesByType().end() ? route->second(*this, *asset) : std::vector<AssetHandle>();
        if (!sources.empty()) {
            bool reloaded = false;
            // The reload stands left of || so that it runs for each source even after one
            // succeeded. Results of true then false give true.
            for (AssetHandle source : sources)
                reloaded = ReloadData(source) || reloaded;
            return reloaded;
        }
    }

    const std::string path = metadata.FilePath.string();
    TV_CORE_INFO_TAG("AssetManager", "RELOADING ASSET - {}", path);
    if (!AssetImporter::TryLoadData(metadata, asset) || !asset) {
        TV_CORE_ERROR_TAG("AssetManager", "Failed to reload asset {}", path);
        return false;
    }
    asset->Handle = handle;
    StoreLoaded(asset);
    // The record as it is now: a queued load may have changed its status meanwhile.
    metadata = GetMetadata(handle);
    metadata.FileLastWriteTime = FileSystem::GetLastWriteTime(GetAbsolutePath(metadata));
    metadata.IsDataLoaded = true;
    SetMetadata(handle, metadata);
    m_FailedLoads.erase(handle);
    TV_CORE_INFO_TAG("AssetManager", "Finished reloading asset {}", path);
    // Comes after StoreLoaded and SetMetadata, so a dependant that gets the handle in its callback
    // receives the new asset and not the old one.
    UpdateDependents(handle);
    if (const ApplicationSink* sink = ApplicationSink::Get()) {
        AssetReloadedEvent event(handle);
        sink->Dispatch(event);
    }
    return true;
}

// The loaded asset and its IsDataLoaded flag stay as they are, so gets keep serving the old asset
// until the sync stores the new one.
void EditorAssetManager::ReloadDataAsync(AssetHandle handle)
{
    TV_ASSERT_MAIN_THREAD();
    AssetMetadata metadata = GetMetadata(handle);
    if (!metadata.IsValid()) {
        TV_CORE_ERROR("Trying to reload invalid asset");
        return;
    }
    if (metadata.Status == AssetStatus::Loading)
        return;
    // An explicit request overrides the wait for a changed file: the earlier failure is forgotten
    // and the load is queued even if the file's time is the same.
    m_FailedLoads.erase(handle);
    m_AssetThread->QueueAssetLoad(metadata);
    metadata.Status = AssetStatus::Loading;
    SetMetadata(handle, metadata);
}

bool EditorAssetManager::EnsureCurrent(AssetHandle handle)
{
    const AssetMetadata metadata = GetMetadata(handle);
    if (!metadata.IsValid())
        return false;
    const std::filesystem::path path = GetAbsolutePath(metadata);
    // Tests for a different time, not a later one: with 200 in the record, a file restored with
    // time 150 is reloaded too. A file that is gone leaves the loaded asset in place.
    if (!FileSystem::Exists(path) || FileSystem::GetLastWriteTime(path) == metadata.FileLastWriteTime)
        return false;
    return ReloadData(handle);
}

bool EditorAssetManager::EnsureAllLoadedCurrent()
{
    TV_ASSERT_MAIN_THREAD();
    // Reloads replace entries of the loaded table, so the handles are taken first.
    std::vector<AssetHandle> handles;
    handles.reserve(m_LoadedAssets.size());
    for (const auto& [handle, asset] : m_LoadedAssets)
        handles.push_back(handle);
    bool any = false;
    // EnsureCurrent stands left of || so that one reload does not keep the remaining handles from
    // being checked.
    for (AssetHandle handle : handles)
        any = EnsureCurrent(handle) || any;
    return any;
}

bool EditorAssetManager::IsAssetHandleValid(AssetHandle handle)
{
    if (handle == 0)
        return false;
    return IsMemoryAsset(handle) || IsRegistered(handle);
}

bool EditorAssetManager::IsRegistered(AssetHandle handle) const
{
    std::shared_lock lock(m_RegistryMutex);
    return m_AssetRegistry.contains(handle);
}

Ref<Asset> EditorAssetManager::GetMemoryAsset(AssetHandle handle)
{
    return m_MemoryAssets.Get(handle);
}

bool EditorAssetManager::IsAssetLoaded(AssetHandle handle)
{
    TV_ASSERT_MAIN_THREAD();
    return m_LoadedAssets.contains(handle);
}

// Not a mere look-up: an asset that is not loaded yet is loaded to find out.
bool EditorAssetManager::IsAssetValid(AssetHandle handle)
{
    ProfilerScope scope(IsAssetValidScope, AssetThreading::GetProfiler());
    return IsUsable(LoadAsset(handle));
}

bool EditorAssetManager::IsAssetMissing(AssetHandle handle)
{
    ProfilerScope scope(IsAssetMissingScope, AssetThreading::GetProfiler());
    if (IsMemoryAsset(handle))
        return false;
    // Nothing is loaded. An unregistered handle gives the null record, whose empty path makes
    // GetAbsolutePath return the asset directory, so it is the directory that is tested.
    return !FileSystem::Exists(GetAbsolutePath(GetMetadata(handle)));
}

bool EditorAssetManager::IsMemoryAsset(AssetHandle handle)
{
    return m_MemoryAssets.Contains(handle);
}

// The plain opposite of IsMemoryAsset, so a handle that is not registered at all also gives true.
bool EditorAssetManager::IsPhysicalAsset(AssetHandle handle) { return !IsMemoryAsset(handle); }

void EditorAssetManager::UnloadAsset(AssetHandle handle)
{
    TV_ASSERT_MAIN_THREAD();
    m_MemoryAssets.Remove(handle);
    if (m_LoadedAssets.erase(handle) == 0)
        return;
    // Additions can be handed to the asset thread one by one, a removal cannot; this makes the
    // next sync hand over the whole table.
    m_LoadedRemovedSinceSync = true;
    // Without this the record would still say loaded while the table holds nothing, and no get could load it.
    std::unique_lock lock(m_RegistryMutex);
    if (auto it = m_AssetRegistry.find(handle); it != m_AssetRegistry.end()) {
        it->second.IsDataLoaded = false;
        it->second.Status = AssetStatus::None;
    }
}

void EditorAssetManager::RemoveAsset(AssetHandle handle)
{
    // Called before the lock is taken, because UnloadAsset locks the same mutex itself.
    UnloadAsset(handle);
    m_FailedLoads.erase(handle);
    std::unique_lock lock(m_RegistryMutex);
    if (auto it = m_AssetRegistry.find(handle); it != m_AssetRegistry.end()) {
        // A copy, since erasing the record destroys its path. The erase has to come before
        // UnindexPath, which searches the remaining records for another owner of the path.
        const std::filesystem::path path = it->second.FilePath;
        m_AssetRegistry.erase(it);
        UnindexPath(handle, path);
    }
}

// Say handles 7 and 9 both name "a.png" and the index holds 7. Dropping 7 hands the path to 9;
// dropping 9 leaves the index alone. The record of the given handle must already be erased or
// moved to its new path, or the search could pick that same handle again.
void EditorAssetManager::UnindexPath(AssetHandle handle, const std::filesystem::path& path)
{
    auto indexed = m_PathIndex.find(path.generic_string());
    if (indexed == m_PathIndex.end() || indexed->second != handle)
        return;
    m_PathIndex.erase(indexed);
    for (const auto& [other, metadata] : m_AssetRegistry) {
        if (metadata.FilePath == path) {
            m_PathIndex.emplace(path.generic_string(), other);
            return;
        }
    }
}

// Each link is kept in both directions: the dependants serve UpdateDependents, the dependencies
// serve GetDependencies and the removal of links. Both maps change under one exclusive lock, so
// readers never see half a link.
void EditorAssetManager::RegisterDependency(AssetHandle dependency, AssetHandle handle)
{
    std::unique_lock lock(m_DependencyMutex);
    if (dependency != 0) {
        m_AssetDependents[dependency].insert(handle);
        m_AssetDependencies[handle].insert(dependency);
    } else {
        // The empty entry has a meaning: GetDependencies finds it and answers "none" without
        // asking the serializer. An existing entry keeps its content.
        m_AssetDependencies.try_emplace(handle);
    }
}

void EditorAssetManager::DeregisterDependency(AssetHandle dependency, AssetHandle handle)
{
    if (dependency == 0)
        return;
    std::unique_lock lock(m_DependencyMutex);
    m_AssetDependents[dependency].erase(handle);
    // The set stays even when it becomes empty, so the dependencies still count as known.
    m_AssetDependencies[handle].erase(dependency);
}

void EditorAssetManager::DeregisterDependencies(AssetHandle handle)
{
    std::unique_lock lock(m_DependencyMutex);
    auto it = m_AssetDependencies.find(handle);
    if (it == m_AssetDependencies.end())
        return;
    for (AssetHandle dependency : it->second)
        m_AssetDependents[dependency].erase(handle);
    // The whole entry goes, so the handle's dependencies are unknown again and the next
    // GetDependencies asks the serializer. Links in which other assets depend on this handle
    // remain.
    m_AssetDependencies.erase(it);
}

std::unordered_set<AssetHandle> EditorAssetManager::GetDependencies(AssetHandle handle)
{
    {
        std::shared_lock lock(m_DependencyMutex);
        if (auto it = m_AssetDependencies.find(handle); it != m_AssetDependencies.end())
            return it->second;
    }
    // The serializer calls back into RegisterDependency, so the lock is not held here.
    const AssetMetadata metadata = GetMetadata(handle);
    if (metadata.IsValid()) {
        AssetImporter::RegisterDependencies(metadata);
        std::shared_lock lock(m_DependencyMutex);
        auto it = m_AssetDependencies.find(handle);
        // The serializer may have registered nothing, in which case there is no entry to return.
        return it != m_AssetDependencies.end() ? it->second : std::unordered_set<AssetHandle>();
    }
    std::unique_lock lock(m_DependencyMutex);
    // An unregistered handle, such as that of a memory-only asset, has no record to ask a
    // serializer with. The entry made here lets the next call return from the first look-up.
    m_AssetDependencies.try_emplace(handle);
    return {};
}

// The dependants are copied so that the lock is free while the callbacks run: they may register or
// drop dependencies, which takes the lock exclusively and may change the set.
void EditorAssetManager::UpdateDependents(AssetHandle handle)
{
    std::unordered_set<AssetHandle> dependents;
    {
        std::shared_lock lock(m_DependencyMutex);
        if (auto it = m_AssetDependents.find(handle); it != m_AssetDependents.end())
            dependents = it->second;
    }
    for (AssetHandle dependent : dependents) {
        // GetAsset would load a dependant that is not in the table; one not loaded has no state to
        // update.
        if (!IsAssetLoaded(dependent))
            continue;
        if (Ref<Asset> asset = GetAsset(dependent))
            asset->OnDependencyUpdated(handle);
    }
}

void EditorAssetManager::SyncWithAssetThread()
{
    TV_ASSERT_MAIN_THREAD();
    EditorAssetResults results;
    m_AssetThread->RetrieveReadyAssets(results);
    for (const EditorAssetLoadResponse& response : results.Ready) {
        const AssetHandle handle = response.Metadata.Handle;
        // The record is read anew, not taken from the response, because it may have changed or
        // been removed since the load was queued.
        AssetMetadata metadata = GetMetadata(handle);
        if (!metadata.IsValid())
            continue; // removed while it loaded
        StoreLoaded(response.Asset);
        metadata.Status = AssetStatus::Ready;
        metadata.IsDataLoaded = true;
        metadata.FileLastWriteTime = response.Metadata.FileLastWriteTime;
        SetMetadata(handle, metadata);
        m_FailedLoads.erase(handle);
    }
    for (const EditorAssetLoadFailure& failure : results.Failed) {
        const AssetHandle handle = failure.Metadata.Handle;
        AssetMetadata metadata = GetMetadata(handle);
        if (!metadata.IsValid())
            continue;
        // Not Loading for ever: a later request may load again once the file changed.
        metadata.Status = AssetStatus::None;
        if (metadata.IsDataLoaded)
            metadata.FileLastWriteTime = failure.FileLastWriteTime; // the loaded asset stays; no retry each check
        SetMetadata(handle, metadata);
        m_FailedLoads[handle] = failure.FileLastWriteTime;
    }

    // Additions are handed over alone, so arriving assets cost one entry each rather than a copy of the
    // whole table per frame.
    if (m_LoadedRemovedSinceSync)
        m_AssetThread->UpdateLoadedAssetList(m_LoadedAssets);
    else if (!m_LoadedSinceSync.empty())
        m_AssetThread->AddLoadedAssets(m_LoadedSinceSync);
    // Clearing the additions is right after either branch: the full table already contains them.
    m_LoadedSinceSync.clear();
    m_LoadedRemovedSinceSync = false;

    // A second loop, so that the whole batch is in the table before a callback runs. If an asset
    // and its dependency arrive together, the callback finds both new. Assets that callbacks load
    // are noted after the clear above and go over at the next sync.
    for (const EditorAssetLoadResponse& response : results.Ready)
        UpdateDependents(response.Metadata.Handle);
}

std::unordered_set<AssetHandle> EditorAssetManager::GetAllAssetsWithType(AssetType type)
{
    std::unordered_set<AssetHandle> handles;
    // The memory-only table is read before the registry lock is taken, so the two locks are not
    // held together. The set removes a handle found in both.
    m_MemoryAssets.CollectOfType(type, handles);
    std::shared_lock lock(m_RegistryMutex);
    for (const auto& [handle, metadata] : m_AssetRegistry) {
        if (metadata.Type == type)
            handles.insert(handle);
    }
    return handles;
}

// Returns a copy, which stays usable after the lock is released; changing it has no effect until
// it goes through SetMetadata.
AssetMetadata EditorAssetManager::GetMetadata(AssetHandle handle) const
{
    std::shared_lock lock(m_RegistryMutex);
    auto it = m_AssetRegistry.find(handle);
    return it != m_AssetRegistry.end() ? it->second : NullAssetMetadata;
}

bool EditorAssetManager::SetMetadata(AssetHandle handle, const AssetMetadata& metadata)
{
    AssetMetadata stored = metadata;
    stored.FilePath = NormalizeAssetPath(metadata.FilePath);
    // Checked before the registry is touched, so a refused path leaves an earlier record of the
    // handle as it was.
    if (!Confine(stored))
        return false;
    std::unique_lock lock(m_RegistryMutex);
    AssetMetadata& slot = m_AssetRegistry[handle];
    // A new handle gets an empty record from operator[] above, so its path differs and is indexed
    // here. Updates of status or time keep the path and skip the index work.
    if (slot.FilePath != stored.FilePath) {
        const std::filesystem::path previous = slot.FilePath;
        // The new record is written before UnindexPath runs. When handle 7 moves from "a.png" to
        // "b.png", the search for another owner of "a.png" must no longer find 7 there.
        // try_emplace then leaves "b.png" with an owner it already has.
        slot = std::move(stored);
        UnindexPath(handle, previous);
        m_PathIndex.try_emplace(slot.FilePath.generic_string(), handle);
    } else {
        slot = std::move(stored);
    }
    return true;
}

AssetRegistryMap EditorAssetManager::GetAssetRegistry() const
{
    std::shared_lock lock(m_RegistryMutex);
    return m_AssetRegistry;
}

// Joins the paths without resolving links or checking confinement; GetFileSystemPath is the
// checked form.
std::filesystem::path EditorAssetManager::GetAbsolutePath(const AssetMetadata& metadata) const
{
    return metadata.FilePath.empty() ? m_AssetDirectory : m_AssetDirectory / metadata.FilePath;
}

std::optional<std::filesystem::path> EditorAssetManager::GetFileSystemPath(const AssetMetadata& metadata) const
{
    if (metadata.FilePath.empty())
        return m_AssetDirectory;
    return Confine(metadata);
}

// Uses the canonical root made at construction if there is one, else starts from the plain asset
// directory on each call.
std::optional<std::filesystem::path> EditorAssetManager::Confine(const AssetMetadata& metadata) const
{
    return m_AssetRoot.empty() ? ConfineAssetPath(m_AssetDirectory, metadata) : ConfineToAssetRoot(m_AssetRoot, metadata);
}

std::string EditorAssetManager::GetFileSystemPathString(const AssetMetadata& metadata) const
{
    const std::optional<std::filesystem::path> path = GetFileSystemPath(metadata);
    return path ? path->string() : std::string();
}

std::optional<std::filesystem::path> EditorAssetManager::GetFileSystemPathFromHandle(AssetHandle handle) const
{
    return GetFileSystemPath(GetMetadata(handle));
}

std::filesystem::path EditorAssetManager::GetRelativePath(const std::filesystem::path& path) const
{
    const std::filesystem::path normal = NormalizeAssetPath(path);
    const std::string directory = m_AssetDirectory.string();
    // A path that does not contain the directory's text is returned as it is. That matters for
    // "t/a.png", already relative to the asset directory: std::filesystem::relative would resolve
    // it against the working directory.
    if (directory.empty() || normal.string().find(directory) == std::string::npos)
        return normal;
    std::error_code error;
    // With "/p/assets" as the directory, "/p/assets/t/a.png" becomes "t/a.png". An error or an
    // empty result, as between different drives, falls back to the normal form.
    std::filesystem::path relative = std::filesystem::relative(normal, m_AssetDirectory, error);
    return error || relative.empty() ? normal : relative;
}

AssetHandle EditorAssetManager::GetAssetHandleFromFilePath(const std::filesystem::path& path) const
{
    // The index is keyed by generic text with '/' separators, so the look-up has to use the same
    // form.
    const std::string relative = GetRelativePath(path).generic_string();
    std::shared_lock lock(m_RegistryMutex);
    auto it = m_PathIndex.find(relative);
    return it != m_PathIndex.end() ? it->second : AssetHandle(0);
}

AssetHandle EditorAssetManager::ImportAsset(const std::filesystem::path& path)
{
    const std::filesystem::path relative = GetRelativePath(path);
    // Asked before the type, so a registered file keeps its handle even if its extension is not
    // known.
    if (AssetHandle existing = GetAssetHandleFromFilePath(relative))
        return existing;
    const AssetType type = GetAssetTypeFromPath(relative);
    if (type == AssetType::None)
        return 0;

    AssetMetadata metadata;
    metadata.Handle = AssetHandle();
    metadata.Type = type;
    metadata.FilePath = relative;
    metadata.FileLastWriteTime = FileSystem::GetLastWriteTime(GetAbsolutePath(metadata));
    // SetMetadata has the last word on the path: when it refuses, the new handle is dropped and 0
    // is returned.
    return SetMetadata(metadata.Handle, metadata) ? metadata.Handle : AssetHandle(0);
}

void EditorAssetManager::ProcessDirectory(const std::filesystem::path& directory)
{
    std::error_code error;
    // With error codes, a directory that cannot be opened or read further ends its own walk
    // without an exception, and the parent's walk goes on.
    for (auto it = std::filesystem::directory_iterator(directory, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        // A link to a directory is not followed: one pointing at an ancestor would never end.
        std::error_code ignored;
        // is_directory follows links, so a linked directory gets in here too and needs the second
        // test. The continue then keeps it from being passed to ImportAsset as a file.
        if (it->is_directory(ignored)) {
            if (!it->is_symlink(ignored))
                ProcessDirectory(it->path());
            continue;
        }
        ImportAsset(it->path());
    }
}

void EditorAssetManager::ReloadAssets()
{
    ProcessDirectory(m_AssetDirectory);
    WriteRegistryToFile();
}

AssetType EditorAssetManager::GetAssetTypeFromPath(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    // The extension starts at the last dot and includes it: "rock.low.tchull" gives ".tchull". A
    // name such as ".tchull" counts as an extension as a whole, where path::extension() would give
    // nothing.
    return dot == std::string::npos ? AssetType::None : GetAssetTypeFromExtension(std::string_view(name).substr(dot));
}

AssetType EditorAssetManager::GetAssetTypeFromExtension(std::string_view extension)
{
    // Lower-cased first, so ".TCHULL" and ".tchull" give the same type.
    return GetAssetTypeForExtension(Utils::ToLowerCopy(extension));
}

// Needs a non-null asset whose Handle is set, and replaces what the table held under it; those who
// still hold a Ref to the old asset keep it alive. The record is left to the caller, who must set
// IsDataLoaded.
void EditorAssetManager::StoreLoaded(const Ref<Asset>& asset)
{
    TV_ASSERT_MAIN_THREAD();
    m_LoadedSinceSync.push_back(asset);
    m_LoadedAssets[asset->Handle] = asset;
}

} // namespace Tovin

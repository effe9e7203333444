/*
 * Loads assets on a background thread and collects the outcomes for the manager to take over in
 * batches. Queued records go through TryLoadData, which files a success or a failure in
 * m_ReadyAssets until RetrieveReadyAssets swaps the batch out. The table copy filled by
 * UpdateLoadedAssetList and AddLoadedAssets is where GetAsset looks first, and it also names the
 * files the thread watches for changes. When GetAsset finds nothing, it loads on the calling
 * thread and the result is filed the same way.
 */
#include "Tovin/Asset/EditorAssetSystem.h"

#include <chrono>

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetReloadedEvent.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/ApplicationSink.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/Log.h"

namespace Tovin {

namespace {
    constexpr auto FileCheckInterval = std::chrono::milliseconds(100);
}

EditorAssetSystem::EditorAssetSystem(const EditorAssetManager& manager, std::filesystem::path assetDirectory)
    : m_Manager(manager), m_AssetDirectory(std::move(assetDirectory))
{
    m_Queue.Start(
        [this](const AssetMetadata& metadata) {
            // A record without a handle is dropped silently here; TryLoadData would log it as an
            // error.
            if (metadata.Handle != 0)
                TryLoadData(metadata);
        },
        [this] { CheckLoadedFiles(); }, FileCheckInterval);
}

EditorAssetSystem::~EditorAssetSystem() { StopAndWait(); }

void EditorAssetSystem::QueueAssetLoad(const AssetMetadata& metadata) { m_Queue.Push(metadata); }

Ref<Asset> EditorAssetSystem::GetAsset(const AssetMetadata& metadata)
{
    {
        std::scoped_lock lock(m_LoadedMutex);
        if (auto it = m_ManagerLoadedAssets.find(metadata.Handle); it != m_ManagerLoadedAssets.end())
            return it->second;
    }
    {
        // Catches a load that has finished but has not been retrieved, which would otherwise run
        // again. Failures are not consulted, so a failed asset is tried anew on each call.
        std::scoped_lock lock(m_ReadyMutex);
        for (const EditorAssetLoadResponse& response : m_ReadyAssets.Ready) {
            if (response.Metadata.Handle == metadata.Handle)
                return response.Asset;
        }
    }
    return TryLoadData(metadata);
}

bool EditorAssetSystem::RetrieveReadyAssets(EditorAssetResults& results)
{
    // Held across both the swap and SyncEvents. TryLoadData files its result and queues its event
    // under the same mutex, so a load finishing now waits, and both its result and its event
    // belong to the next batch.
    std::scoped_lock lock(m_ReadyMutex);
    std::swap(results, m_ReadyAssets);
    // The events of the loads taken over here become deliverable, and none of a later load.
    if (const ApplicationSink* sink = ApplicationSink::Get())
        sink->SyncEvents();
    return !results.Empty();
}

bool EditorAssetSystem::WaitForResults(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_ReadyMutex);
    // The predicate returns at once for results already waiting and ignores wake-ups that bring
    // none.
    return m_ReadyCondition.wait_for(lock, timeout, [this] { return !m_ReadyAssets.Empty(); });
}

void EditorAssetSystem::UpdateLoadedAssetList(const AssetMap& loadedAssets)
{
    AssetMap copy = loadedAssets; // copied outside the lock, so readers wait only for the swap
    {
        std::scoped_lock lock(m_LoadedMutex);
        m_ManagerLoadedAssets.swap(copy);
    }
    // The old copy's references are released here, outside the lock.
}

void EditorAssetSystem::AddLoadedAssets(const std::vector<Ref<Asset>>& assets)
{
    // Declared before the lock, so it is destroyed after the lock is released: assets whose last
    // reference was in the table are freed without blocking GetAsset.
    std::vector<Ref<Asset>> replaced;
    std::scoped_lock lock(m_LoadedMutex);
    for (const Ref<Asset>& asset : assets) {
        Ref<Asset>& slot = m_ManagerLoadedAssets[asset->Handle];
        replaced.push_back(std::move(slot));
        slot = asset;
    }
}

void EditorAssetSystem::StopAndWait() { m_Queue.StopAndWait(); }

void EditorAssetSystem::Shutdown()
{
    // The thread must have stopped first, or a load in progress could file its result after the
    // clearing.
    StopAndWait();
    Clear();
}

void EditorAssetSystem::Clear()
{
    // These locals take the contents over, so the references are released at the end of the
    // function, with neither mutex held.
    EditorAssetResults ready;
    AssetMap loaded;
    {
        std::scoped_lock lock(m_ReadyMutex);
        std::swap(ready, m_ReadyAssets);
    }
    {
        std::scoped_lock lock(m_LoadedMutex);
        loaded.swap(m_ManagerLoadedAssets);
    }
    m_Queue.Clear();
}

Ref<Asset> EditorAssetSystem::TryLoadData(AssetMetadata metadata)
{
    if (metadata.Handle == 0) {
        TV_CORE_ERROR("Trying to load invalid asset");
        return nullptr;
    }
    const std::string path = metadata.FilePath.string();
    TV_CORE_INFO_TAG("AssetSystem", "{}LOADING ASSET - {}", metadata.IsDataLoaded ? "RE" : "", path);

    Ref<Asset> asset;
    // An importer that reports success but leaves no asset counts as a failure.
    const bool loaded = AssetImporter::TryLoadData(metadata, asset) && asset;
    const uint64_t fileTime = FileSystem::GetLastWriteTime(m_AssetDirectory / metadata.FilePath);
    if (!loaded) {
        TV_CORE_ERROR_TAG("AssetSystem", "Failed to load asset {} ({})", uint64_t(metadata.Handle), path);
        {
            std::scoped_lock lock(m_ReadyMutex);
            m_ReadyAssets.Failed.push_back({ metadata, fileTime });
        }
        m_ReadyCondition.notify_all();
        return asset;
    }

    asset->Handle = metadata.Handle;
    metadata.IsDataLoaded = true;
    // The time EnsureCurrent later compares with, once the manager has taken this record over.
    metadata.FileLastWriteTime = fileTime;
    {
        std::scoped_lock lock(m_ReadyMutex);
        m_ReadyAssets.Ready.push_back({ metadata, asset });
        if (const ApplicationSink* sink = ApplicationSink::Get())
            sink->Queue(std::make_shared<AssetReloadedEvent>(metadata.Handle));
    }
    m_ReadyCondition.notify_all();
    TV_CORE_INFO_TAG("AssetSystem", "Finished loading asset {}", path);
    return asset;
}

void EditorAssetSystem::EnsureCurrent(AssetHandle handle)
{
    const AssetMetadata metadata = m_Manager.GetMetadata(handle);
    if (!metadata.IsValid())
        return;
    const std::filesystem::path path = m_AssetDirectory / metadata.FilePath;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return;
    const uint64_t fileTime = FileSystem::GetLastWriteTime(path);
    // A recorded time of 500 and a file time of 620 queue a reload, and so does an older time such
    // as 400, since only a difference counts. A zero on either side means there is nothing to
    // compare.
    if (fileTime != metadata.FileLastWriteTime && fileTime != 0 && metadata.FileLastWriteTime != 0)
        QueueAssetLoad(metadata);
}

void EditorAssetSystem::CheckLoadedFiles()
{
    // The handles are copied out, so GetAsset on other threads does not wait for the file checks.
    std::vector<AssetHandle> loaded;
    {
        std::scoped_lock lock(m_LoadedMutex);
        loaded.reserve(m_ManagerLoadedAssets.size());
        for (const auto& [handle, asset] : m_ManagerLoadedAssets)
            loaded.push_back(handle);
    }
    for (AssetHandle handle : loaded)
        EnsureCurrent(handle);
}

} // namespace Tovin

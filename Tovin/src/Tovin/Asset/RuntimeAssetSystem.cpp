/*
 * Loads assets from the pack on a queue thread and holds the results until the manager collects
 * them. A queued request reaches Serve, which calls TryLoadData; a found asset goes into the ready
 * list, and a miss is passed to ReportFailure. Both wake WaitForResults, and RetrieveReadyAssets
 * empties the lists. GetAsset bypasses the queue: it looks in the copy of the manager's table,
 * then loads on the calling thread. The pack must be set before the first request, because loads
 * read it without a lock.
 */
#include "Tovin/Asset/RuntimeAssetSystem.h"

#include "Tovin/Core/Log.h"
#include "Tovin/Asset/AssetPack.h"

namespace Tovin {

RuntimeAssetSystem::RuntimeAssetSystem()
{
    m_Queue.Start([this](const RuntimeAssetLoadRequest& request) { Serve(request); }, [] {}, std::nullopt);
}

RuntimeAssetSystem::~RuntimeAssetSystem() { StopAndWait(); }

void RuntimeAssetSystem::SetAssetPack(Ref<AssetPack> pack) { m_AssetPack = std::move(pack); }

void RuntimeAssetSystem::QueueAssetLoad(const RuntimeAssetLoadRequest& request) { m_Queue.Push(request); }

Ref<Asset> RuntimeAssetSystem::GetAsset(AssetHandle sceneHandle, AssetHandle handle)
{
    {
        std::scoped_lock lock(m_LoadedMutex);
        if (auto it = m_ManagerLoadedAssets.find(handle); it != m_ManagerLoadedAssets.end())
            return it->second;
    }
    // The mutex is released before the load, so other threads can look up handles meanwhile. The
    // asset is not entered in the map here: until the manager does that, a second call for the
    // same handle loads again. A miss returns null and adds nothing to Failed, which only Serve
    // reports to.
    return TryLoadData({ sceneHandle, handle });
}

bool RuntimeAssetSystem::RetrieveReadyAssets(RuntimeAssetResults& results)
{
    std::scoped_lock lock(m_ReadyMutex);
    // Anything still in `results` would move into the ready lists and come back on the next call
    // as if newly loaded.
    std::swap(results, m_ReadyAssets);
    return !results.Ready.empty() || !results.Failed.empty();
}

bool RuntimeAssetSystem::WaitForResults(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_ReadyMutex);
    return m_ReadyCondition.wait_for(lock, timeout, [this] { return !m_ReadyAssets.Ready.empty() || !m_ReadyAssets.Failed.empty(); });
}

void RuntimeAssetSystem::UpdateLoadedAssetList(const AssetMap& loadedAssets)
{
    AssetMap copy = loadedAssets; // copied outside the lock, so readers wait only for the swap
    std::scoped_lock lock(m_LoadedMutex);
    // The old table now sits in `copy`, which was declared before the lock and so is destroyed
    // after the mutex is released.
    m_ManagerLoadedAssets.swap(copy);
}

void RuntimeAssetSystem::AddLoadedAssets(const std::vector<Ref<Asset>>& assets)
{
    std::scoped_lock lock(m_LoadedMutex);
    for (const Ref<Asset>& asset : assets)
        m_ManagerLoadedAssets[asset->Handle] = asset;
}

void RuntimeAssetSystem::StopAndWait() { m_Queue.StopAndWait(); }

void RuntimeAssetSystem::Shutdown()
{
    // The thread has to be gone first; a load finishing after Clear would leave a result behind.
    StopAndWait();
    Clear();
}

void RuntimeAssetSystem::Clear()
{
    RuntimeAssetResults ready;
    AssetMap loaded;
    {
        std::scoped_lock lock(m_ReadyMutex);
        std::swap(ready, m_ReadyAssets);
    }
    {
        std::scoped_lock lock(m_LoadedMutex);
        loaded.swap(m_ManagerLoadedAssets);
    }
    // The assets are released here, outside both mutexes.
}

Ref<Asset> RuntimeAssetSystem::TryLoadData(const RuntimeAssetLoadRequest& request)
{
    TV_CORE_INFO_TAG("AssetSystem", "Loading asset {}", uint64_t(request.Handle));
    Ref<Asset> asset = m_AssetPack ? m_AssetPack->LoadAsset(request.SceneHandle, request.Handle) : nullptr;
    if (!asset) {
        TV_CORE_ERROR_TAG("AssetSystem", "Failed to load asset {}", uint64_t(request.Handle));
        return nullptr;
    }
    {
        // Logged under the results mutex, so whoever takes the asset finds the line already written.
        std::scoped_lock lock(m_ReadyMutex);
        m_ReadyAssets.Ready.push_back(asset);
        TV_CORE_INFO_TAG("AssetSystem", "Finished loading asset {}", uint64_t(request.Handle));
    }
    // Notified after the mutex is released, so a woken waiter can take it at once.
    m_ReadyCondition.notify_all();
    return asset;
}

void RuntimeAssetSystem::ReportFailure(AssetHandle handle)
{
    {
        std::scoped_lock lock(m_ReadyMutex);
        m_ReadyAssets.Failed.push_back(handle);
    }
    m_ReadyCondition.notify_all();
}

void RuntimeAssetSystem::Serve(const RuntimeAssetLoadRequest& request)
{
    // A scene handle of 0 only widens the pack search; without an asset handle there is nothing to load.
    if (request.Handle != 0 && !TryLoadData(request))
        ReportFailure(request.Handle);
}

} // namespace Tovin

/*
 * Serves assets from a pack, looking in the memory-only table first, then in the loaded assets,
 * then in the pack. A main-thread get reads the pack at once, while an asynchronous get queues the
 * load and answers with a placeholder. SyncWithAssetThread closes the loop: it moves finished
 * loads into the loaded table, marks failed ones and sends the asset thread what its copy of that
 * table lacks. It has to be called regularly, since a queued handle stays pending until then. Pack
 * searches start from the scene last loaded through LoadScene.
 */
#include "Tovin/Asset/RuntimeAssetManager.h"

#include <mutex>

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetThreading.h"
#include "Tovin/Asset/RuntimeAssetSystem.h"
#include "Tovin/Core/Assert.h"
#include "Tovin/Core/PerformanceProfiler.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Asset/AssetPack.h"

namespace Tovin {

namespace {
    // The profiler keys its table by the name's address, so both gets share this one text.
    constexpr const char* GetAssetScope = "AssetManager::GetAsset";
}

RuntimeAssetManager::RuntimeAssetManager() : m_AssetThread(Ref<RuntimeAssetSystem>::Create())
{
    AssetImporter::Init();
}

RuntimeAssetManager::~RuntimeAssetManager() = default;

void RuntimeAssetManager::Shutdown()
{
    TV_ASSERT_MAIN_THREAD();
    // The asset thread is shut down before the tables it works with are emptied.
    m_AssetThread->Shutdown();
    // Takes begin() afresh each round because the erase invalidates the iterator; the handle is
    // passed by value and so outlives its entry.
    while (!m_LoadedAssets.empty())
        UnloadAsset(m_LoadedAssets.begin()->first);
    m_MemoryAssets.Clear();
    m_PendingAssets.clear();
    m_FailedAssets.clear();
    // The loads not yet handed to the asset thread would keep their assets past the shutdown.
    m_LoadedSinceSync.clear();
    m_LoadedRemovedSinceSync = false;
}

AssetType RuntimeAssetManager::GetAssetType(AssetHandle handle)
{
    Ref<Asset> asset = GetAsset(handle);
    return asset ? asset->GetAssetType() : AssetType::None;
}

Ref<Asset> RuntimeAssetManager::GetAsset(AssetHandle handle)
{
    ProfilerScope scope(GetAssetScope, AssetThreading::GetProfiler());
    if (Ref<Asset> memoryAsset = GetMemoryAsset(handle))
        return memoryAsset;

    // Other threads never touch the loaded table, which the main thread changes while they run.
    if (!IsMainThread())
        return m_AssetThread->GetAsset(GetCurrentScene(), handle);

    if (auto it = m_LoadedAssets.find(handle); it != m_LoadedAssets.end())
        return it->second;

    Ref<Asset> asset = LoadFromPack(handle);
    if (asset)
        StoreLoaded(asset);
    return asset;
}

AsyncAssetResult RuntimeAssetManager::GetAssetAsync(AssetHandle handle)
{
    TV_ASSERT_MAIN_THREAD();
    ProfilerScope scope(GetAssetScope, AssetThreading::GetProfiler());
    if (Ref<Asset> memoryAsset = GetMemoryAsset(handle))
        return { memoryAsset, true };
    if (auto it = m_LoadedAssets.find(handle); it != m_LoadedAssets.end())
        return { it->second, true };

    if (!m_PendingAssets.contains(handle) && !m_FailedAssets.contains(handle))
        QueueLoad(handle);

    // The type comes from the pack's records without loading the asset, so the placeholder can
    // match what will arrive.
    AssetType type = m_AssetPack ? m_AssetPack->GetAssetType(GetCurrentScene(), handle) : AssetType::None;
    return { AssetManager::GetPlaceholderAsset(type), false };
}

void RuntimeAssetManager::AddMemoryOnlyAsset(Ref<Asset> asset)
{
    m_MemoryAssets.Add(std::move(asset));
}

bool RuntimeAssetManager::ReloadData(AssetHandle handle)
{
    // Reads first and stores only on success, so a failed reload leaves the earlier asset in the
    // table.
    Ref<Asset> asset = LoadFromPack(handle);
    if (!asset)
        return false;
    StoreLoaded(std::move(asset));
    return true;
}

// Unlike GetAssetAsync, this ignores an earlier failure and an already loaded entry. The old asset
// goes on being served until a sync replaces it.
void RuntimeAssetManager::ReloadDataAsync(AssetHandle handle)
{
    TV_ASSERT_MAIN_THREAD();
    if (!m_PendingAssets.contains(handle))
        QueueLoad(handle);
}

bool RuntimeAssetManager::EnsureCurrent(AssetHandle handle)
{
    TV_CORE_VERIFY(false);
    return false;
}

bool RuntimeAssetManager::EnsureAllLoadedCurrent()
{
    TV_CORE_VERIFY(false);
    return false;
}

bool RuntimeAssetManager::IsAssetHandleValid(AssetHandle handle)
{
    if (handle == 0)
        return false;
    return GetMemoryAsset(handle) || (m_AssetPack && m_AssetPack->IsAssetHandleValid(handle));
}

Ref<Asset> RuntimeAssetManager::GetMemoryAsset(AssetHandle handle)
{
    return m_MemoryAssets.Get(handle);
}

bool RuntimeAssetManager::IsAssetLoaded(AssetHandle handle)
{
    TV_ASSERT_MAIN_THREAD();
    return m_LoadedAssets.contains(handle);
}

// Finding out means getting: on the main thread this may read the asset from the pack and keep it
// loaded.
bool RuntimeAssetManager::IsAssetValid(AssetHandle handle) { return GetAsset(handle) != nullptr; }

bool RuntimeAssetManager::IsAssetMissing(AssetHandle handle) { return !IsAssetValid(handle); }

bool RuntimeAssetManager::IsMemoryAsset(AssetHandle handle)
{
    return m_MemoryAssets.Contains(handle);
}

bool RuntimeAssetManager::IsPhysicalAsset(AssetHandle handle) { return !IsMemoryAsset(handle); }

void RuntimeAssetManager::UnloadAsset(AssetHandle handle)
{
    TV_ASSERT_MAIN_THREAD();
    m_MemoryAssets.Remove(handle);
    // Set only when an entry really went, because it costs a full table copy at the next sync.
    if (m_LoadedAssets.erase(handle) != 0)
        m_LoadedRemovedSinceSync = true;
}

void RuntimeAssetManager::RemoveAsset(AssetHandle handle) { UnloadAsset(handle); }

void RuntimeAssetManager::SyncWithAssetThread()
{
    TV_ASSERT_MAIN_THREAD();
    RuntimeAssetResults results;
    m_AssetThread->RetrieveReadyAssets(results);
    for (Ref<Asset>& asset : results.Ready) {
        // The handle is read here, before the next statement moves the reference away.
        m_PendingAssets.erase(asset->Handle);
        StoreLoaded(std::move(asset));
    }
    for (AssetHandle handle : results.Failed) {
        // Only a queued load reports a failure, and only the manager queues, so the handle is pending.
        m_PendingAssets.erase(handle);
        m_FailedAssets.insert(handle);
    }
    // Additions are handed over alone, so a stream of arriving assets costs one entry each rather
    // than a copy of the whole table per frame.
    if (m_LoadedRemovedSinceSync)
        m_AssetThread->UpdateLoadedAssetList(m_LoadedAssets);
    else if (!m_LoadedSinceSync.empty())
        m_AssetThread->AddLoadedAssets(m_LoadedSinceSync);
    // Both are reset whichever branch ran, as the full table already includes the additions. An
    // asset stored and then unloaded between two syncs is in this list but not in the table; the
    // removal flag makes the table win, so the asset thread is not given it.
    m_LoadedSinceSync.clear();
    m_LoadedRemovedSinceSync = false;
}

std::unordered_set<AssetHandle> RuntimeAssetManager::GetAllAssetsWithType(AssetType type)
{
    TV_ASSERT_MAIN_THREAD();
    std::unordered_set<AssetHandle> handles;
    // Collecting into a set means a handle present in both tables is listed once.
    m_MemoryAssets.CollectOfType(type, handles);
    for (const auto& [handle, asset] : m_LoadedAssets) {
        if (asset->GetAssetType() == type)
            handles.insert(handle);
    }
    return handles;
}

void RuntimeAssetManager::SetAssetPack(Ref<AssetPack> pack)
{
    TV_ASSERT_MAIN_THREAD();
    // Copied here and moved below, so that both threads search the same pack.
    m_AssetPack = pack;
    m_AssetThread->SetAssetPack(std::move(pack));
}

Ref<Asset> RuntimeAssetManager::LoadScene(AssetHandle sceneHandle)
{
    if (!m_AssetPack)
        return nullptr;
    Ref<Asset> scene = m_AssetPack->LoadSceneAsset(sceneHandle);
    // Changed only after a successful load, so a failed one keeps the previous scene preferred.
    // Relaxed order is enough because the handle is a lone value that publishes no other data.
    if (scene)
        m_CurrentScene.store(sceneHandle, std::memory_order_relaxed);
    return scene;
}

Ref<Asset> RuntimeAssetManager::LoadFromPack(AssetHandle handle) const
{
    return m_AssetPack ? m_AssetPack->LoadAsset(GetCurrentScene(), handle) : nullptr;
}

void RuntimeAssetManager::StoreLoaded(Ref<Asset> asset)
{
    TV_ASSERT_MAIN_THREAD();
    // Any successful load lifts the failure mark, whichever way the asset came in.
    m_FailedAssets.erase(asset->Handle);
    AssetHandle handle = asset->Handle;
    m_LoadedSinceSync.push_back(asset);
    m_LoadedAssets[handle] = std::move(asset);
}

void RuntimeAssetManager::QueueLoad(AssetHandle handle)
{
    TV_ASSERT_MAIN_THREAD();
    m_PendingAssets.insert(handle);
    // Keeps the pending and failed sets disjoint: a handle moves to failed only when a sync takes
    // it out of pending.
    m_FailedAssets.erase(handle);
    // The scene is captured now, so a LoadScene call made while the request waits does not alter
    // it.
    m_AssetThread->QueueAssetLoad({ GetCurrentScene(), handle });
}

} // namespace Tovin

#pragma once

#include <vector>

#include <atomic>
#include <shared_mutex>

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/MemoryAssetTable.h"

namespace Tovin {

class AssetPack;
class RuntimeAssetSystem;

// The player's manager over the asset pack. Assets load on first use: at once on the main thread, on the
// asset thread through GetAssetAsync, or from the asset thread's copy of the loaded table (else on the calling
// thread) for GetAsset on any other thread. The loaded, pending and failed tables are main-thread only; the
// memory-only table has a shared/exclusive lock and may be used from any thread.
class RuntimeAssetManager : public AssetManagerBase {
public:
    // Starts the asset thread, then rebuilds the serializer table.
    RuntimeAssetManager();
    // Releases the asset thread object, which stops and joins the thread.
    ~RuntimeAssetManager() override;

    void Shutdown() override;

    // Loads the asset to learn its type; None without one.
    AssetType GetAssetType(AssetHandle handle) override;
    // Any thread. Failures are not remembered: every call on the main thread reads the pack again.
    Ref<Asset> GetAsset(AssetHandle handle) override;
    // The placeholder of the pack's recorded type until the load is taken over. A queued load that failed is
    // not queued again; GetAsset, ReloadData and ReloadDataAsync try it again.
    AsyncAssetResult GetAssetAsync(AssetHandle handle) override;

    void AddMemoryOnlyAsset(Ref<Asset> asset) override;
    bool ReloadData(AssetHandle handle) override;
    void ReloadDataAsync(AssetHandle handle) override;
    // Not supported in the player: both end the process.
    bool EnsureCurrent(AssetHandle handle) override;
    bool EnsureAllLoadedCurrent() override;
    bool IsAssetHandleValid(AssetHandle handle) override;
    Ref<Asset> GetMemoryAsset(AssetHandle handle) override;
    bool IsAssetLoaded(AssetHandle handle) override;
    bool IsAssetValid(AssetHandle handle) override;
    bool IsAssetMissing(AssetHandle handle) override;
    bool IsMemoryAsset(AssetHandle handle) override;
    bool IsPhysicalAsset(AssetHandle handle) override;
    // Drops both a memory-only and a loaded entry of the handle.
    void UnloadAsset(AssetHandle handle) override;
    void RemoveAsset(AssetHandle handle) override;

    // Dependencies are not tracked at run time.
    void RegisterDependency(AssetHandle dependency, AssetHandle handle) override {}
    void DeregisterDependency(AssetHandle dependency, AssetHandle handle) override {}
    void DeregisterDependencies(AssetHandle handle) override {}
    std::unordered_set<AssetHandle> GetDependencies(AssetHandle handle) override { return {}; }

    void SyncWithAssetThread() override;
    // Loaded and memory-only assets of the type; what the pack holds but nobody loaded is not listed.
    std::unordered_set<AssetHandle> GetAllAssetsWithType(AssetType type) override;
    const AssetMap& GetLoadedAssets() override { return m_LoadedAssets; }

    // Main thread, right after construction.
    void SetAssetPack(Ref<AssetPack> pack);
    // The scene becomes the preferred scene of every later pack search. Scenes are not kept in the loaded table.
    // The result is a Scene, typed as its Asset base here; the scene side casts it.
    Ref<Asset> LoadScene(AssetHandle sceneHandle);

    AssetHandle GetCurrentScene() const { return m_CurrentScene.load(std::memory_order_relaxed); }
    bool IsAssetPending(AssetHandle handle) const { return m_PendingAssets.contains(handle); }
    bool IsAssetLoadFailed(AssetHandle handle) const { return m_FailedAssets.contains(handle); }
    const Ref<RuntimeAssetSystem>& GetAssetThread() const { return m_AssetThread; }

private:
    Ref<Asset> LoadFromPack(AssetHandle handle) const;
    void StoreLoaded(Ref<Asset> asset);
    void QueueLoad(AssetHandle handle);

    AssetMap m_LoadedAssets;
    std::unordered_set<AssetHandle> m_PendingAssets;
    std::unordered_set<AssetHandle> m_FailedAssets; // queued loads that found nothing; not queued again
    // What the asset thread's copy of m_LoadedAssets lacks: assets stored since the last sync, and
    // whether anything was removed (which needs a full copy).
    std::vector<Ref<Asset>> m_LoadedSinceSync;
    bool m_LoadedRemovedSinceSync = false;

    MemoryAssetTable m_MemoryAssets;

    Ref<AssetPack> m_AssetPack;
    std::atomic<uint64_t> m_CurrentScene = 0; // written by LoadScene, read by GetAsset on any thread
    Ref<RuntimeAssetSystem> m_AssetThread;
};

} // namespace Tovin

#pragma once

#include <unordered_map>
#include <unordered_set>

#include "Tovin/Asset/Asset.h"

namespace Tovin {

using AssetMap = std::unordered_map<AssetHandle, Ref<Asset>>;

// Interface of the active project's asset manager: the pack-based one of the player and the registry-based
// one of the editor. Main thread unless an implementation says otherwise for an operation.
class AssetManagerBase : public RefCounted {
public:
    virtual ~AssetManagerBase() = default;

    virtual void Shutdown() = 0;

    virtual AssetType GetAssetType(AssetHandle handle) = 0;
    virtual Ref<Asset> GetAsset(AssetHandle handle) = 0;
    virtual AsyncAssetResult GetAssetAsync(AssetHandle handle) = 0;

    // Keyed by the asset's Handle; replaces an earlier asset of that handle.
    virtual void AddMemoryOnlyAsset(Ref<Asset> asset) = 0;
    virtual bool ReloadData(AssetHandle handle) = 0;
    virtual void ReloadDataAsync(AssetHandle handle) = 0;
    virtual bool EnsureCurrent(AssetHandle handle) = 0;
    virtual bool EnsureAllLoadedCurrent() = 0;
    virtual bool IsAssetHandleValid(AssetHandle handle) = 0;
    virtual Ref<Asset> GetMemoryAsset(AssetHandle handle) = 0;
    virtual bool IsAssetLoaded(AssetHandle handle) = 0;
    virtual bool IsAssetValid(AssetHandle handle) = 0;
    virtual bool IsAssetMissing(AssetHandle handle) = 0;
    virtual bool IsMemoryAsset(AssetHandle handle) = 0;
    virtual bool IsPhysicalAsset(AssetHandle handle) = 0;
    virtual void UnloadAsset(AssetHandle handle) = 0;
    virtual void RemoveAsset(AssetHandle handle) = 0;

    virtual void RegisterDependency(AssetHandle dependency, AssetHandle handle) = 0;
    virtual void DeregisterDependency(AssetHandle dependency, AssetHandle handle) = 0;
    virtual void DeregisterDependencies(AssetHandle handle) = 0;
    virtual std::unordered_set<AssetHandle> GetDependencies(AssetHandle handle) = 0;

    // Takes over what the asset thread finished; once per frame, first thing in the update.
    virtual void SyncWithAssetThread() = 0;
    virtual std::unordered_set<AssetHandle> GetAllAssetsWithType(AssetType type) = 0;
    virtual const AssetMap& GetLoadedAssets() = 0;
};

} // namespace Tovin

#pragma once

#include <unordered_map>

#include "Tovin/Asset/Asset.h"

namespace Tovin::SceneStandIns {

// In-memory asset table standing in for the project's asset manager until the asset system
// provides it.
class MemoryAssetManager : public RefCounted {
public:
    std::unordered_map<AssetHandle, Ref<Asset>> Assets;
};

// Static facade over the active asset manager. With no active manager every handle is invalid
// and every look-up is null. Main thread only.
class AssetManager {
public:
    static void SetActive(Ref<MemoryAssetManager> manager);
    static Ref<MemoryAssetManager> GetActive();

    static bool IsAssetHandleValid(AssetHandle handle);
    static Ref<Asset> GetMemoryAsset(AssetHandle handle);
    static void RemoveAsset(AssetHandle handle);

    template <typename T>
    static Ref<T> GetAsset(AssetHandle handle) { return GetMemoryAsset(handle).As<T>(); }

    // A handle of 0 is replaced by a fresh one first. Returns 0 when no manager is active.
    template <typename T>
    static AssetHandle AddMemoryOnlyAsset(Ref<T> asset) { return AddMemoryOnlyAssetImpl(asset); }

private:
    static AssetHandle AddMemoryOnlyAssetImpl(Ref<Asset> asset);
};

} // namespace Tovin::SceneStandIns

/*
 * Keeps one process-wide reference to the active in-memory table and answers each look-up, insert
 * and removal from it. Until SetActive supplies a table, look-ups return null or false, inserts
 * return 0 and removals do nothing.
 */
#include "Tovin/Scene/StandIns/AssetManager.h"

namespace Tovin::SceneStandIns {

namespace {
Ref<MemoryAssetManager> s_ActiveManager;
}

void AssetManager::SetActive(Ref<MemoryAssetManager> manager) { s_ActiveManager = std::move(manager); }
Ref<MemoryAssetManager> AssetManager::GetActive() { return s_ActiveManager; }

bool AssetManager::IsAssetHandleValid(AssetHandle handle)
{
    return handle != 0 && s_ActiveManager && s_ActiveManager->Assets.contains(handle);
}

Ref<Asset> AssetManager::GetMemoryAsset(AssetHandle handle)
{
    if (!s_ActiveManager)
        return nullptr;
    auto it = s_ActiveManager->Assets.find(handle);
    return it != s_ActiveManager->Assets.end() ? it->second : nullptr;
}

void AssetManager::RemoveAsset(AssetHandle handle)
{
    if (s_ActiveManager)
        s_ActiveManager->Assets.erase(handle);
}

AssetHandle AssetManager::AddMemoryOnlyAssetImpl(Ref<Asset> asset)
{
    if (!s_ActiveManager || !asset)
        return 0;
    if (asset->Handle == 0)
        asset->Handle = AssetHandle();
    // Index assignment replaces an asset already stored under this handle, so adding the same
    // asset twice leaves one entry.
    s_ActiveManager->Assets[asset->Handle] = asset;
    return asset->Handle;
}

} // namespace Tovin::SceneStandIns

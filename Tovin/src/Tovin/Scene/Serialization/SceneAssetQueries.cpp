/*
 * Answers what a handle refers to by looking in two places: the memory-only assets first, then a
 * table of pack assets filled through AddPackAsset. GetValidatedHandle builds on the other queries
 * and turns a missing or wrongly typed handle into 0, so its callers have one value to test.
 */
#include "Tovin/Scene/Serialization/SceneAssetQueries.h"

#include <unordered_map>

#include "Tovin/Core/Log.h"
#include "Tovin/Scene/StandIns/AssetManager.h"

namespace Tovin::SceneAssets {

namespace {
std::unordered_map<AssetHandle, AssetType>& PackAssets()
{
    static std::unordered_map<AssetHandle, AssetType> s_Assets;
    return s_Assets;
}
} // namespace

bool IsMemoryAsset(AssetHandle handle)
{
    return handle != 0 && SceneStandIns::AssetManager::GetMemoryAsset(handle) != nullptr;
}

bool IsAssetHandleValid(AssetHandle handle)
{
    return handle != 0 && (IsMemoryAsset(handle) || PackAssets().contains(handle));
}

AssetType GetAssetType(AssetHandle handle)
{
    if (Ref<Asset> asset = SceneStandIns::AssetManager::GetMemoryAsset(handle))
        return asset->GetAssetType();
    auto it = PackAssets().find(handle);
    return it != PackAssets().end() ? it->second : AssetType::None;
}

AssetHandle GetValidatedHandle(AssetType expected, AssetHandle handle, std::source_location location)
{
    // 0 means that no asset is set, which is not an error.
    if (handle == 0)
        return 0;
    // Tested before the type: GetAssetType gives None for an unknown handle, which would be
    // reported as a wrong type instead of a missing asset.
    if (!IsAssetHandleValid(handle)) {
        TV_CORE_ERROR_TAG("AssetManager", "Missing asset {} [{}] at {}:{}", uint64_t(handle),
                          AssetTypeToString(expected), location.file_name(), location.line());
        return 0;
    }
    if (GetAssetType(handle) != expected) {
        TV_CORE_ERROR_TAG("AssetManager", "Asset {} is not of expected type {}. Called from: {}:{}",
                          uint64_t(handle), AssetTypeToString(expected), location.file_name(), location.line());
        return 0;
    }
    return handle;
}

// Adding a handle again replaces its type.
void AddPackAsset(AssetHandle handle, AssetType type) { PackAssets()[handle] = type; }
void ClearPackAssets() { PackAssets().clear(); }

} // namespace Tovin::SceneAssets

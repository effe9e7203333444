#pragma once

#include <source_location>

#include "Tovin/Asset/AssetTypes.h"

namespace Tovin::SceneAssets {

// What the scene serializer asks of the active asset manager. Memory-only assets come from the scene's
// asset facade; assets that live in the pack are known here by handle and type until the runtime asset
// manager answers for them. Main thread only.

// Not 0, and either a memory-only asset or a known pack asset.
bool IsAssetHandleValid(AssetHandle handle);
bool IsMemoryAsset(AssetHandle handle);
// None for a handle that is not valid.
AssetType GetAssetType(AssetHandle handle);

// The handle when it names a valid asset of the expected type; otherwise 0 with an error naming the caller.
// 0 gives 0 silently.
AssetHandle GetValidatedHandle(AssetType expected, AssetHandle handle,
                               std::source_location location = std::source_location::current());

// The pack assets of the open project, by handle.
void AddPackAsset(AssetHandle handle, AssetType type);
void ClearPackAssets();

} // namespace Tovin::SceneAssets

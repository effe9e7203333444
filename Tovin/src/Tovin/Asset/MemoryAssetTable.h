#pragma once

#include <shared_mutex>
#include <unordered_set>

#include "Tovin/Asset/AssetManagerBase.h"

namespace Tovin {

// A manager's memory-only assets under their own shared/exclusive lock: look-ups share it, changes hold it
// alone. Any thread. Assets leave the table with their last reference released outside the lock.
class MemoryAssetTable {
public:
    // Keyed by the asset's Handle; replaces an earlier asset of that handle.
    void Add(Ref<Asset> asset);
    // Null when absent.
    Ref<Asset> Get(AssetHandle handle) const;
    bool Contains(AssetHandle handle) const;
    void Remove(AssetHandle handle);
    void Clear();
    // Adds the handles of the assets whose own type is `type`.
    void CollectOfType(AssetType type, std::unordered_set<AssetHandle>& handles) const;

private:
    mutable std::shared_mutex m_Mutex;
    AssetMap m_Assets;
};

} // namespace Tovin

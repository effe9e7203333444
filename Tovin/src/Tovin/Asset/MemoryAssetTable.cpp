/*
 * Guards a handle-to-asset map so that a reference is copied out under the shared lock, and an
 * asset found there outlives a concurrent Remove.
 */
#include "Tovin/Asset/MemoryAssetTable.h"

#include <mutex>

namespace Tovin {

void MemoryAssetTable::Add(Ref<Asset> asset)
{
    // Declared ahead of the lock and emptied after the unlock: if this is the last reference, the
    // asset's destructor runs with the mutex free and may use this table without deadlocking.
    Ref<Asset> replaced;
    std::unique_lock lock(m_Mutex);
    Ref<Asset>& slot = m_Assets[asset->Handle];
    replaced = std::move(slot);
    slot = std::move(asset);
    lock.unlock();
}

Ref<Asset> MemoryAssetTable::Get(AssetHandle handle) const
{
    std::shared_lock lock(m_Mutex);
    auto it = m_Assets.find(handle);
    return it != m_Assets.end() ? it->second : nullptr;
}

bool MemoryAssetTable::Contains(AssetHandle handle) const
{
    std::shared_lock lock(m_Mutex);
    return m_Assets.contains(handle);
}

void MemoryAssetTable::Remove(AssetHandle handle)
{
    Ref<Asset> released;
    std::unique_lock lock(m_Mutex);
    if (auto it = m_Assets.find(handle); it != m_Assets.end()) {
        released = std::move(it->second);
        m_Assets.erase(it);
    }
    lock.unlock();
}

void MemoryAssetTable::Clear()
{
    AssetMap released;
    std::unique_lock lock(m_Mutex);
    // The swap keeps the exclusive hold short, however many assets are then destroyed.
    released.swap(m_Assets);
    lock.unlock();
}

void MemoryAssetTable::CollectOfType(AssetType type, std::unordered_set<AssetHandle>& handles) const
{
    std::shared_lock lock(m_Mutex);
    for (const auto& [handle, asset] : m_Assets) {
        if (asset->GetAssetType() == type)
            handles.insert(handle);
    }
}

} // namespace Tovin

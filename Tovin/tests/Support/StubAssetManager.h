/*
 * Gives tests an asset manager with fixed answers, and a variant that serves assets from a map the
 * test fills directly. The base class is a template parameter, so the same answers can be laid
 * over a class derived from AssetManagerBase. The variant overrides only the plain lookup, the
 * memory check and two of the dependency calls; the rest keeps the stub's answers, so
 * GetAssetAsync returns an empty result even for a handle it holds.
 */
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Tovin/Asset/AssetManagerBase.h"

namespace Tovin::Testing {

// A manager that holds nothing: every query is empty or false. Tests override the operations they watch.
template <typename Base = AssetManagerBase>
class StubAssetManager : public Base {
public:
    void Shutdown() override {}
    AssetType GetAssetType(AssetHandle) override { return AssetType::None; }
    Ref<Asset> GetAsset(AssetHandle) override { return nullptr; }
    AsyncAssetResult GetAssetAsync(AssetHandle) override { return {}; }
    void AddMemoryOnlyAsset(Ref<Asset>) override {}
    bool ReloadData(AssetHandle) override { return false; }
    void ReloadDataAsync(AssetHandle) override {}
    bool EnsureCurrent(AssetHandle) override { return false; }
    bool EnsureAllLoadedCurrent() override { return false; }
    bool IsAssetHandleValid(AssetHandle) override { return false; }
    Ref<Asset> GetMemoryAsset(AssetHandle) override { return nullptr; }
    bool IsAssetLoaded(AssetHandle) override { return false; }
    bool IsAssetValid(AssetHandle) override { return false; }
    // True, as nothing is held and so any handle is missing.
    bool IsAssetMissing(AssetHandle) override { return true; }
    bool IsMemoryAsset(AssetHandle) override { return false; }
    // Also true for any handle. HoldingAssetManager does not override it, so a handle in Memory
    // answers true to both checks.
    bool IsPhysicalAsset(AssetHandle) override { return true; }
    void UnloadAsset(AssetHandle) override {}
    void RemoveAsset(AssetHandle) override {}
    void RegisterDependency(AssetHandle, AssetHandle) override {}
    void DeregisterDependency(AssetHandle, AssetHandle) override {}
    void DeregisterDependencies(AssetHandle) override {}
    std::unordered_set<AssetHandle> GetDependencies(AssetHandle) override { return {}; }
    void SyncWithAssetThread() override {}
    std::unordered_set<AssetHandle> GetAllAssetsWithType(AssetType) override { return {}; }
    // The result is a reference, so it needs a member to refer to; nothing here fills that map.
    const AssetMap& GetLoadedAssets() override { return m_Loaded; }

private:
    AssetMap m_Loaded;
};

// Holds assets by handle (those in Memory count as memory assets) and records the dependency calls,
// "+dep>dependent" and "clear dependent".
class HoldingAssetManager : public StubAssetManager<> {
public:
    std::map<uint64_t, Ref<Asset>> Assets;
    // Being listed here does not make an asset available: GetAsset looks only in Assets, so a
    // memory asset goes into both.
    std::set<uint64_t> Memory;
    std::vector<std::string> Calls;

    Ref<Asset> GetAsset(AssetHandle handle) override
    {
        auto it = Assets.find(handle);
        return it != Assets.end() ? it->second : nullptr;
    }
    bool IsMemoryAsset(AssetHandle handle) override { return Memory.contains(handle); }
    void RegisterDependency(AssetHandle dependency, AssetHandle handle) override
    {
        // Registering asset 9 as dependent on 7 records "+7>9".
        Calls.push_back("+" + std::to_string(uint64_t(dependency)) + ">" + std::to_string(uint64_t(handle)));
    }
    void DeregisterDependencies(AssetHandle handle) override { Calls.push_back("clear " + std::to_string(uint64_t(handle))); }
};

} // namespace Tovin::Testing

/*
 * Forwards each static call to the asset manager that Project::GetAssetManager() returns at that
 * moment, so nothing here caches a manager across a project change. Without one, the calls fall
 * back to null, false, 0 or doing nothing. Handle 0 means "no asset" throughout. Placeholders are
 * separate from the manager: they come from a table of maker functions kept in this translation
 * unit, filled by SetPlaceholderFactory and read by GetPlaceholderAsset.
 */
#include "Tovin/Asset/AssetManager.h"

#include <unordered_map>

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

namespace {
    // Function-local: the renderer installs its makers during static initialisation.
    std::unordered_map<AssetType, AssetManager::PlaceholderFactory>& PlaceholderFactories()
    {
        static std::unordered_map<AssetType, AssetManager::PlaceholderFactory> factories;
        return factories;
    }
}

Ref<Asset> AssetManager::GetAssetBase(AssetHandle handle)
{
    // The local Ref holds a reference, so the manager outlives the call even if the project lets
    // go of it meanwhile.
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    return manager ? manager->GetAsset(handle) : nullptr;
}

AsyncAssetResult AssetManager::GetAssetAsync(AssetHandle handle)
{
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    return manager ? manager->GetAssetAsync(handle) : AsyncAssetResult();
}

bool AssetManager::IsAssetHandleValid(AssetHandle handle)
{
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    return manager && manager->IsAssetHandleValid(handle);
}

Ref<Asset> AssetManager::GetMemoryAsset(AssetHandle handle)
{
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    return manager ? manager->GetMemoryAsset(handle) : nullptr;
}

void AssetManager::RemoveAsset(AssetHandle handle)
{
    if (Ref<AssetManagerBase> manager = Project::GetAssetManager())
        manager->RemoveAsset(handle);
}

AssetHandle AssetManager::AddMemoryOnlyAssetBase(Ref<Asset> asset)
{
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    if (!manager || !asset)
        return 0;
    // AssetHandle() makes a fresh handle, not 0. It must be set before the manager sees the asset,
    // because the manager's table is keyed by Handle.
    if (asset->Handle == 0)
        asset->Handle = AssetHandle();
    manager->AddMemoryOnlyAsset(asset);
    return asset->Handle;
}

AssetHandle AssetManager::GetValidatedHandle(AssetType expected, AssetHandle handle, std::source_location caller)
{
    if (handle == 0)
        return 0;
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    // Validity is tested before the type, so an unknown handle is reported as missing and not as a
    // type mismatch. A missing manager gives the same message.
    if (!manager || !manager->IsAssetHandleValid(handle)) {
        TV_CORE_ERROR_TAG("AssetManager", "Missing asset {} [{}] at {}:{}", uint64_t(handle), AssetTypeToString(expected),
                          caller.file_name(), caller.line());
        return 0;
    }
    if (manager->GetAssetType(handle) == expected)
        return handle;
    TV_CORE_ERROR_TAG("AssetManager", "Asset {} is not of expected type {}. Called from: {}:{}", uint64_t(handle),
                      AssetTypeToString(expected), caller.file_name(), caller.line());
    return 0;
}

Ref<Asset> AssetManager::GetPlaceholderAsset(AssetType type)
{
    // A look-up with find adds no entry, unlike operator[], so asking for a type without a maker
    // leaves the table unchanged.
    auto it = PlaceholderFactories().find(type);
    return it != PlaceholderFactories().end() && it->second ? it->second() : nullptr;
}

// A later call for the same type replaces its maker; a null maker makes GetPlaceholderAsset return
// null for it.
void AssetManager::SetPlaceholderFactory(AssetType type, PlaceholderFactory factory) { PlaceholderFactories()[type] = factory; }

void AssetManager::RegisterDependency(AssetHandle dependency, AssetHandle handle)
{
    if (Ref<AssetManagerBase> manager = Project::GetAssetManager())
        manager->RegisterDependency(dependency, handle);
}

void AssetManager::DeregisterDependency(AssetHandle dependency, AssetHandle handle)
{
    if (Ref<AssetManagerBase> manager = Project::GetAssetManager())
        manager->DeregisterDependency(dependency, handle);
}

} // namespace Tovin

#include "Tovin/Asset/AssetManager.h"

#include <unordered_map>

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

namespace {
    using PlaceholderFactory = Ref<Asset> (*)();

    // Built at static initialisation; the factories themselves run only when called, after the renderer is up.
    const std::unordered_map<AssetType, PlaceholderFactory> s_PlaceholderFactories = {
        { AssetType::Texture, [] { return Ref<Asset>(Renderer::GetWhiteTexture()); } },
        { AssetType::EnvMap, [] { return Ref<Asset>(Renderer::GetEmptyEnvironment()); } },
        { AssetType::Font, [] { return Ref<Asset>(Font::GetDefaultFont()); } },
    };
}

Ref<Asset> AssetManager::GetAssetBase(AssetHandle handle)
{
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
    auto it = s_PlaceholderFactories.find(type);
    return it != s_PlaceholderFactories.end() ? it->second() : nullptr;
}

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

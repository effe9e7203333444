#include "Tovin/Asset/AssetManager.h"

#include <functional>
#include <unordered_map>

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/StandIns/RendererStandIns.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

namespace {
    using PlaceholderFactory = Ref<Asset> (*)();

    // Built at static initialisation; the factories themselves run only when called, after the renderer is up.
    const std::unordered_map<AssetType, PlaceholderFactory> s_PlaceholderFactories = {
        { AssetType::Texture, [] { return Ref<Asset>(RendererStandIns::GetWhiteTexture()); } },
        { AssetType::EnvMap, [] { return Ref<Asset>(RendererStandIns::GetEmptyEnvironment()); } },
        { AssetType::Font, [] { return Ref<Asset>(RendererStandIns::GetDefaultFont()); } },
    };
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

} // namespace Tovin

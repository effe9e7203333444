#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/StandIns/AssetManager.h"

namespace Tovin {

namespace {

// Frames the renderer may still be using a released asset in; the renderer configuration's value.
constexpr uint64_t FramesInFlight = 3;

std::vector<DeferredAssetRelease> s_DeferredReleases;
uint64_t s_DebugFrameCounter = 0;

} // namespace

void Scene::ReleaseAssetDeferred(AssetHandle handle)
{
    if (!AssetManager::IsAssetHandleValid(handle))
        return;
    Ref<Asset> asset = AssetManager::GetMemoryAsset(handle);
    if (!asset)
        asset = AssetManager::GetAsset<Asset>(handle);
    AssetManager::RemoveAsset(handle);
    s_DeferredReleases.push_back({handle, s_DebugFrameCounter + FramesInFlight + 2, std::move(asset)});
}

const std::vector<DeferredAssetRelease>& Scene::GetDeferredAssetReleases() { return s_DeferredReleases; }

} // namespace Tovin

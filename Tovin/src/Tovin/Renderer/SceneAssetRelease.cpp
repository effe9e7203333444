#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {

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
    s_DeferredReleases.push_back({handle, s_DebugFrameCounter + Renderer::GetConfig().FramesInFlight + 2, std::move(asset)});
}

const std::vector<DeferredAssetRelease>& Scene::GetDeferredAssetReleases() { return s_DeferredReleases; }

uint64_t Scene::GetDebugFrameCounter() { return s_DebugFrameCounter; }

void Scene::AdvanceDeferredAssetReleases()
{
    s_DebugFrameCounter++;
    // The due references are dropped only once the list is whole again: a dying asset (a scene) may
    // release further assets into it.
    std::vector<DeferredAssetRelease> due;
    std::vector<DeferredAssetRelease> kept;
    for (DeferredAssetRelease& release : s_DeferredReleases)
        (release.ReleaseFrame <= s_DebugFrameCounter ? due : kept).push_back(std::move(release));
    s_DeferredReleases = std::move(kept);
}

} // namespace Tovin

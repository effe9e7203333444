#include "Tovin/Renderer/AnimationAsset.h"

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

void AnimationAsset::OnDependencyUpdated(AssetHandle)
{
    if (Ref<AssetManagerBase> manager = Project::GetAssetManager())
        manager->ReloadDataAsync(Handle);
}

} // namespace Tovin

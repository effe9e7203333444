/*
 * Answers a changed dependency by reloading this asset's own Handle, not the dependency's; without
 * a manager nothing happens.
 */
#include "Tovin/Asset/MotionAsset.h"

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

void MotionAsset::OnDependencyUpdated(AssetHandle handle)
{
    if (Ref<AssetManagerBase> manager = Project::GetAssetManager())
        manager->ReloadDataAsync(Handle);
}

} // namespace Tovin

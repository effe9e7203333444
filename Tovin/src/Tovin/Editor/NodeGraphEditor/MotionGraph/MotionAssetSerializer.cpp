/*
 * Makes a motion asset from its metadata alone, so "Clips/Walk.fbx" gives an asset named
 * "Walk.fbx" and a missing source file goes unnoticed here.
 */
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionAssetSerializer.h"

#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/MotionAsset.h"

namespace Tovin {

bool MotionAssetSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    Ref<MotionAsset> motion = Ref<MotionAsset>::Create(AssetHandle(0), metadata.FilePath.filename().string(), nullptr);
    motion->Handle = metadata.Handle;
    asset = motion;
    return true;
}

} // namespace Tovin

// The editor's part of the start-up, linked into every program beside the systems' start-up: the node-graph
// editor's serializers of the animation graph, motion and motion graph assets.
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Editor/NodeGraphEditor/AnimationGraph/AnimationGraphAssetSerializer.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionAssetSerializer.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphAssetSerializer.h"

namespace Tovin {

namespace {

void InstallGraphAssetKinds()
{
    AssetImporter::SetSerializerFactory(AssetType::AnimationGraph, &AssetImporter::MakeSerializer<AnimationGraphAssetSerializer>);
    AssetImporter::SetSerializerFactory(AssetType::Motion, &AssetImporter::MakeSerializer<MotionAssetSerializer>);
    AssetImporter::SetSerializerFactory(AssetType::MotionGraph, &AssetImporter::MakeSerializer<MotionGraphAssetSerializer>);
}

[[maybe_unused]] const bool s_InstalledAtStartUp = (InstallGraphAssetKinds(), true);

} // namespace

} // namespace Tovin

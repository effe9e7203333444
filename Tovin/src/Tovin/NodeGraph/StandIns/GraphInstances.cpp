/*
 * Creates animation graph instances from an asset and a mesh handle, filling the new instance's
 * inputs with the asset's values. Creation and initialization are each recorded with the mesh
 * handle, and Initialize does nothing beyond that.
 */
#include "Tovin/Scene/GraphInstances.h"

#include <fmt/format.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"
#include "Tovin/Renderer/Mesh.h"

namespace Tovin {

using StandIns::StandInRecorder;

namespace {

// The table is keyed by the name's Identifier cut to 32 bits, so equal names in two graphs give
// equal IDs.
void CopyGraphInputs(const PropertySet& inputs, GraphInputTable& table)
{
    for (const std::string& name : inputs.GetNames())
        table.Set(uint32_t(Identifier(name)), inputs.GetValue(name));
}

} // namespace

// Instances record their calls: "AnimationGraph::Initialize <mesh>", "AnimationGraphAsset::CreateInstance <mesh>".
void AnimationGraph::AnimationGraph::Initialize()
{
    StandInRecorder::Record(fmt::format("AnimationGraph::Initialize {}", uint64_t(m_Mesh)));
}

Ref<AnimationGraph::AnimationGraph> CreateAnimationGraphInstance(const AnimationGraphAsset& asset, AssetHandle mesh)
{
    StandInRecorder::Record(fmt::format("AnimationGraphAsset::CreateInstance {}", uint64_t(mesh)));
    // Stays null if the mesh or its source is absent or has another asset type; the instance is
    // created all the same.
    const Skeleton* skeleton = nullptr;
    Ref<Asset> meshAsset = AssetManager::GetAsset<Asset>(mesh);
    if (meshAsset && meshAsset->GetAssetType() == AssetType::Mesh) {
        Ref<Asset> source = AssetManager::GetAsset<Asset>(meshAsset.As<Mesh>()->GetMeshSource());
        if (source && source->GetAssetType() == AssetType::MeshSource)
            skeleton = source.As<MeshSource>()->GetSkeleton();
    }
    Ref<AnimationGraph::AnimationGraph> instance = Ref<AnimationGraph::AnimationGraph>::Create(skeleton, mesh);
    // Has to follow creation, since it fills the instance's own table.
    CopyGraphInputs(asset.GraphInputs, instance->Inputs);
    return instance;
}

} // namespace Tovin

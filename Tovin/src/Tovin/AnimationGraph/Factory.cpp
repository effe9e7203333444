#include "Tovin/AnimationGraph/Factory.h"

#include <memory>

#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "Tovin/AnimationGraph/Nodes/BlendNodes.h"
#include "Tovin/AnimationGraph/Nodes/BlendSpace.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/Retargeting.h"
#include "Tovin/Renderer/Skeleton.h"

namespace Tovin::AnimationGraph {

namespace {

const Identifier LerpSecondsPerUnitX("LerpSecondsPerUnitX");
const Identifier LerpSecondsPerUnitY("LerpSecondsPerUnitY");
const Identifier VertexX("X");
const Identifier VertexY("Y");
const Identifier BlendSpaceType(std::string_view("Blend Space"));
const Identifier ConditionalBlendType(std::string_view("Conditional Blend"));
const Identifier OneShotType(std::string_view("One Shot"));

// What a bone reference is checked and carried by: the bone count of the root's skeleton and, for a
// prototype made for another mesh, the map from its bones to the root's.
struct BoneRule {
    uint32_t BoneCount = 0;
    std::shared_ptr<const BoneMap> Map;
};

// The map of a prototype authored on another mesh; false when that mesh or either skeleton is missing.
bool FindBoneMap(const GraphPrototype& prototype, const AnimationGraph& root, BoneRule& rule)
{
    if (uint64_t(prototype.TargetAssetHandle) == uint64_t(root.MeshHandle))
        return true;
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(prototype.TargetAssetHandle);
    if (!asset || asset->GetAssetType() != AssetType::Mesh)
        return false;
    const Skeleton* authored = asset.As<Mesh>()->GetSkeleton();
    if (!authored || !root.GetSkeleton())
        return false;
    rule.Map = Retargeting::GetBoneMap(authored, root.GetSkeleton());
    return rule.Map != nullptr;
}

// A "Bone" value's "Index" (0 none, n bone n - 1) carried through the map, then checked against the bone
// count so that no pose node reads past its slots. Other values pass. "Value is not an int32" for a
// mistyped index.
bool ResolveBone(GraphValue::Value& value, const BoneRule& rule)
{
    if (!value.GetView().IsObjectWithClassName("Bone"))
        return true;
    GraphValue::ValueView index = value.GetView()["Index"];
    int32_t n = index.GetInt32();
    if (rule.Map && n > 0) {
        if (size_t(n - 1) >= rule.Map->size() || (*rule.Map)[size_t(n - 1)] == Skeleton::NullIndex)
            return false;
        n = int32_t((*rule.Map)[size_t(n - 1)] + 1);
        index.Set(n);
    }
    return n >= 0 && uint32_t(n) <= rule.BoneCount;
}

bool AddInputs(Graph& graph, const GraphPrototype& prototype, const BoneRule& rule)
{
    for (const PrototypeEndpoint& input : prototype.Inputs) {
        if (!ResolveBone(graph.AddInput(input).Value, rule))
            return false;
    }
    return true;
}

// The blend-space smoothing times among a node's default values (any node may carry them; only blend
// spaces keep them).
struct SpecialDefaults {
    float LerpX = 0.0f;
    float LerpY = 0.0f;
};

// Default values become copies the node holds and its in-streams view, bone references resolved; the
// smoothing times must be float32 ("Value is not a float32") and are kept aside. The room is reserved
// first: a copy must not move once viewed. An in-stream the node never registered raises std::out_of_range.
bool ApplyDefaults(NodeProcessor& node, const PrototypeNode& record, const BoneRule& rule, SpecialDefaults& specials)
{
    node.DefaultValues.reserve(record.DefaultValues.size());
    for (const PrototypeEndpoint& value : record.DefaultValues) {
        if (value.ID == LerpSecondsPerUnitX) {
            specials.LerpX = value.DefaultValue.GetFloat32();
            continue;
        }
        if (value.ID == LerpSecondsPerUnitY) {
            specials.LerpY = value.DefaultValue.GetFloat32();
            continue;
        }
        GraphValue::ValueView& stream = node.Streams.InStreams.at(value.ID);
        GraphValue::Value& copy = node.DefaultValues.emplace_back(value.DefaultValue);
        if (!ResolveBone(copy, rule))
            return false;
        stream = copy.GetView();
    }
    return true;
}

// A nested graph for the sub-graph on the root's mesh, held in slot, filled with the root.
bool CreateNestedGraph(const Ref<AnimationGraph>& root, Ref<AnimationGraph>& slot, const GraphPrototype* subgraph)
{
    if (!subgraph)
        return false;
    slot = Ref<AnimationGraph>::Create(subgraph->ID, root->MeshHandle);
    return Factory::Create(slot, root, *subgraph, root->GetBoneCount());
}

// The parts of the node types that have them; false fails the creation.
bool CreateNested(NodeProcessor& node, const Ref<AnimationGraph>& root, const PrototypeNode& record,
                  const SpecialDefaults& specials, uint32_t boneCount)
{
    if (record.NodeTypeID == BlendSpaceType) {
        auto& space = static_cast<BlendSpace&>(node);
        space.LerpSecondsPerUnitX = specials.LerpX;
        space.LerpSecondsPerUnitY = specials.LerpY;
        if (!record.Subgraph || record.Subgraph->Nodes.empty())
            return false;
        space.Vertices.reserve(record.Subgraph->Nodes.size());
        for (const PrototypeNode& vertex : record.Subgraph->Nodes) {
            std::unique_ptr<BlendSpaceVertex> made = Factory::CreateBlendSpaceVertex(vertex, boneCount);
            if (!made)
                return false;
            space.Vertices.push_back(std::move(made));
        }
        return true;
    }
    if (record.NodeTypeID == ConditionalBlendType)
        return Factory::CreateConditionalBlendGraph(root, node, record.Subgraph.get());
    if (record.NodeTypeID == OneShotType)
        return Factory::CreateOneShotGraph(root, node, record.Subgraph.get());
    return true;
}

// A prototype's type IDs carry no text, so the ID is given as a number.
void ReportUnknownType(Identifier type)
{
    TV_CORE_ERROR("AnimationGraph::Factory::Create - Node with type ID {} is not in the registry", type.GetHash());
}

} // namespace

bool Factory::Contains(Identifier typeID) { return Registry.contains(typeID); }

Ref<AnimationGraph> Factory::CreateInstance(const GraphPrototype& prototype, AssetHandle mesh)
{
    Ref<AnimationGraph> graph = Ref<AnimationGraph>::Create(prototype.ID, mesh);
    if (!Create(graph, graph, prototype, graph->GetBoneCount()))
        return nullptr;
    return graph;
}

bool Factory::Create(Ref<Graph> graph, Ref<AnimationGraph> root, const GraphPrototype& prototype, uint32_t boneCount)
{
    BoneRule rule{boneCount, nullptr};
    if (!FindBoneMap(prototype, *root, rule))
        return false;
    if (!AddInputs(*graph, prototype, rule))
        return false;
    graph->AddOutputs(prototype);
    graph->AddLocalVariables(prototype);

    graph->ReserveNodes(prototype.Nodes.size());
    for (const PrototypeNode& record : prototype.Nodes) {
        auto creator = Registry.find(record.NodeTypeID);
        if (creator == Registry.end()) {
            ReportUnknownType(record.NodeTypeID);
            continue;
        }
        graph->AddNode(std::unique_ptr<NodeProcessor>(creator->second(record.ID, boneCount)));
        SpecialDefaults specials;
        if (!ApplyDefaults(*graph->Nodes.back(), record, rule, specials))
            return false;
        if (!CreateNested(*graph->Nodes.back(), root, record, specials, boneCount))
            return false;
    }

    for (const PrototypeConnection& connection : prototype.Connections) {
        if (!graph->Connect(*root, connection))
            return false;
    }
    return graph->Validate();
}

std::unique_ptr<BlendSpaceVertex> Factory::CreateBlendSpaceVertex(const PrototypeNode& record, uint32_t boneCount)
{
    auto vertex = std::make_unique<BlendSpaceVertex>(record.ID, boneCount);
    vertex->DefaultValues.reserve(record.DefaultValues.size());
    for (const PrototypeEndpoint& value : record.DefaultValues) {
        if (value.ID == VertexX) {
            vertex->X = value.DefaultValue.GetFloat32();
        } else if (value.ID == VertexY) {
            vertex->Y = value.DefaultValue.GetFloat32();
        } else {
            GraphValue::ValueView* stream = vertex->FindInStream(value.ID);
            if (!stream)
                return nullptr;
            *stream = vertex->DefaultValues.emplace_back(value.DefaultValue).GetView();
        }
    }
    return vertex;
}

bool Factory::CreateConditionalBlendGraph(Ref<AnimationGraph> root, NodeProcessor& node, const GraphPrototype* subgraph)
{
    return CreateNestedGraph(root, static_cast<ConditionalBlend&>(node).Graph, subgraph);
}

bool Factory::CreateOneShotGraph(Ref<AnimationGraph> root, NodeProcessor& node, const GraphPrototype* subgraph)
{
    return CreateNestedGraph(root, static_cast<OneShot&>(node).Graph, subgraph);
}

} // namespace Tovin::AnimationGraph

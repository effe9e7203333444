/*
 * Supplies the animation-specific answers the shared node editor and graph compiler ask for:
 * message texts, node factories and catalogues per editing context, pin defaults, and the
 * translation of design-time values into runtime ones. Compiling is handed on to GraphCompiler,
 * with the model passed along when a whole asset is compiled. Bone names are looked up in the
 * skeleton of the asset's current mesh on every call, so a changed mesh takes effect without any
 * cache to refresh.
 */
#include "Tovin/Editor/NodeGraphEditor/AnimationGraph/AnimationGraphNodeEditorModel.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Editor/NodeGraphEditor/GraphCompiler.h"
#include "Tovin/AnimationGraph/Factory.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/Registry/AnimationGraphRegistry.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/Skeleton.h"

namespace Tovin {

namespace {
    // Designated initializers must keep the order in which GraphKindTexts declares its members.
    // Texts ending in an open quote are beginnings: their user has to add the name and the closing
    // quote. ReferenceNotFound takes node, input and bone, in that order.
    const GraphKindTexts Texts {
        .Tag = "Animation",
        .Succeeded = "Animation graph successfully compiled.",
        .Failed = "Failed to compile animation graph!",
        .ErrorPrefix = "Failed to construct Animation Graph Prototype! ",
        .BuildFailed = "Failed to construct Animation Graph Prototype!",
        .MissingTarget = "Animation graph must have a mesh assigned",
        .SubgraphFor = "Animation subgraph for '",
        .OnlyOneOutput = "Animation graph must have only one 'Output' node",
        .NeedsOutput = "Animation graph must have an 'Output' node",
        .StateMachineOwner = "Animation state machine '",
        .BlendSpaceOwner = "Animation blend space '",
        .BlendSpaceVertices = "Animation Blend Space '",
        .UnknownNodeType = "Animation Graph Factory doesn't contain node with type ID '",
        .AssetClass = "AnimationAsset",
        .ReferenceNotFound = "Node '{}': input '{}' bone '{}' not found in skeleton",
    };
}

GraphValue::Value AnimationGraph::MakeBoneValue(int32_t index)
{
    GraphValue::Value value(BoneValueType());
    value["Index"].Set(index);
    return value;
}

// The base is initialized before m_Asset, so the asset is handed to it before being moved from.
// The callbacks capture this and are therefore valid only while the model stays at its address.
AnimationGraphNodeEditorModel::AnimationGraphNodeEditorModel(Ref<AnimationGraphAsset> asset)
    : IONodeEditorModel(Ref<GraphAssetBase>(asset)), m_Asset(std::move(asset))
{
    NodeCreatedCallback = [this] { EnsureEntryStateOfOpenStateMachine(); };
    LinkDeletedCallback = [this] { ResetUnlinkedOutputPose(); };
    CompileCallback = [this](Ref<Asset>) { return CompileAsset(*this, *m_Asset); };
}

bool AnimationGraphNodeEditorModel::CompileAsset(AnimationGraphNodeEditorModel& model, AnimationGraphAsset& asset)
{
    return GraphCompiler::CompileAsset(model, asset);
}

std::unique_ptr<GraphPrototype> AnimationGraphNodeEditorModel::Compile(const CompileContext& context)
{
    return GraphCompiler::Compile(context);
}

// The root is answered before the mesh is looked up, so it resolves even without one. Skeleton
// indices are shifted by one to keep 0 free for the root: skeleton bone 0 becomes 1, and an
// unknown name gives -1.
int32_t AnimationGraphNodeEditorModel::ResolveBoneIndex(std::string_view name) const
{
    if (name == "<root>")
        return 0;
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(m_Asset->Mesh);
    // This type check is what makes the static_cast to MeshAssetBase below valid.
    if (!asset || (asset->GetAssetType() != AssetType::Mesh && asset->GetAssetType() != AssetType::StaticMesh))
        return -1;
    const Skeleton* skeleton = static_cast<const MeshAssetBase*>(asset.Raw())->GetSkeleton();
    if (!skeleton)
        return -1;
    const uint32_t bone = skeleton->GetBoneIndex(name);
    return bone == Skeleton::NullIndex ? -1 : int32_t(bone) + 1;
}

const GraphKindTexts& AnimationGraphNodeEditorModel::GetTexts() const { return Texts; }

bool AnimationGraphNodeEditorModel::ContainsNodeType(Identifier typeID) const { return AnimationGraph::Factory::Contains(typeID); }

// Values that are neither objects nor arrays of objects stay as they are. An array of two "TBone"
// elements naming "<root>" and skeleton bone 4 becomes an array of bone objects with indices 0 and
// 5; a name that does not resolve is stored as -1.
void AnimationGraphNodeEditorModel::ResolveDesignValue(GraphValue::Value& value) const
{
    const bool isArray = value.IsArray();
    const GraphValue::Type& type = isArray ? value.GetType().GetElementType() : value.GetType();
    if (!type.IsObject())
        return;
    const std::string_view className = type.GetClassName();
    auto convert = [&](const GraphValue::ValueView& element) -> GraphValue::Value {
        if (className == "AnimationAsset")
            return GraphValue::Value(element["Value"].GetInt64());
        return AnimationGraph::MakeBoneValue(ResolveBoneIndex(element["Value"].GetString()));
    };
    // The lambda treats every class but "AnimationAsset" as a bone, so other classes have to leave
    // here, before it is first called.
    if (className != "AnimationAsset" && className != "TBone")
        return;
    if (!isArray) {
        value = convert(value.GetView());
        return;
    }
    // Built apart from value, because the elements are still being read from it and className may
    // point into its type; value is replaced only after the last conversion.
    GraphValue::Value result = GraphValue::CreateEmptyArray();
    for (uint32_t i = 0; i < value.Size(); i++)
        result.AddArrayElement(convert(value[i]));
    value = std::move(result);
}

// Contexts without a case of their own use the main graph's factory. GetCatalogue makes the same
// split, so a new context needs a case in both.
const Nodes::AbstractFactory& AnimationGraphNodeEditorModel::GetFactory(EditingContext context) const
{
    switch (context) {
    case EditingContext::StateMachine: return m_StateMachineFactory;
    case EditingContext::Transition: return m_TransitionFactory;
    case EditingContext::BlendSpace: return m_BlendSpaceFactory;
    default: return m_MainFactory;
    }
}

const Nodes::NodeCatalogue& AnimationGraphNodeEditorModel::GetCatalogue(EditingContext context) const
{
    switch (context) {
    case EditingContext::StateMachine: return AnimationGraph::StateMachineNodeRegistry();
    case EditingContext::Transition: return AnimationGraph::TransitionGraphNodeRegistry();
    case EditingContext::BlendSpace: return AnimationGraph::BlendSpaceNodeRegistry();
    default: return AnimationGraph::AnimationGraphNodeRegistry();
    }
}

std::optional<GraphValue::Value> AnimationGraphNodeEditorModel::FindPinDefault(std::string_view node, std::string_view pin) const
{
    return AnimationGraph::FindPinDefaultValue(node, pin);
}

Pin* AnimationGraphNodeEditorModel::CreatePinOfType(int pinType) const { return AnimationGraph::CreatePinOfType(pinType, ""); }

} // namespace Tovin

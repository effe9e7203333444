/*
 * Fits motion graphs into the shared node editor model and compiler. The constructor installs the
 * upkeep and compile callbacks, and the overrides supply the factory, catalogue, pin defaults and
 * texts that the base class asks for, the first two picked by editing context. Body and site names
 * become runtime indices through the scene asset behind the graph's Model handle, which is looked
 * up anew on each call. ResolveDesignValue builds on that look-up to rewrite editor-side values
 * into what the runtime reads.
 */
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphNodeEditorModel.h"

#include "Tovin/Editor/NodeGraphEditor/GraphAssetFileRoad.h"
#include "Tovin/Editor/NodeGraphEditor/GraphCompiler.h"
#include "Tovin/MotionGraph/Factory.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"

namespace Tovin {

namespace {
    const GraphKindTexts Texts {
        .Tag = "Motion",
        .Succeeded = "Motion graph successfully compiled.",
        .Failed = "Failed to compile Motion graph!",
        .ErrorPrefix = "Failed to construct Motion Graph Prototype! ",
        .BuildFailed = "Failed to construct Motion Graph Prototype!",
        .MissingTarget = "Motion graph must have a model assigned",
        .SubgraphFor = "Motion subgraph for '",
        .OnlyOneOutput = "Motion graph must have only one 'Output' node",
        .NeedsOutput = "Motion graph must have an 'Output' node",
        .StateMachineOwner = "Motion state machine '",
        .BlendSpaceOwner = "Motion blend space '",
        .BlendSpaceVertices = "Motion Blend Space '",
        .UnknownNodeType = "Motion Graph Factory doesn't contain node with type ID '",
        .AssetClass = "MotionAsset",
        .ReferenceNotFound = "Node '{}': input '{}' body/site '{}' not found in model",
    };

    bool IsBodyOrSiteClass(std::string_view name) { return name == "TBodyOrSite" || name == "TEndEffector"; }
}

GraphValue::Value MotionGraph::MakeBodyOrSiteValue(int32_t index)
{
    GraphValue::Value value(BodyOrSiteValueType());
    value["Index"].Set(index);
    return value;
}

// Keeps one element per reference and in the same order. A name that does not resolve stays in the
// array as index -1 instead of being dropped, so later elements keep their places.
GraphValue::Value MotionGraph::ResolveBodyOrSiteArray(const MotionGraphNodeEditorModel& model, uint32_t count,
                                                      const GraphValue::ValueView& references)
{
    GraphValue::Value result = GraphValue::CreateEmptyArray();
    for (uint32_t i = 0; i < count; i++)
        result.AddArrayElement(MakeBodyOrSiteValue(model.ResolveBodyOrSiteIndex(references[i]["Value"].GetString())));
    return result;
}

// The base class is initialised before m_Asset, so it gets its copy of the reference before the
// parameter is moved from.
MotionGraphNodeEditorModel::MotionGraphNodeEditorModel(Ref<MotionGraphAsset> asset)
    : IONodeEditorModel(Ref<GraphAssetBase>(asset)), m_Asset(std::move(asset))
{
    // The callbacks capture this. The base class deletes copying, so the captured pointer cannot
    // end up in another model, but a callback copied elsewhere must not outlive this one.
    NodeCreatedCallback = [this] { EnsureEntryStateOfOpenStateMachine(); };
    LinkDeletedCallback = [this] { ResetUnlinkedOutputPose(); };
    // The argument is ignored: the model compiles the asset it was built with, the same one the
    // base class holds.
    CompileCallback = [this](Ref<Asset>) { return CompileAsset(*this, *m_Asset); };
}

bool MotionGraphNodeEditorModel::CompileAsset(MotionGraphNodeEditorModel& model, MotionGraphAsset& asset)
{
    return GraphCompiler::CompileAsset(model, asset);
}

std::unique_ptr<GraphPrototype> MotionGraphNodeEditorModel::Compile(const CompileContext& context)
{
    return GraphCompiler::Compile(context);
}

int32_t MotionGraphNodeEditorModel::ResolveBodyOrSiteIndex(std::string_view name) const
{
    if (name == "<none>")
        return 0;
    Ref<MujocoSceneAsset> scene = MujocoSceneAsset::Find(m_Asset->Model);
    if (!scene)
        return -1;
    return scene->FindBodyOrSiteRuntimeIndex(std::string(name));
}

const GraphKindTexts& MotionGraphNodeEditorModel::GetTexts() const { return Texts; }

bool MotionGraphNodeEditorModel::ContainsNodeType(Identifier typeID) const { return MotionGraph::Factory::Contains(typeID); }

void MotionGraphNodeEditorModel::ResolveDesignValue(GraphValue::Value& value) const
{
    // For an array the class is read from its element type. Values that are not objects, such as
    // plain numbers, leave unchanged.
    const bool isArray = value.IsArray();
    const GraphValue::Type& type = isArray ? value.GetType().GetElementType() : value.GetType();
    if (!type.IsObject())
        return;
    const std::string_view className = type.GetClassName();
    if (className == "MotionAsset") {
        if (!isArray) {
            value = GraphValue::Value(value["Value"].GetInt64());
            return;
        }
        // The handles are collected in a second array because the old elements are still being
        // read; the value is replaced only at the end.
        GraphValue::Value handles = GraphValue::CreateEmptyArray();
        for (uint32_t i = 0; i < value.Size(); i++)
            handles.AddArrayElement(GraphValue::Value(value[i]["Value"].GetInt64()));
        value = std::move(handles);
    } else if (className == "UUID" && !isArray) {
        // The cast to int64 keeps the bits of the handle, so one with the top bit set shows as
        // negative: 0xFFFFFFFFFFFFFFFF becomes -1. An array of UUID objects matches no branch and
        // stays as it is.
        value = GraphValue::Value(int64_t(uint64_t(GraphAssetFileRoad::ReadAssetHandle(value))));
    } else if (IsBodyOrSiteClass(className)) {
        value = isArray ? MotionGraph::ResolveBodyOrSiteArray(*this, value.Size(), value.GetView())
                        : MotionGraph::MakeBodyOrSiteValue(ResolveBodyOrSiteIndex(value["Value"].GetString()));
    }
}

const Nodes::AbstractFactory& MotionGraphNodeEditorModel::GetFactory(EditingContext context) const
{
    // Must pair with GetCatalogue: pin resets look up a node in the catalogue of the same context
    // whose factory spawns nodes.
    switch (context) {
    case EditingContext::StateMachine: return m_StateMachineFactory;
    case EditingContext::Transition: return m_TransitionFactory;
    case EditingContext::BlendSpace: return m_BlendSpaceFactory;
    default: return m_MainFactory;
    }
}

const Nodes::NodeCatalogue& MotionGraphNodeEditorModel::GetCatalogue(EditingContext context) const
{
    switch (context) {
    case EditingContext::StateMachine: return MotionGraph::StateMachineNodeRegistry();
    case EditingContext::Transition: return MotionGraph::TransitionGraphNodeRegistry();
    case EditingContext::BlendSpace: return MotionGraph::BlendSpaceNodeRegistry();
    default: return MotionGraph::GraphNodeRegistry();
    }
}

std::optional<GraphValue::Value> MotionGraphNodeEditorModel::FindPinDefault(std::string_view node, std::string_view pin) const
{
    return MotionGraph::FindPinDefaultValue(node, pin);
}

// The caller takes ownership; ResetPinToDefault deletes the pin after copying its value.
Pin* MotionGraphNodeEditorModel::CreatePinOfType(int pinType) const { return MotionGraph::CreatePinOfType(pinType, ""); }

} // namespace Tovin

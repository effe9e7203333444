// The animation-graph registry until the real one replaces it: the special nodes and the trigger the graph
// structure relies on, and the pin-table entries of the aim node.
#include "Tovin/NodeGraph/Registry/AnimationGraphRegistry.h"

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/SpecialNodes.h"
#include "Tovin/NodeGraph/StandIns/StandInNodes.h"

namespace Tovin::AnimationGraph {

namespace {
    using StandIns::Rgba;
    using Entry = std::pair<std::string_view, Nodes::NodeCreator>;
    // Pin type numbers as CreatePinOfType and the override table below use them.
    constexpr int Flow = 0, Bool = 1, Pose = 8, Bone = 9;

    // The three lookups that Describe is given with each description: how to make a pin, and where
    // to find its type override and its default.
    const StandIns::PinRules Rules { &CreatePinOfType, &FindPinTypeOverride, &FindPinDefaultValue };

    // Pairs the name shown in the catalogue with a creator. No node is made at this point; that
    // happens when the creator is called.
    Entry Make(const StandIns::NodeDescription& description)
    {
        return { description.Entry, StandIns::Describe<Types::Node>(Rules, description) };
    }

    // Used by both Main and Transition, so the two offer the same trigger. The second string,
    // "BoolTrigger", is the type name that the keys in the pin tables contain; the first is the
    // catalogue name.
    Entry BoolTrigger()
    {
        return Make({ "Bool Trigger", "BoolTrigger", Rgba(200, 200, 200), NodeType::Blueprint,
                      { { "in_Value", Bool }, { "in_TriggerIfTrue", Bool }, { "in_TriggerIfFalse", Bool } }, { { "out_OnTrigger", Flow } } });
    }
    Entry Comment() { return { "Comment", &CreateCommentNode }; }

    // The catalogue argument is already built when the call is recorded, and then passes through
    // unchanged, which lets this wrap a static's initializer.
    Nodes::NodeCatalogue Recorded(const char* call, Nodes::NodeCatalogue catalogue)
    {
        StandIns::StandInRecorder::Record(call);
        return catalogue;
    }
}

const Nodes::NodeCatalogue& NodeCatalogues::Main()
{
    // A function-local static is initialized once, on first use, so two calls to Main build one
    // catalogue and record one entry. The returned reference stays valid between calls. The three
    // functions below follow the same pattern.
    static const Nodes::NodeCatalogue s_Catalogue = Recorded("AnimationGraph::NodeCatalogues::Main", Nodes::MakeNodeCatalogue({
        { "Animation", { { "Event", &CreateEventNode }, { "Output", &CreateOutputNode } } },
        { "Inverse Kinematics",
          { Make({ "Aim IK", "AimIK", Rgba(255, 255, 0), NodeType::Blueprint, { { "in_Pose", Flow }, { "in_Bone", Flow } }, { { "out_Pose", Flow } } }) } },
        { "Trigger", { BoolTrigger() } },
        { "Utility", { Comment() } },
    }));
    return s_Catalogue;
}

const Nodes::NodeCatalogue& NodeCatalogues::StateMachine()
{
    // Offers the comment node alone.
    static const Nodes::NodeCatalogue s_Catalogue =
        Recorded("AnimationGraph::NodeCatalogues::StateMachine", Nodes::MakeNodeCatalogue({ { "Utility", { Comment() } } }));
    return s_Catalogue;
}

const Nodes::NodeCatalogue& NodeCatalogues::Transition()
{
    static const Nodes::NodeCatalogue s_Catalogue = Recorded("AnimationGraph::NodeCatalogues::Transition", Nodes::MakeNodeCatalogue({
        { "Transition", { { "Event", &CreateEventNode }, { "Output", &CreateTransitionOutputNode } } },
        { "Trigger", { BoolTrigger() } },
        { "Utility", { Comment() } },
    }));
    return s_Catalogue;
}

const Nodes::NodeCatalogue& NodeCatalogues::BlendSpace()
{
    // Empty, yet still a real catalogue, so callers get a valid reference and the first use is
    // recorded as for the others.
    static const Nodes::NodeCatalogue s_Catalogue = Recorded("AnimationGraph::NodeCatalogues::BlendSpace", Nodes::MakeNodeCatalogue({}));
    return s_Catalogue;
}

const Nodes::PinDefaultTable& GetPinDefaultTable()
{
    // Keys are "AG::", the type name, "::" and the member name, and must match the strings in
    // BoolTrigger's description exactly.
    static const Nodes::PinDefaultTable s_Table = Nodes::MakePinDefaultTable({
        { "AG::BoolTrigger::in_Value", GraphValue::Value(false) },
        { "AG::BoolTrigger::in_TriggerIfTrue", GraphValue::Value(true) },
        { "AG::BoolTrigger::in_TriggerIfFalse", GraphValue::Value(false) },
    });
    return s_Table;
}

const Nodes::PinTypeOverrideTable& GetPinTypeOverrideTable()
{
    // Main describes the aim node's pins as Flow. These rows name the specific types: in_Bone
    // becomes 9 and out_Pose becomes 8.
    static const Nodes::PinTypeOverrideTable s_Table = Nodes::MakePinTypeOverrideTable({
        { "AG::AimIK::in_Bone", Bone },
        { "AG::AimIK::out_Pose", Pose },
    });
    return s_Table;
}

Node* CreateTransitionNode()
{
    // Describe returns a creator, and the trailing parentheses call it at once. The description
    // lists no pins; CreateStateTransitionNode then renames the node and changes its colour and
    // type.
    return StandIns::Describe<Types::Node>(Rules, { "Transition Node", "TransitionNode", Rgba(255, 128, 128), NodeType::Blueprint, {}, {} })();
}

} // namespace Tovin::AnimationGraph

/*
 * Fills the node catalogues offered while editing the different kinds of animation graph. Each
 * registry function builds its catalogue category by category into a function-local static, so the
 * returned reference stays valid until the program ends. An entry pairs a name with a creator:
 * CreateRegistryEntry<T> makes one that builds pins from T's member lists, while SpecialEntry
 * stores a dedicated create function. Filling a catalogue makes no nodes; they appear when a
 * creator is run. CreateTransitionNode stands outside the catalogues and builds its node at once.
 */
#include "Tovin/NodeGraph/Registry/AnimationGraphRegistry.h"

#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/Registry/AnimationNodeBuilding.h"
#include "Tovin/NodeGraph/Registry/ValueNodeEntries.h"
#include "Tovin/NodeGraph/SpecialNodes.h"

namespace Tovin::AnimationGraph {

namespace {
    namespace R = Reflected;
    using Nodes::AddCategory;
    using Nodes::Rgba;
    using Nodes::SpecialEntry;
    using Entries = Nodes::RegistryEntries;
    namespace Values = Nodes::ValueNodes;

    // Handed as a template argument to the value node lists that are shared between graph kinds,
    // so that their nodes are built with the animation graph's pin tables. It is a struct with a
    // static member template because C++ does not accept a function template itself as a template
    // argument.
    struct Maker {
        template <typename T>
        static Nodes::RegistryEntry Make(std::string_view name, const glm::vec4& colour, NodeType kind, bool keepName)
        {
            return CreateRegistryEntry<T>(name, colour, kind, keepName);
        }
    };
    // Goes in front of the value nodes' names, in the same form as the names written out in full
    // below.
    constexpr std::string_view Prefix = "AG::";

    // Set by run-time calls at start-up, so the registry functions, which copy these colours into
    // their entries, must not be called from another file's static initialisation.
    const glm::vec4 AssetColour = Rgba(51, 150, 215), SourceColour = Rgba(54, 207, 145), PoseColour = Rgba(255, 255, 0),
                    MachineColour = Rgba(236, 158, 36), StateColour = Rgba(143, 188, 143);

    // Serves both the main registry and the state machine registry, which keeps the name, colour
    // and kind the same in the two.
    Nodes::RegistryEntry StateMachineEntry() { return CreateRegistryEntry<R::StateMachine>("AG::StateMachine", MachineColour, NodeType::Subroutine); }

    // The graph's output and event nodes beside the animation sources and the state machine.
    Entries AnimationEntries()
    {
        // Output and Event nodes keep the name, colour and kind their create functions give them;
        // the other entries stamp theirs on after the node is built.
        return {
            SpecialEntry("Output", &CreateOutputNode),
            SpecialEntry("Event", &CreateEventNode),
            CreateRegistryEntry<R::AnimationPlayer>("AG::AnimationPlayer", SourceColour, NodeType::Blueprint),
            CreateRegistryEntry<R::SampleAnimation>("AG::SampleAnimation", SourceColour, NodeType::Blueprint),
            StateMachineEntry(),
        };
    }

    // The quoted names set what the entry and its node are called. The pin table keys come from
    // each type's own Name instead, so a change of text here renames the node but does not affect
    // its pin types or defaults.
    Entries BlendEntries()
    {
        return {
            CreateRegistryEntry<R::BlendSpace>("AG::BlendSpace", PoseColour, NodeType::Subroutine),
            CreateRegistryEntry<R::ConditionalBlend>("AG::ConditionalBlend", PoseColour, NodeType::Subroutine),
            CreateRegistryEntry<R::OneShot>("AG::OneShot", PoseColour, NodeType::Subroutine),
            CreateRegistryEntry<R::PoseBlend>("AG::PoseBlend", PoseColour, NodeType::Blueprint),
            CreateRegistryEntry<R::RangedBlend>("AG::RangedBlend", PoseColour, NodeType::Blueprint),
        };
    }
}

// BlendSpaceVertex, State and QuickState are absent here; the registries for the inside of a blend
// space and of a state machine offer them.
const Nodes::NodeCatalogue& AnimationGraphNodeRegistry()
{
    // The lambda allows the static to be const although it is filled in steps. C++ runs it once,
    // and another thread calling meanwhile waits until the catalogue is complete.
    static const Nodes::NodeCatalogue s_Registry = [] {
        Nodes::NodeCatalogue registry;
        AddCategory(registry, "Animation", AnimationEntries());
        AddCategory(registry, "Array", Values::ArrayEntries<Maker>(Prefix, "Get (Animation)", "Get Random (Animation)"));
        AddCategory(registry, "Blend", BlendEntries());
        // AddCategory turns the underscore into a space, so the category's key is "Inverse
        // Kinematics"; look-ups must use that form.
        AddCategory(registry, "Inverse_Kinematics",
                    { CreateRegistryEntry<R::AimIK>("AG::AimIK", PoseColour, NodeType::Blueprint),
                      CreateRegistryEntry<R::LimbIK>("AG::LimbIK", PoseColour, NodeType::Blueprint) });
        AddCategory(registry, "Logic", Values::LogicEntries<Maker>(Prefix));
        AddCategory(registry, "Math", Values::MathEntries<Maker>(Prefix));
        AddCategory(registry, "Trigger", { Values::BoolTriggerEntry<Maker>(Prefix) });
        AddCategory(registry, "Utility", { SpecialEntry("Comment", &CreateCommentNode) });
        return registry;
    }();
    return s_Registry;
}

const Nodes::NodeCatalogue& BlendSpaceNodeRegistry()
{
    static const Nodes::NodeCatalogue s_Registry = [] {
        Nodes::NodeCatalogue registry;
        AddCategory(registry, "BlendSpace", { CreateRegistryEntry<R::BlendSpaceVertex>("AG::BlendSpaceVertex", AssetColour, NodeType::Blueprint) });
        return registry;
    }();
    return s_Registry;
}

// Offers StateMachine again beside the two sorts of state, so a machine can be placed inside
// another.
const Nodes::NodeCatalogue& StateMachineNodeRegistry()
{
    static const Nodes::NodeCatalogue s_Registry = [] {
        Nodes::NodeCatalogue registry;
        AddCategory(registry, "StateMachine",
                    { StateMachineEntry(), CreateRegistryEntry<R::State>("AG::State", StateColour, NodeType::Subroutine),
                      CreateRegistryEntry<R::QuickState>("AG::QuickState", AssetColour, NodeType::Blueprint) });
        AddCategory(registry, "Utility", { SpecialEntry("Comment", &CreateCommentNode) });
        return registry;
    }();
    return s_Registry;
}

// Shares the logic, math and trigger nodes with the main graph but has no pose nodes, and its
// Output entry uses a create function of its own. ArrayEntries is called here without the two
// names that the main registry passes.
const Nodes::NodeCatalogue& TransitionGraphNodeRegistry()
{
    static const Nodes::NodeCatalogue s_Registry = [] {
        Nodes::NodeCatalogue registry;
        AddCategory(registry, "Array", Values::ArrayEntries<Maker>(Prefix));
        AddCategory(registry, "Logic", Values::LogicEntries<Maker>(Prefix));
        AddCategory(registry, "Math", Values::MathEntries<Maker>(Prefix));
        AddCategory(registry, "Transition", { SpecialEntry("Output", &CreateTransitionOutputNode), SpecialEntry("Event", &CreateEventNode) });
        AddCategory(registry, "Trigger", { Values::BoolTriggerEntry<Maker>(Prefix) });
        AddCategory(registry, "Utility", { SpecialEntry("Comment", &CreateCommentNode) });
        return registry;
    }();
    return s_Registry;
}

// No registry entry is involved, so nothing is stamped on: until renamed, the node is called
// "Transition Node" and has the colour DescribedNodeColour.
Node* CreateTransitionNode() { return BuildNode<R::TransitionNode>(); }

} // namespace Tovin::AnimationGraph

/*
 * Fills four separate node catalogues by appending named categories of entries, and keeps each
 * finished catalogue in a function-local static. Helpers in the unnamed namespace make the entry
 * lists that more than one catalogue needs, so those catalogues agree on names, colours and kinds.
 * A motion node type enters as the type argument of CreateRegistryEntry, which fetches its member
 * lists; the shared value-node helpers reach the same function through Maker. The returned
 * references stay valid until static destruction.
 */
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Tovin/NodeGraph/Registry/MotionNodeBuilding.h"
#include "Tovin/NodeGraph/Registry/ValueNodeEntries.h"
#include "Tovin/NodeGraph/SpecialNodes.h"

namespace Tovin::MotionGraph {

namespace {
    namespace R = Reflected;
    using Nodes::AddCategory;
    using Nodes::Rgba;
    using Nodes::SpecialEntry;
    using Entries = Nodes::RegistryEntries;

    // Adapter given to the shared value-node helpers as a template argument, so that their entries
    // are created by this graph's CreateRegistryEntry. The parameters of Make have to stay in step
    // with the way those helpers call it.
    struct Maker {
        template <typename T>
        static RegistryEntry Make(std::string_view name, const glm::vec4& colour, NodeType kind, bool keepName)
        {
            return CreateRegistryEntry<T>(name, colour, kind, keepName);
        }
    };
    // Goes to the shared helpers, while the entries spelled out below repeat the same text in
    // their literals, so both places have to change together.
    constexpr std::string_view Prefix = "MG::";

    // JointColour also covers the blends, not just the two inverse-kinematics nodes. MotionColour
    // goes to QuickState and BlendSpaceVertex, while the motion players use PoseColour.
    const glm::vec4 MotionColour = Rgba(51, 150, 215), PoseColour = Rgba(54, 207, 145), JointColour = Rgba(255, 255, 0),
                    MachineColour = Rgba(236, 158, 36), StateColour = Rgba(143, 188, 143);

    // The value node types' "Math" and the minimum-jerk curve, in both registries.
    Entries MathEntries()
    {
        // A local list, so the append below does not touch what other users of the shared helper
        // get.
        Entries entries = Nodes::ValueNodes::MathEntries<Maker>(Prefix);
        entries.push_back(CreateRegistryEntry<R::MinJerkCurve>("MG::MinJerkCurve", Nodes::ValueNodes::EntryColours().Float, NodeType::Blueprint));
        return entries;
    }

    // Used by both the top-level registry and the state machine registry; one definition keeps the
    // two entries identical.
    RegistryEntry StateMachineEntry() { return CreateRegistryEntry<R::StateMachine>("MG::StateMachine", MachineColour, NodeType::Subroutine); }

    Entries BlendEntries()
    {
        // The kind given here is the one that counts: DescribeNode makes a Blueprint node, and the
        // entry's creator then overwrites the kind, which is how the first three become Subroutine
        // nodes.
        return {
            CreateRegistryEntry<R::BlendSpace>("MG::BlendSpace", JointColour, NodeType::Subroutine),
            CreateRegistryEntry<R::ConditionalBlend>("MG::ConditionalBlend", JointColour, NodeType::Subroutine),
            CreateRegistryEntry<R::OneShot>("MG::OneShot", JointColour, NodeType::Subroutine),
            CreateRegistryEntry<R::JointStatesBlend>("MG::JointStatesBlend", JointColour, NodeType::Blueprint),
            CreateRegistryEntry<R::RangedBlend>("MG::RangedBlend", JointColour, NodeType::Blueprint),
        };
    }

    // The graph's output and event nodes among the pose sources, the policy node and the state machine.
    Entries MotionEntries()
    {
        // Output and Event are registered with a creator function in place of a member-list type.
        return {
            SpecialEntry("Output", &CreateOutputNode),
            SpecialEntry("Event", &CreateEventNode),
            CreateRegistryEntry<R::RestPose>("MG::RestPose", PoseColour, NodeType::Blueprint),
            CreateRegistryEntry<R::CurrentPose>("MG::CurrentPose", PoseColour, NodeType::Blueprint),
            CreateRegistryEntry<R::StoredPose>("MG::StoredPose", PoseColour, NodeType::Blueprint),
            CreateRegistryEntry<R::MotionPlayer>("MG::MotionPlayer", PoseColour, NodeType::Blueprint),
            CreateRegistryEntry<R::SampleMotion>("MG::SampleMotion", PoseColour, NodeType::Blueprint),
            CreateRegistryEntry<R::PolicyInferenceNode>("MG::PolicyInferenceNode", PoseColour, NodeType::Blueprint),
            StateMachineEntry(),
        };
    }
}

const Nodes::NodeCatalogue& GraphNodeRegistry()
{
    // The immediately invoked lambda lets the catalogue be filled step by step and still end up
    // const. If building throws, the static stays uninitialised and the next call tries again.
    static const Nodes::NodeCatalogue s_Registry = [] {
        Nodes::NodeCatalogue registry;
        AddCategory(registry, "Array", Nodes::ValueNodes::ArrayEntries<Maker>(Prefix, "Get (Motion)", "Get Random (Motion)"));
        AddCategory(registry, "Blend", BlendEntries());
        AddCategory(registry, "Inverse_Kinematics",
                    { CreateRegistryEntry<R::LimbIK>("MG::LimbIK", JointColour, NodeType::Blueprint),
                      CreateRegistryEntry<R::SetJointRotation>("MG::SetJointRotation", JointColour, NodeType::Blueprint) });
        AddCategory(registry, "Logic", Nodes::ValueNodes::LogicEntries<Maker>(Prefix));
        AddCategory(registry, "Math", MathEntries());
        AddCategory(registry, "Motion", MotionEntries());
        AddCategory(registry, "Trigger", { Nodes::ValueNodes::BoolTriggerEntry<Maker>(Prefix) });
        AddCategory(registry, "Utility", { SpecialEntry("Comment", &CreateCommentNode) });
        return registry;
    }();
    return s_Registry;
}

const Nodes::NodeCatalogue& StateMachineNodeRegistry()
{
    static const Nodes::NodeCatalogue s_Registry = [] {
        Nodes::NodeCatalogue registry;
        // StateMachine is offered here as well as at the top level, so state machines can nest.
        AddCategory(registry, "StateMachine",
                    { StateMachineEntry(), CreateRegistryEntry<R::State>("MG::State", StateColour, NodeType::Subroutine),
                      CreateRegistryEntry<R::QuickState>("MG::QuickState", MotionColour, NodeType::Blueprint) });
        AddCategory(registry, "Utility", { SpecialEntry("Comment", &CreateCommentNode) });
        return registry;
    }();
    return s_Registry;
}

const Nodes::NodeCatalogue& TransitionGraphNodeRegistry()
{
    static const Nodes::NodeCatalogue s_Registry = [] {
        Nodes::NodeCatalogue registry;
        AddCategory(registry, "Array", Nodes::ValueNodes::ArrayEntries<Maker>(Prefix));
        AddCategory(registry, "Logic", Nodes::ValueNodes::LogicEntries<Maker>(Prefix));
        AddCategory(registry, "Math", MathEntries());
        // Output has the same entry name as in GraphNodeRegistry but a different creator,
        // CreateTransitionOutputNode. The two do not clash because they live in separate
        // catalogues.
        AddCategory(registry, "Transition", { SpecialEntry("Event", &CreateEventNode), SpecialEntry("Output", &CreateTransitionOutputNode) });
        AddCategory(registry, "Trigger", { Nodes::ValueNodes::BoolTriggerEntry<Maker>(Prefix) });
        AddCategory(registry, "Utility", { SpecialEntry("Comment", &CreateCommentNode) });
        return registry;
    }();
    return s_Registry;
}

const Nodes::NodeCatalogue& BlendSpaceNodeRegistry()
{
    static const Nodes::NodeCatalogue s_Registry = [] {
        Nodes::NodeCatalogue registry;
        // The sole category: unlike the other three catalogues, this one has no Utility category
        // and so no Comment entry.
        AddCategory(registry, "BlendSpace", { CreateRegistryEntry<R::BlendSpaceVertex>("MG::BlendSpaceVertex", MotionColour, NodeType::Blueprint) });
        return registry;
    }();
    return s_Registry;
}

} // namespace Tovin::MotionGraph

#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Tovin/Core/StringUtils.h"
#include "Tovin/NodeGraph/PinTypes.h"
#include "Tovin/NodeGraph/Registry/MotionNodeBuilding.h"
#include "Tovin/NodeGraph/SpecialNodes.h"

namespace Tovin::MotionGraph {

namespace {
    namespace R = Reflected;
    using Entries = std::vector<RegistryEntry>;

    // Written as 8-bit components, held as the floats component x (1/255).
    glm::vec4 Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return Nodes::ColourToFloats(r | g << 8 | b << 16 | a << 24); }

    const glm::vec4 IntColour = Rgba(68, 201, 156), FloatColour = Rgba(147, 226, 74), MotionColour = Rgba(51, 150, 215),
                    Vec3Colour = Rgba(251, 199, 34), LogicColour = Rgba(220, 48, 48), PoseColour = Rgba(54, 207, 145),
                    JointColour = Rgba(255, 255, 0), TriggerColour = Rgba(200, 200, 200), MachineColour = Rgba(236, 158, 36),
                    StateColour = Rgba(143, 188, 143);

    template <typename T>
    const glm::vec4& TwinColour()
    {
        return std::is_same_v<T, int> ? IntColour : FloatColour;
    }

    RegistryEntry Special(std::string_view name, Node* (*create)()) { return { Utils::ReplaceAll(std::string(name), "_", " "), create }; }

    // Category names come from identifiers: "Inverse_Kinematics" lists as "Inverse Kinematics". A repeated key
    // keeps its first entry.
    void AddCategory(Nodes::NodeCatalogue& registry, std::string_view identifier, Entries entries)
    {
        auto& category = registry[Utils::ReplaceAll(std::string(identifier), "_", " ")];
        for (auto& [name, creator] : entries)
            category.try_emplace(std::move(name), std::move(creator));
    }

    Entries ArrayEntries(bool motion)
    {
        Entries entries = {
            CreateRegistryEntry<R::Get<float>>("MG::Get<float>", FloatColour, NodeType::Blueprint),
            CreateRegistryEntry<R::Get<int>>("MG::Get<int>", IntColour, NodeType::Blueprint),
        };
        if (motion) {
            entries.push_back(CreateRegistryEntry<R::Get<int64_t>>("Get (Motion)", MotionColour, NodeType::Blueprint, true));
            entries.push_back(CreateRegistryEntry<R::GetRandom<int64_t>>("Get Random (Motion)", MotionColour, NodeType::Blueprint, true));
        }
        return entries;
    }

    // The int or float twin of a node type: "MG::Add" gives the registry name "MG::Add<int>" or "MG::Add<float>"
    // and the twin's colour.
    template <template <typename> class TNode, typename T>
    void AddTwin(Entries& entries, std::string_view name, NodeType kind, const glm::vec4* colour = nullptr)
    {
        const std::string registryName = std::string(name) + (std::is_same_v<T, int> ? "<int>" : "<float>");
        entries.push_back(CreateRegistryEntry<TNode<T>>(registryName, colour ? *colour : TwinColour<T>(), kind));
    }

    template <typename T>
    void AddTwinMath(Entries& entries)
    {
        AddTwin<R::Add, T>(entries, "MG::Add", NodeType::Simple);
        AddTwin<R::Subtract, T>(entries, "MG::Subtract", NodeType::Simple);
        AddTwin<R::Multiply, T>(entries, "MG::Multiply", NodeType::Simple);
        AddTwin<R::Divide, T>(entries, "MG::Divide", NodeType::Simple);
        AddTwin<R::Min, T>(entries, "MG::Min", NodeType::Blueprint);
        AddTwin<R::Max, T>(entries, "MG::Max", NodeType::Blueprint);
        AddTwin<R::Clamp, T>(entries, "MG::Clamp", NodeType::Blueprint);
        AddTwin<R::MapRange, T>(entries, "MG::MapRange", NodeType::Blueprint);
    }

    // The value node types of "Math", shared by the graph and the transition registries.
    Entries MathEntries()
    {
        Entries entries;
        AddTwinMath<float>(entries);
        AddTwinMath<int>(entries);
        entries.push_back(CreateRegistryEntry<R::Modulo>("MG::Modulo", IntColour, NodeType::Simple));
        entries.push_back(CreateRegistryEntry<R::Power>("MG::Power", FloatColour, NodeType::Simple));
        entries.push_back(CreateRegistryEntry<R::Log>("MG::Log", FloatColour, NodeType::Simple));
        entries.push_back(CreateRegistryEntry<R::MakeVec3>("MG::MakeVec3", Vec3Colour, NodeType::Simple));
        entries.push_back(CreateRegistryEntry<R::SplitVec3>("MG::SplitVec3", Vec3Colour, NodeType::Simple));
        entries.push_back(CreateRegistryEntry<R::MinJerkCurve>("MG::MinJerkCurve", FloatColour, NodeType::Blueprint));
        return entries;
    }

    template <typename T>
    void AddComparisons(Entries& entries)
    {
        AddTwin<R::CheckEqual, T>(entries, "MG::CheckEqual", NodeType::Simple, &LogicColour);
        AddTwin<R::CheckNotEqual, T>(entries, "MG::CheckNotEqual", NodeType::Simple, &LogicColour);
        AddTwin<R::CheckLess, T>(entries, "MG::CheckLess", NodeType::Simple, &LogicColour);
        AddTwin<R::CheckLessEqual, T>(entries, "MG::CheckLessEqual", NodeType::Simple, &LogicColour);
        AddTwin<R::CheckGreater, T>(entries, "MG::CheckGreater", NodeType::Simple, &LogicColour);
        AddTwin<R::CheckGreaterEqual, T>(entries, "MG::CheckGreaterEqual", NodeType::Simple, &LogicColour);
    }

    // The comparisons, then the boolean logic, in both registries.
    Entries LogicEntries()
    {
        Entries entries;
        AddComparisons<float>(entries);
        AddComparisons<int>(entries);
        entries.push_back(CreateRegistryEntry<R::And>("MG::And", LogicColour, NodeType::Simple));
        entries.push_back(CreateRegistryEntry<R::Or>("MG::Or", LogicColour, NodeType::Simple));
        entries.push_back(CreateRegistryEntry<R::Not>("MG::Not", LogicColour, NodeType::Simple));
        return entries;
    }

    RegistryEntry StateMachineEntry() { return CreateRegistryEntry<R::StateMachine>("MG::StateMachine", MachineColour, NodeType::Subroutine); }
    RegistryEntry BoolTriggerEntry() { return CreateRegistryEntry<R::BoolTrigger>("MG::BoolTrigger", TriggerColour, NodeType::Blueprint); }

    Entries BlendEntries()
    {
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
        return {
            Special("Output", &CreateOutputNode),
            Special("Event", &CreateEventNode),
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
    static const Nodes::NodeCatalogue s_Registry = [] {
        Nodes::NodeCatalogue registry;
        AddCategory(registry, "Array", ArrayEntries(true));
        AddCategory(registry, "Blend", BlendEntries());
        AddCategory(registry, "Inverse_Kinematics",
                    { CreateRegistryEntry<R::LimbIK>("MG::LimbIK", JointColour, NodeType::Blueprint),
                      CreateRegistryEntry<R::SetJointRotation>("MG::SetJointRotation", JointColour, NodeType::Blueprint) });
        AddCategory(registry, "Logic", LogicEntries());
        AddCategory(registry, "Math", MathEntries());
        AddCategory(registry, "Motion", MotionEntries());
        AddCategory(registry, "Trigger", { BoolTriggerEntry() });
        AddCategory(registry, "Utility", { Special("Comment", &CreateCommentNode) });
        return registry;
    }();
    return s_Registry;
}

const Nodes::NodeCatalogue& StateMachineNodeRegistry()
{
    static const Nodes::NodeCatalogue s_Registry = [] {
        Nodes::NodeCatalogue registry;
        AddCategory(registry, "StateMachine",
                    { StateMachineEntry(), CreateRegistryEntry<R::State>("MG::State", StateColour, NodeType::Subroutine),
                      CreateRegistryEntry<R::QuickState>("MG::QuickState", MotionColour, NodeType::Blueprint) });
        AddCategory(registry, "Utility", { Special("Comment", &CreateCommentNode) });
        return registry;
    }();
    return s_Registry;
}

const Nodes::NodeCatalogue& TransitionGraphNodeRegistry()
{
    static const Nodes::NodeCatalogue s_Registry = [] {
        Nodes::NodeCatalogue registry;
        AddCategory(registry, "Array", ArrayEntries(false));
        AddCategory(registry, "Logic", LogicEntries());
        AddCategory(registry, "Math", MathEntries());
        AddCategory(registry, "Transition", { Special("Event", &CreateEventNode), Special("Output", &CreateTransitionOutputNode) });
        AddCategory(registry, "Trigger", { BoolTriggerEntry() });
        AddCategory(registry, "Utility", { Special("Comment", &CreateCommentNode) });
        return registry;
    }();
    return s_Registry;
}

const Nodes::NodeCatalogue& BlendSpaceNodeRegistry()
{
    static const Nodes::NodeCatalogue s_Registry = [] {
        Nodes::NodeCatalogue registry;
        AddCategory(registry, "BlendSpace", { CreateRegistryEntry<R::BlendSpaceVertex>("MG::BlendSpaceVertex", MotionColour, NodeType::Blueprint) });
        return registry;
    }();
    return s_Registry;
}

} // namespace Tovin::MotionGraph

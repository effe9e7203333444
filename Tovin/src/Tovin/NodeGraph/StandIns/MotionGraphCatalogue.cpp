// The motion node types until their member lists replace these: the registry's names, pins, colours and kinds
// of the ones the motion graph's documents, tests and the sample use.
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/SpecialNodes.h"
#include "Tovin/NodeGraph/StandIns/StandInNodes.h"

namespace Tovin::MotionGraph {

namespace {
    using StandIns::Rgba;
    using Entry = std::pair<std::string_view, Nodes::NodeCreator>;
    // Pin type numbers for the motion graph. Number 8 is JointStates here, where the animation
    // catalogue calls the same number Pose.
    constexpr int Flow = 0, Bool = 1, Float = 3, Vec3 = 4, MotionAsset = 5, JointStates = 8, BodyOrSite = 9;

    // Passed to Describe with every description, so that it can make pins and look up their
    // overrides and defaults in this graph kind's own functions.
    const StandIns::PinRules Rules { &CreatePinOfType, &FindPinTypeOverride, &FindPinDefaultValue };

    // Gives the catalogue name and a creator that makes the node later, when it is called.
    Entry Make(const StandIns::NodeDescription& description)
    {
        return { description.Entry, StandIns::Describe<Types::Node>(Rules, description) };
    }

    // Node colours shared by several entries. Pose is a colour here and not a pin type, so it
    // belongs in the third field of a description and never in a pin list.
    constexpr uint32_t Pose = Rgba(54, 207, 145), Math = Rgba(147, 226, 74), IK = Rgba(255, 255, 0);

    // A function rather than a repeated literal, because both the Graph and the Transition
    // catalogue offer this node and must describe it alike.
    Entry MinJerkCurve()
    {
        return Make({ "Min Jerk Curve", "MinJerkCurve", Math, NodeType::Blueprint, { { "Reset", Flow }, { "in_Duration", Float } }, { { "out_Alpha", Float } } });
    }
    // Also offered by Graph and Transition. Its member names have to agree with the
    // "MG::BoolTrigger" keys in the default rows below.
    Entry BoolTrigger()
    {
        return Make({ "Bool Trigger", "BoolTrigger", Rgba(200, 200, 200), NodeType::Blueprint,
                      { { "in_Value", Bool }, { "in_TriggerIfTrue", Bool }, { "in_TriggerIfFalse", Bool } }, { { "out_OnTrigger", Flow } } });
    }
    // Listed in the Graph and in the StateMachine catalogue, so a state machine can be placed
    // inside another. The output is spelled out_jointStatesA with a small j, and the override row
    // uses the same spelling; a key with a capital J would not match.
    Entry StateMachineEntry()
    {
        return Make({ "State Machine", "StateMachine", Rgba(236, 158, 36), NodeType::Subroutine, {}, { { "out_jointStatesA", Flow } } });
    }

    // Records after the catalogue argument has been built, then passes it on.
    Nodes::NodeCatalogue Recorded(const char* call, Nodes::NodeCatalogue catalogue)
    {
        StandIns::StandInRecorder::Record(call);
        return catalogue;
    }
}

// Builds a new catalogue on each call and returns it by value; nothing is cached here, so a caller
// that wants one shared catalogue has to keep the result. Only the Graph case records its call,
// and it does so every time it runs.
Nodes::NodeCatalogue Interim::MotionEntries(Interim::Registry registry)
{
    switch (registry) {
    case Registry::Graph:
        // Pins for joint states and bodies are written as Flow, and the override rows at the end
        // supply their specific types. For example, in_ChainRoot of LimbIK is Flow here and 9,
        // BodyOrSite, in its row. A new pin of that sort needs an entry in both places.
        return Recorded("MotionGraph::Interim::MotionEntries", Nodes::MakeNodeCatalogue({
            { "Blend", { Make({ "Blend Space", "BlendSpace", IK, NodeType::Subroutine, { { "in_X", Float }, { "in_Y", Float } }, { { "out_JointStates", Flow } } }) } },
            { "Inverse Kinematics",
              { Make({ "LimbIK", "LimbIK", IK, NodeType::Blueprint,
                       { { "in_JointStates", Flow }, { "in_TargetPosition", Vec3 }, { "in_SolveOrientation", Bool }, { "in_TargetOrientation", Vec3 },
                         { "in_PoleTarget", Vec3 }, { "in_PoleWeight", Float }, { "in_ChainRoot", Flow }, { "in_EndEffector", Flow } },
                       { { "out_JointStates", Flow } } }),
                Make({ "Set Joint Rotation", "SetJointRotation", IK, NodeType::Blueprint,
                       { { "in_JointStates", Flow }, { "in_Body", Flow }, { "in_TargetAngle", Float }, { "in_Additive", Bool } },
                       { { "out_JointStates", Flow } } }) } },
            { "Math", { MinJerkCurve() } },
            { "Motion",
              { Make({ "Current Pose", "CurrentPose", Pose, NodeType::Blueprint, {}, { { "out_JointStates", Flow } } }),
                Make({ "Policy Inference Node", "PolicyInferenceNode", Pose, NodeType::Blueprint, {}, { { "out_JointStates", Flow } } }),
                Make({ "Rest Pose", "RestPose", Pose, NodeType::Blueprint, {}, { { "out_JointStates", Flow } } }),
                StateMachineEntry(),
                Make({ "Stored Pose", "StoredPose", Pose, NodeType::Blueprint,
                       { { "in_InitialJointStates", Flow }, { "in_StoreJointStates", Flow }, { "Reset", Flow }, { "Store", Flow } },
                       { { "out_JointStates", Flow } } }) } },
            { "Trigger", { BoolTrigger() } },
        }));
    // State is a Subroutine while Quick State is a Blueprint node that takes its motion directly
    // as an input pin.
    case Registry::StateMachine:
        return Nodes::MakeNodeCatalogue({
            { "StateMachine",
              { Make({ "Quick State", "QuickState", Rgba(51, 150, 215), NodeType::Blueprint, { { "in_Motion", MotionAsset } }, { { "out_jointStatesA", Flow } } }),
                Make({ "State", "State", Rgba(143, 188, 143), NodeType::Subroutine, {}, { { "out_jointStatesA", Flow } } }),
                StateMachineEntry() } },
        });
    // Reuses the two shared entries, so a transition's curve and trigger have the same pins as
    // those in the main graph.
    case Registry::Transition:
        return Nodes::MakeNodeCatalogue({ { "Math", { MinJerkCurve() } }, { "Trigger", { BoolTrigger() } } });
    // Holds one node type: a vertex that pairs a motion with a synchronize switch.
    case Registry::BlendSpace:
        return Nodes::MakeNodeCatalogue({
            { "BlendSpace",
              { Make({ "Blend Space Vertex", "BlendSpaceVertex", Rgba(51, 150, 215), NodeType::Blueprint,
                       { { "in_Motion", MotionAsset }, { "in_Synchronize", Bool } }, { { "out_JointStates", Flow } } }) } },
        });
    }
    // Reached when the value matches none of the cases; the result is then an empty catalogue
    // rather than undefined behaviour.
    return {};
}

// Adds rows to a table the caller owns instead of returning one, so they can be combined with rows
// from elsewhere.
void Interim::AddPinRows(Nodes::PinDefaultTable& defaults)
{
    for (auto& row : Nodes::MakePinDefaultTable({
        { "MG::MinJerkCurve::in_Duration", GraphValue::Value(1.0f) },
        { "MG::BoolTrigger::in_Value", GraphValue::Value(false) },
        { "MG::BoolTrigger::in_TriggerIfTrue", GraphValue::Value(true) },
        { "MG::BoolTrigger::in_TriggerIfFalse", GraphValue::Value(false) },
        { "MG::LimbIK::in_TargetPosition", Utils::MakeVec3Value(glm::vec3(0.0f)) },
        { "MG::LimbIK::in_TargetOrientation", Utils::MakeVec3Value(glm::vec3(0.0f)) },
        { "MG::LimbIK::in_PoleTarget", Utils::MakeVec3Value(glm::vec3(0.0f)) },
        { "MG::LimbIK::in_PoleWeight", GraphValue::Value(0.0f) },
        { "MG::LimbIK::in_ChainRoot", Utils::MakeObjectWithString("TBodyOrSite", "Value", "<none>") },
        { "MG::LimbIK::in_EndEffector", Utils::MakeObjectWithString("TBodyOrSite", "Value", "<none>") },
        { "MG::SetJointRotation::in_Body", Utils::MakeObjectWithString("TBodyOrSite", "Value", "<none>") },
        { "MG::SetJointRotation::in_TargetAngle", GraphValue::Value(0.0f) },
        { "MG::SetJointRotation::in_Additive", GraphValue::Value(false) },
        { "MG::QuickState::in_Motion", GraphValue::Value(int64_t(0)) },
        { "MG::BlendSpaceVertex::in_Motion", GraphValue::Value(int64_t(0)) },
        { "MG::BlendSpaceVertex::in_Synchronize", GraphValue::Value(true) },
    }))
        defaults.insert(std::move(row));
}

// Overload for pin types, chosen by the table passed in; like the one above, it extends the
// caller's table.
void Interim::AddPinRows(Nodes::PinTypeOverrideTable& overrides)
{
    // Rows replace the Flow placeholder of a description with JointStates or BodyOrSite. The
    // exception is in_PoleWeight, whose row repeats the Float already given there. Keys follow the
    // same pattern as the defaults, and a renamed member must be changed here too.
    for (auto& row : Nodes::MakePinTypeOverrideTable({
        { "MG::RestPose::out_JointStates", JointStates },
        { "MG::CurrentPose::out_JointStates", JointStates },
        { "MG::StoredPose::in_InitialJointStates", JointStates },
        { "MG::StoredPose::in_StoreJointStates", JointStates },
        { "MG::StoredPose::out_JointStates", JointStates },
        { "MG::LimbIK::in_PoleWeight", Float },
        { "MG::LimbIK::in_ChainRoot", BodyOrSite },
        { "MG::LimbIK::in_EndEffector", BodyOrSite },
        { "MG::LimbIK::out_JointStates", JointStates },
        { "MG::SetJointRotation::in_JointStates", JointStates },
        { "MG::SetJointRotation::in_Body", BodyOrSite },
        { "MG::SetJointRotation::out_JointStates", JointStates },
        { "MG::PolicyInferenceNode::out_JointStates", JointStates },
        { "MG::BlendSpace::out_JointStates", JointStates },
        { "MG::State::out_jointStatesA", JointStates },
        { "MG::StateMachine::out_jointStatesA", JointStates },
    }))
        overrides.insert(row);
}

Node* CreateTransitionNode()
{
    // Describe only prepares the creator; the trailing parentheses run it, so each call to this
    // function makes another node. The two empty lists mean that the description has no input and
    // no output pins.
    return StandIns::Describe<Types::Node>(Rules, { "Transition Node", "TransitionNode", Rgba(255, 128, 128), NodeType::Blueprint, {}, {} })();
}

} // namespace Tovin::MotionGraph

// The motion-graph registry until the real one replaces it: the node types the motion graph's documents,
// tests and the sample use, with the registry's names, pins, colours and kinds.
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
    constexpr int Flow = 0, Bool = 1, Float = 3, Vec3 = 4, MotionAsset = 5, JointStates = 8, BodyOrSite = 9;

    const StandIns::PinRules Rules { &CreatePinOfType, &FindPinTypeOverride, &FindPinDefaultValue };

    Entry Make(const StandIns::NodeDescription& description)
    {
        return { description.Entry, StandIns::Describe<Types::Node>(Rules, description) };
    }

    constexpr uint32_t Pose = Rgba(54, 207, 145), Logic = Rgba(220, 48, 48), Math = Rgba(147, 226, 74), IK = Rgba(255, 255, 0);

    Entry And() { return Make({ "And", "And", Logic, NodeType::Simple, { { "in_Value1", Bool }, { "in_Value2", Bool } }, { { "out_Out", Bool } } }); }
    Entry Not() { return Make({ "Not", "Not", Logic, NodeType::Simple, { { "in_Value", Bool } }, { { "out_Out", Bool } } }); }
    Entry AddFloat()
    {
        return Make({ "Add (Float)", "Add<float>", Math, NodeType::Simple, { { "in_Value1", Float }, { "in_Value2", Float } }, { { "out_Out", Float } } });
    }
    Entry MultiplyFloat()
    {
        return Make({ "Multiply (Float)", "Multiply<float>", Math, NodeType::Simple, { { "in_Value", Float }, { "in_Multiplier", Float } },
                      { { "out_Out", Float } } });
    }
    Entry MinJerkCurve()
    {
        return Make({ "Min Jerk Curve", "MinJerkCurve", Math, NodeType::Blueprint, { { "Reset", Flow }, { "in_Duration", Float } }, { { "out_Alpha", Float } } });
    }
    Entry BoolTrigger()
    {
        return Make({ "Bool Trigger", "BoolTrigger", Rgba(200, 200, 200), NodeType::Blueprint,
                      { { "in_Value", Bool }, { "in_TriggerIfTrue", Bool }, { "in_TriggerIfFalse", Bool } }, { { "out_OnTrigger", Flow } } });
    }
    Entry StateMachineEntry()
    {
        return Make({ "State Machine", "StateMachine", Rgba(236, 158, 36), NodeType::Subroutine, {}, { { "out_jointStatesA", Flow } } });
    }
    Entry Comment() { return { "Comment", &CreateCommentNode }; }

    Nodes::NodeCatalogue Recorded(const char* call, Nodes::NodeCatalogue catalogue)
    {
        StandIns::StandInRecorder::Record(call);
        return catalogue;
    }
}

const Nodes::NodeCatalogue& NodeCatalogues::Main()
{
    static const Nodes::NodeCatalogue s_Catalogue = Recorded("MotionGraph::NodeCatalogues::Main", Nodes::MakeNodeCatalogue({
        { "Blend", { Make({ "Blend Space", "BlendSpace", IK, NodeType::Subroutine, { { "in_X", Float }, { "in_Y", Float } }, { { "out_JointStates", Flow } } }) } },
        { "Inverse Kinematics",
          { Make({ "LimbIK", "LimbIK", IK, NodeType::Blueprint,
                   { { "in_JointStates", Flow }, { "in_TargetPosition", Vec3 }, { "in_SolveOrientation", Bool }, { "in_TargetOrientation", Vec3 },
                     { "in_PoleTarget", Vec3 }, { "in_PoleWeight", Float }, { "in_ChainRoot", Flow }, { "in_EndEffector", Flow } },
                   { { "out_JointStates", Flow } } }),
            Make({ "Set Joint Rotation", "SetJointRotation", IK, NodeType::Blueprint,
                   { { "in_JointStates", Flow }, { "in_Body", Flow }, { "in_TargetAngle", Float }, { "in_Additive", Bool } },
                   { { "out_JointStates", Flow } } }) } },
        { "Logic", { And(), Not() } },
        { "Math", { AddFloat(), MinJerkCurve(), MultiplyFloat() } },
        { "Motion",
          { Make({ "Current Pose", "CurrentPose", Pose, NodeType::Blueprint, {}, { { "out_JointStates", Flow } } }),
            { "Event", &CreateEventNode },
            { "Output", &CreateOutputNode },
            Make({ "Policy Inference Node", "PolicyInferenceNode", Pose, NodeType::Blueprint, {}, { { "out_JointStates", Flow } } }),
            Make({ "Rest Pose", "RestPose", Pose, NodeType::Blueprint, {}, { { "out_JointStates", Flow } } }),
            StateMachineEntry(),
            Make({ "Stored Pose", "StoredPose", Pose, NodeType::Blueprint,
                   { { "in_InitialJointStates", Flow }, { "in_StoreJointStates", Flow }, { "Reset", Flow }, { "Store", Flow } },
                   { { "out_JointStates", Flow } } }) } },
        { "Trigger", { BoolTrigger() } },
        { "Utility", { Comment() } },
    }));
    return s_Catalogue;
}

const Nodes::NodeCatalogue& NodeCatalogues::StateMachine()
{
    static const Nodes::NodeCatalogue s_Catalogue = Recorded("MotionGraph::NodeCatalogues::StateMachine", Nodes::MakeNodeCatalogue({
        { "StateMachine",
          { Make({ "Quick State", "QuickState", Rgba(51, 150, 215), NodeType::Blueprint, { { "in_Motion", MotionAsset } }, { { "out_jointStatesA", Flow } } }),
            Make({ "State", "State", Rgba(143, 188, 143), NodeType::Subroutine, {}, { { "out_jointStatesA", Flow } } }),
            StateMachineEntry() } },
        { "Utility", { Comment() } },
    }));
    return s_Catalogue;
}

const Nodes::NodeCatalogue& NodeCatalogues::Transition()
{
    static const Nodes::NodeCatalogue s_Catalogue = Recorded("MotionGraph::NodeCatalogues::Transition", Nodes::MakeNodeCatalogue({
        { "Logic", { And(), Not() } },
        { "Math", { AddFloat(), MinJerkCurve(), MultiplyFloat() } },
        { "Transition", { { "Event", &CreateEventNode }, { "Output", &CreateTransitionOutputNode } } },
        { "Trigger", { BoolTrigger() } },
        { "Utility", { Comment() } },
    }));
    return s_Catalogue;
}

const Nodes::NodeCatalogue& NodeCatalogues::BlendSpace()
{
    static const Nodes::NodeCatalogue s_Catalogue = Recorded("MotionGraph::NodeCatalogues::BlendSpace", Nodes::MakeNodeCatalogue({
        { "BlendSpace",
          { Make({ "Blend Space Vertex", "BlendSpaceVertex", Rgba(51, 150, 215), NodeType::Blueprint,
                   { { "in_Motion", MotionAsset }, { "in_Synchronize", Bool } }, { { "out_JointStates", Flow } } }) } },
    }));
    return s_Catalogue;
}

const Nodes::PinDefaultTable& GetPinDefaultTable()
{
    static const Nodes::PinDefaultTable s_Table = Nodes::MakePinDefaultTable({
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
    });
    return s_Table;
}

const Nodes::PinTypeOverrideTable& GetPinTypeOverrideTable()
{
    static const Nodes::PinTypeOverrideTable s_Table = Nodes::MakePinTypeOverrideTable({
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
    });
    return s_Table;
}

Node* CreateTransitionNode()
{
    return StandIns::Describe<Types::Node>(Rules, { "Transition Node", "TransitionNode", Rgba(255, 128, 128), NodeType::Blueprint, {}, {} })();
}

} // namespace Tovin::MotionGraph

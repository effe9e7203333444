/*
 * Supplies the motion graph's pin type overrides and pin defaults, the counterparts of the
 * animation graph's tables. Both are found by node type name and member name less "in_" or "out_",
 * so a row applies to whichever direction has that name. An override takes precedence over the
 * type from the member's kind, and a default replaces the value the pin was created with. Each
 * table is built from its rows on the first call, and its reference stays valid until the program
 * ends.
 */
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"

#include <glm/vec3.hpp>

#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinTypes.h"

// The rows of the motion graph's two pin tables, keyed by Nodes::MakePinKey of each literal; a repeated key
// keeps its first row. The defaults are the constants the run-time classes read for an unbound input (a test
// holds the two together); a body or site defaults to none.
namespace Tovin::MotionGraph {

namespace {
    // Plain ints, as the override table stores pin types by number. JointStates and BodyOrSite
    // share their names with MemberKind aliases but are different values: those kinds map to 0 in
    // PinTypeOf, which is why such members need rows.
    constexpr int JointStates = int(Types::EPinType::JointStates), BodyOrSite = int(Types::EPinType::BodyOrSite),
                  Float = int(Types::EPinType::Float), Vec3 = int(Types::EPinType::Vec3);

    GraphValue::Value NoBodyOrSite() { return Utils::MakeObjectWithString("TBodyOrSite", "Value", "<none>"); }
    // Serves positions and the target orientation alike, since both are held as three floats.
    GraphValue::Value Zero() { return Utils::MakeVec3Value(glm::vec3(0.0f)); }
    // Cast to int64_t so that the value has the width of an asset handle and not that of an int.
    GraphValue::Value NoMotion() { return GraphValue::Value(int64_t(0)); }
}

// Rows are matched by the stripped name, so StoredPose needs three: InitialJointStates,
// StoreJointStates and JointStates are different keys. SetJointRotation lists JointStates for both
// directions; the two rows reduce to one key, and as they agree it does not matter that the first
// is kept. LimbIK::in_PoleWeight shows that a row can also name one of the basic types.
const Nodes::PinTypeOverrideTable& PinTypeOverrides()
{
    // State and StateMachine name their output jointStatesA, with a small first letter and a
    // closing A, unlike the JointStates of the other nodes. The rows have to follow the members'
    // spelling, so these should not be brought into line with the rest.
    static const Nodes::PinTypeOverrideTable s_Table = Nodes::MakePinTypeOverrideTable({
        { "MG::MotionPlayer::out_JointStates", JointStates },
        { "MG::SampleMotion::out_JointStates", JointStates },
        { "MG::RestPose::out_JointStates", JointStates },
        { "MG::CurrentPose::out_JointStates", JointStates },
        { "MG::StoredPose::in_InitialJointStates", JointStates },
        { "MG::StoredPose::in_StoreJointStates", JointStates },
        { "MG::StoredPose::out_JointStates", JointStates },

        { "MG::BlendSpace::out_JointStates", JointStates },
        { "MG::ConditionalBlend::in_BaseJointStates", JointStates },
        { "MG::ConditionalBlend::out_JointStates", JointStates },
        { "MG::JointStatesBlend::in_JointStatesA", JointStates },
        { "MG::JointStatesBlend::in_JointStatesB", JointStates },
        { "MG::JointStatesBlend::out_JointStates", JointStates },
        { "MG::OneShot::in_BaseJointStates", JointStates },
        { "MG::OneShot::out_JointStates", JointStates },
        { "MG::RangedBlend::out_JointStates", JointStates },

        // LimbIK::JointStates types the input as well as the output.
        { "MG::LimbIK::in_PoleWeight", Float },
        { "MG::LimbIK::in_ChainRoot", BodyOrSite },
        { "MG::LimbIK::in_EndEffector", BodyOrSite },
        { "MG::LimbIK::out_JointStates", JointStates },
        { "MG::SetJointRotation::in_JointStates", JointStates },
        { "MG::SetJointRotation::in_Body", BodyOrSite },
        { "MG::SetJointRotation::out_JointStates", JointStates },
        { "MG::PolicyInferenceNode::out_JointStates", JointStates },

        // Quick State's pose has no row and stays Flow, as stored graphs carry it.
        { "MG::State::out_jointStatesA", JointStates },
        { "MG::StateMachine::out_jointStatesA", JointStates },

        { "MG::MakeVec3::out_Value", Vec3 },
    });
    return s_Table;
}

// Members without a row, among them the joint state inputs, keep the value their pin was created
// with. The C++ type of each literal matters as much as its number, because it decides what the
// value holds: 1.0f a float, true a bool, int32_t(-1) a 32-bit integer. Writing 1 for a playback
// speed would store an integer on a float pin.
const Nodes::PinDefaultTable& PinDefaultValues()
{
    using GraphValue::Value;
    // With the RangedBlend rows alone, an untouched node has a range from 0.0 to 1.0 and a value
    // of 0.0, at the A end, and both motions are the zero handle. The A and B rows are separate
    // keys, so a change to one side's speed, offset or loop default must be repeated for the other
    // if they are to stay equal.
    static const Nodes::PinDefaultTable s_Table = Nodes::MakePinDefaultTable({
        { "MG::MotionPlayer::in_PlaybackSpeed", Value(1.0f) },
        { "MG::MotionPlayer::in_Offset", Value(0.0f) },
        { "MG::MotionPlayer::in_Loop", Value(true) },

        { "MG::BlendSpaceVertex::in_Motion", NoMotion() },
        { "MG::BlendSpaceVertex::in_Synchronize", Value(true) },
        { "MG::ConditionalBlend::in_Condition", Value(false) },
        { "MG::ConditionalBlend::in_Weight", Value(1.0f) },
        { "MG::ConditionalBlend::in_BlendInDuration", Value(0.1f) },
        { "MG::ConditionalBlend::in_BlendOutDuration", Value(0.1f) },
        { "MG::OneShot::in_Weight", Value(1.0f) },
        { "MG::OneShot::in_BlendInDuration", Value(0.1f) },
        { "MG::OneShot::in_BlendOutDuration", Value(0.1f) },
        { "MG::RangedBlend::in_MotionA", NoMotion() },
        { "MG::RangedBlend::in_MotionB", NoMotion() },
        { "MG::RangedBlend::in_PlaybackSpeedA", Value(1.0f) },
        { "MG::RangedBlend::in_OffsetA", Value(0.0f) },
        { "MG::RangedBlend::in_LoopA", Value(true) },
        { "MG::RangedBlend::in_PlaybackSpeedB", Value(1.0f) },
        { "MG::RangedBlend::in_OffsetB", Value(0.0f) },
        { "MG::RangedBlend::in_LoopB", Value(true) },
        { "MG::RangedBlend::in_Synchronize", Value(true) },
        { "MG::RangedBlend::in_RangeA", Value(0.0f) },
        { "MG::RangedBlend::in_RangeB", Value(1.0f) },
        { "MG::RangedBlend::in_Value", Value(0.0f) },

        { "MG::BoolTrigger::in_Value", Value(false) },
        { "MG::BoolTrigger::in_TriggerIfTrue", Value(true) },
        { "MG::BoolTrigger::in_TriggerIfFalse", Value(false) },
        { "MG::LimbIK::in_TargetPosition", Zero() },
        { "MG::LimbIK::in_TargetOrientation", Zero() },
        { "MG::LimbIK::in_PoleTarget", Zero() },
        { "MG::LimbIK::in_PoleWeight", Value(0.0f) },
        { "MG::LimbIK::in_ChainRoot", NoBodyOrSite() },
        { "MG::LimbIK::in_EndEffector", NoBodyOrSite() },
        { "MG::MinJerkCurve::in_Duration", Value(1.0f) },
        { "MG::SetJointRotation::in_Body", NoBodyOrSite() },
        { "MG::SetJointRotation::in_TargetAngle", Value(0.0f) },
        { "MG::SetJointRotation::in_Additive", Value(false) },

        { "MG::QuickState::in_Motion", NoMotion() },

        { "MG::GetRandom<int64_t>::in_Seed", Value(int32_t(-1)) },
    });
    return s_Table;
}

} // namespace Tovin::MotionGraph

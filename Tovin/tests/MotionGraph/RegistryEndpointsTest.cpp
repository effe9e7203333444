/*
 * Keeps the editor's node catalogues and the run-time processors in step. The first test walks
 * four design catalogues, makes each described entry both as a design node and as a factory
 * processor, and compares their endpoints. The second compares the default value of a design pin
 * with the constant that the matching processor input points at before anything is bound. The link
 * between the two sides is the entry's display name, which serves as catalogue name and, hashed,
 * as factory key.
 */
#include <memory>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Support/ProcessorEndpoints.h"
#include "Tovin/MotionGraph/Factory.h"
#include "Tovin/MotionGraph/NodeProcessor.h"
#include "Tovin/MotionGraph/Nodes/BlendNodes.h"
#include "Tovin/MotionGraph/Nodes/BlendSpace.h"
#include "Tovin/MotionGraph/Nodes/LimbIK.h"
#include "Tovin/MotionGraph/Nodes/MinJerkCurve.h"
#include "Tovin/MotionGraph/Nodes/MotionPlayer.h"
#include "Tovin/MotionGraph/Nodes/SelectionNodes.h"
#include "Tovin/MotionGraph/Nodes/SetJointRotation.h"
#include "Tovin/MotionGraph/Nodes/StateMachine.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"

using namespace Tovin;
using Tovin::Testing::ExpectSameEndpoints;

namespace {

// Entries made by fixed code rather than from a node type's members.
const std::set<std::string> SpecialEntries = { "Comment", "Event", "Output" };

} // namespace

// Every described entry is a node type of the factory, and the processor it makes registers exactly the
// endpoints the design node has pins for.
TEST(MotionGraphRegistryEndpoints, EveryDescribedEntryMatchesItsProcessor)
{
    // Counts the compared entries, so that an empty catalogue or an overly wide skip cannot let
    // the test pass unnoticed.
    size_t checked = 0;
    for (const Nodes::NodeCatalogue* registry : { &MotionGraph::GraphNodeRegistry(), &MotionGraph::StateMachineNodeRegistry(),
                                                  &MotionGraph::TransitionGraphNodeRegistry(), &MotionGraph::BlendSpaceNodeRegistry() }) {
        for (const auto& [category, entries] : *registry) {
            for (const auto& [name, creator] : entries) {
                // These names are not looked up in the factory, so they must be skipped before the
                // assertion below.
                if (SpecialEntries.contains(name))
                    continue;
                // Adds the entry to any failure reported inside ExpectSameEndpoints, which is
                // given only the two objects.
                SCOPED_TRACE(category + " / " + name);
                // A fatal check: it ends the whole test at the first unknown name, before at()
                // could throw.
                ASSERT_TRUE(MotionGraph::Factory::Contains(Identifier(name)));
                const std::unique_ptr<Node> node(creator());
                // Made with zero positions and velocities, because the set of endpoints must not
                // depend on a model.
                const std::unique_ptr<MotionGraph::NodeProcessor> processor(
                    MotionGraph::Factory::Registry.at(Identifier(name))(UUID(1), 0, 0));
                ASSERT_TRUE(processor);
                ExpectSameEndpoints(*node, *processor);
                checked++;
            }
        }
    }
    // Counts visits, not distinct types: an entry offered in several catalogues is compared once
    // for each. Adding an entry to any of the four changes this number.
    EXPECT_EQ(checked, 100u);
}

namespace {

using GraphValue::Value;
// These overloads turn the pointer held by a processor's in_ member into a Value of the matching
// type, so the table below can treat all inputs alike. They read through the pointer at once, so
// it must already point at something.
Value Of(const float* value) { return Value(*value); }
// Flags are read from a byte, and any non-zero byte becomes true. Without this overload's
// comparison the Value would hold a number, not the bool a flag pin is compared with.
Value Of(const uint8_t* value) { return Value(*value != 0); }
Value Of(const int32_t* value) { return Value(*value); }
Value Of(const int64_t* value) { return Value(*value); }
Value Of(const glm::vec3* value) { return Utils::MakeVec3Value(*value); }

// A fresh processor of the entry, not yet initialised: its inputs still point at the constants it reads unbound.
template <typename T>
std::unique_ptr<T> Fresh(const char* entry)
{
    // Init is deliberately not called, so the in_ pointers are still the ones set up at
    // construction.
    std::unique_ptr<MotionGraph::NodeProcessor> processor(MotionGraph::Factory::Registry.at(Identifier(entry))(UUID(1), 2, 2));
    auto* typed = dynamic_cast<T*>(processor.get());
    EXPECT_TRUE(typed) << entry;
    // Ownership moves from the base pointer to one of the concrete type. The release comes after
    // the cast, so exactly one owner deletes the object.
    processor.release();
    return std::unique_ptr<T>(typed);
}

// Spawns the design node by category and entry name and returns its input pin's default. The Value
// is returned as a copy because the node is destroyed on leaving.
Value DesignValue(const Nodes::NodeCatalogue& registry, const char* category, const char* entry, const char* pinName)
{
    const std::unique_ptr<Node> node(Nodes::SpawnNodeStatic(registry, category, entry));
    // Pins are matched by their display name, spaces included: "Playback Speed" here belongs to
    // in_PlaybackSpeed on the processor.
    for (const Pin* pin : node->Inputs)
        if (pin->Name == pinName)
            return pin->Value;
    // A misspelt or renamed pin is reported by name, and the loop over the rows goes on with the
    // next one.
    ADD_FAILURE() << entry << " has no pin " << pinName;
    return {};
}

// The first three fields say where to find the design pin; Unbound is the value it must hold, read
// from the processor while the row is built.
struct UnboundRow {
    const char* Category;
    const char* Entry;
    const char* Pin;
    Value Unbound;
};

} // namespace

// A new design node's input holds what the processor reads while that input is unbound, so the registry's
// defaults cannot drift from the run-time constants.
TEST(MotionGraphRegistryEndpoints, InputDefaultsAreTheConstantsUnboundInputsRead)
{
    // The processors stay in locals because the rows below read through their in_ pointers. Each
    // needs to be untouched: binding or initialising one first could make its inputs point
    // elsewhere.
    const auto player = Fresh<MotionGraph::MotionPlayer>("Motion Player");
    const auto sampler = Fresh<MotionGraph::SampleMotion>("Sample Motion");
    const auto conditional = Fresh<MotionGraph::ConditionalBlend>("Conditional Blend");
    const auto oneShot = Fresh<MotionGraph::OneShot>("One Shot");
    const auto mix = Fresh<MotionGraph::JointStatesBlend>("Joint States Blend");
    const auto ranged = Fresh<MotionGraph::RangedBlend>("Ranged Blend");
    const auto space = Fresh<MotionGraph::BlendSpace>("Blend Space");
    const auto vertex = Fresh<MotionGraph::BlendSpaceVertex>("Blend Space Vertex");
    const auto limb = Fresh<MotionGraph::LimbIK>("LimbIK");
    const auto rotation = Fresh<MotionGraph::SetJointRotation>("Set Joint Rotation");
    const auto curve = Fresh<MotionGraph::MinJerkCurve>("Min Jerk Curve");
    const auto trigger = Fresh<MotionGraph::BoolTrigger>("Bool Trigger");
    const auto quick = Fresh<MotionGraph::QuickState>("Quick State");
    const auto random = Fresh<MotionGraph::GetRandom<int64_t>>("Get Random (Motion)");

    // One row for each input whose default is checked. Each right-hand value comes from the
    // processor itself, so changing a run-time constant makes the row fail until the registry's
    // default follows. No expected number is repeated here.
    const UnboundRow rows[] = {
        { "Motion", "Motion Player", "Playback Speed", Of(player->in_PlaybackSpeed) },
        { "Motion", "Motion Player", "Offset", Of(player->in_Offset) },
        { "Motion", "Motion Player", "Loop", Of(player->in_Loop) },
        { "Motion", "Sample Motion", "Ratio", Of(sampler->in_Ratio) },
        { "Blend", "Conditional Blend", "Condition", Of(conditional->in_Condition) },
        { "Blend", "Conditional Blend", "Weight", Of(conditional->in_Weight) },
        { "Blend", "Conditional Blend", "Blend In Duration", Of(conditional->in_BlendInDuration) },
        { "Blend", "Conditional Blend", "Blend Out Duration", Of(conditional->in_BlendOutDuration) },
        { "Blend", "One Shot", "Weight", Of(oneShot->in_Weight) },
        { "Blend", "One Shot", "Blend In Duration", Of(oneShot->in_BlendInDuration) },
        { "Blend", "One Shot", "Blend Out Duration", Of(oneShot->in_BlendOutDuration) },
        { "Blend", "Joint States Blend", "Alpha", Of(mix->in_Alpha) },
        { "Blend", "Ranged Blend", "Motion A", Of(ranged->in_MotionA) },
        { "Blend", "Ranged Blend", "Motion B", Of(ranged->in_MotionB) },
        { "Blend", "Ranged Blend", "Playback Speed A", Of(ranged->in_PlaybackSpeedA) },
        { "Blend", "Ranged Blend", "Offset A", Of(ranged->in_OffsetA) },
        { "Blend", "Ranged Blend", "Loop A", Of(ranged->in_LoopA) },
        { "Blend", "Ranged Blend", "Playback Speed B", Of(ranged->in_PlaybackSpeedB) },
        { "Blend", "Ranged Blend", "Offset B", Of(ranged->in_OffsetB) },
        { "Blend", "Ranged Blend", "Loop B", Of(ranged->in_LoopB) },
        { "Blend", "Ranged Blend", "Synchronize", Of(ranged->in_Synchronize) },
        { "Blend", "Ranged Blend", "Range A", Of(ranged->in_RangeA) },
        { "Blend", "Ranged Blend", "Range B", Of(ranged->in_RangeB) },
        { "Blend", "Ranged Blend", "Value", Of(ranged->in_Value) },
        { "Blend", "Blend Space", "X", Of(space->in_X) },
        { "Blend", "Blend Space", "Y", Of(space->in_Y) },
        { "BlendSpace", "Blend Space Vertex", "Motion", Of(vertex->in_Motion) },
        { "BlendSpace", "Blend Space Vertex", "Synchronize", Of(vertex->in_Synchronize) },
        { "Inverse Kinematics", "LimbIK", "Target Position", Of(limb->in_TargetPosition) },
        { "Inverse Kinematics", "LimbIK", "Solve Orientation", Of(limb->in_SolveOrientation) },
        { "Inverse Kinematics", "LimbIK", "Target Orientation", Of(limb->in_TargetOrientation) },
        { "Inverse Kinematics", "LimbIK", "Pole Target", Of(limb->in_PoleTarget) },
        { "Inverse Kinematics", "LimbIK", "Pole Weight", Of(limb->in_PoleWeight) },
        { "Inverse Kinematics", "Set Joint Rotation", "Target Angle", Of(rotation->in_TargetAngle) },
        { "Inverse Kinematics", "Set Joint Rotation", "Additive", Of(rotation->in_Additive) },
        { "Math", "Min Jerk Curve", "Duration", Of(curve->in_Duration) },
        { "Trigger", "Bool Trigger", "Value", Of(trigger->in_Value) },
        { "Trigger", "Bool Trigger", "Trigger If True", Of(trigger->in_TriggerIfTrue) },
        { "Trigger", "Bool Trigger", "Trigger If False", Of(trigger->in_TriggerIfFalse) },
        { "StateMachine", "Quick State", "Motion", Of(quick->in_Motion) },
        { "Array", "Get Random (Motion)", "Seed", Of(random->in_Seed) },
    };
    for (const UnboundRow& row : rows) {
        const std::string category = row.Category;
        // The category picks the catalogue. "BlendSpace" and "StateMachine" have their own; the
        // rest come from the motion graph's. So the Blend Space node, in category "Blend", is
        // looked up in the graph catalogue, while its Blend Space Vertex is looked up in the blend
        // space one.
        const Nodes::NodeCatalogue& registry = category == "BlendSpace"     ? MotionGraph::BlendSpaceNodeRegistry()
                                               : category == "StateMachine" ? MotionGraph::StateMachineNodeRegistry()
                                                                            : MotionGraph::GraphNodeRegistry();
        // Value equality also depends on both sides having the same kind of value, which is why
        // the Of overloads above follow the inputs' types.
        EXPECT_EQ(DesignValue(registry, row.Category, row.Entry, row.Pin), row.Unbound) << row.Entry << " / " << row.Pin;
    }
}

/*
 * Builds the table that maps each node type's identifier to the function that creates it, and
 * publishes it as Factory::Registry. The table is filled once by a lambda during static
 * initialisation and is const afterwards, so a new node type needs an entry here to be found in
 * it. Creators share one signature with two uint32_t arguments, which the joint state nodes take
 * as nq and nv.
 */
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "Tovin/Core/StringUtils.h"
#include "Tovin/MotionGraph/Factory.h"
#include "Tovin/MotionGraph/Nodes/LimbIK.h"
#include "Tovin/MotionGraph/Nodes/BlendNodes.h"
#include "Tovin/MotionGraph/Nodes/BlendSpace.h"
#include "Tovin/MotionGraph/Nodes/LogicNodes.h"
#include "Tovin/MotionGraph/Nodes/MathNodes.h"
#include "Tovin/MotionGraph/Nodes/MinJerkCurve.h"
#include "Tovin/MotionGraph/Nodes/MotionPlayer.h"
#include "Tovin/MotionGraph/Nodes/PoseSources.h"
#include "Tovin/MotionGraph/Nodes/SelectionNodes.h"
#include "Tovin/MotionGraph/Nodes/SetJointRotation.h"
#include "Tovin/MotionGraph/Nodes/StateMachine.h"
#include "Tovin/MotionGraph/Nodes/VectorNodes.h"
#include "Tovin/NodeGraph/ProcessorRegistry.h"

namespace Tovin::MotionGraph {

// In the order of the node types' catalogue. Never changed after static initialisation.
const std::unordered_map<Identifier, Factory::Creator> RegistryEntries = [] {
    NodeGraph::RegistryBuilder<NodeProcessor, uint32_t, uint32_t> registry;
    // This node is made by a Factory function instead of through its class, and its key is the
    // display name derived from the type name.
    registry.Add(Identifier(Utils::MakeDisplayName("PolicyInferenceNode")), &Factory::CreatePolicyInferenceNode);
    NodeGraph::AddValueNodes<ValueNode, MapRange>(registry, "Motion");
    registry.Entry<BlendSpace>("BlendSpace");
    registry.Entry<BlendSpaceVertex>("BlendSpaceVertex");
    registry.Entry<ConditionalBlend>("ConditionalBlend");
    registry.Entry<OneShot>("OneShot");
    registry.Entry<JointStatesBlend>("JointStatesBlend");
    registry.Entry<RangedBlend>("RangedBlend");
    registry.Entry<LimbIK>("LimbIK");
    registry.Entry<SetJointRotation>("SetJointRotation");
    registry.Entry<MinJerkCurve>("MinJerkCurve");
    registry.Entry<CurrentPose>("CurrentPose");
    registry.Entry<MotionPlayer>("MotionPlayer");
    registry.Entry<RestPose>("RestPose");
    registry.Entry<SampleMotion>("SampleMotion");
    registry.Entry<StoredPose>("StoredPose");
    registry.Entry<QuickState>("QuickState");
    registry.Entry<State>("State");
    registry.Entry<StateMachine>("StateMachine");
    registry.Whole<TransitionNode>("Transition");
    registry.Entry<BoolTrigger>("BoolTrigger");
    // Map is a member of a local object, so a plain return would copy it; the move avoids that.
    return std::move(registry.Map);
}();

// The reference may be bound before the map is filled, so a static initialiser in another source
// file must not rely on finding entries through it.
const std::unordered_map<Identifier, Factory::Creator>& Factory::Registry = RegistryEntries;

} // namespace Tovin::MotionGraph

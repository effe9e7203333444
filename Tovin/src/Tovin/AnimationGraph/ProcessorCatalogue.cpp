/*
 * Builds, once during static initialisation, the table that maps a node type's identifier to the
 * function creating its processor, and exposes it as the factory's registry. A lambda fills a
 * local builder and hands over its finished map, so the table itself can be const.
 */
#include "Tovin/AnimationGraph/Factory.h"
#include "Tovin/AnimationGraph/Nodes/AimIK.h"
#include "Tovin/AnimationGraph/Nodes/AnimationPlayer.h"
#include "Tovin/AnimationGraph/Nodes/BlendNodes.h"
#include "Tovin/AnimationGraph/Nodes/BlendSpace.h"
#include "Tovin/AnimationGraph/Nodes/LimbIK.h"
#include "Tovin/AnimationGraph/Nodes/MathNodes.h"
#include "Tovin/AnimationGraph/Nodes/StateMachine.h"
#include "Tovin/NodeGraph/ProcessorRegistry.h"

namespace Tovin::AnimationGraph {

// In the order of the node types' catalogue. Never changed after static initialisation.
const std::unordered_map<Identifier, Factory::Creator> RegistryEntries = [] {
    // The uint32_t is the creators' extra argument: the state nodes take it as their bone count,
    // while BoolTrigger, which has no pose, accepts and ignores it.
    NodeGraph::RegistryBuilder<NodeProcessor, uint32_t> registry;
    registry.Entry<AnimationPlayer>("AnimationPlayer");
    registry.Entry<SampleAnimation>("SampleAnimation");
    registry.Entry<BlendSpace>("BlendSpace");
    registry.Entry<BlendSpaceVertex>("BlendSpaceVertex");
    registry.Entry<ConditionalBlend>("ConditionalBlend");
    registry.Entry<OneShot>("OneShot");
    registry.Entry<PoseBlend>("PoseBlend");
    registry.Entry<RangedBlend>("RangedBlend");
    registry.Entry<AimIK>("AimIK");
    registry.Entry<LimbIK>("LimbIK");
    registry.Entry<QuickState>("QuickState");
    registry.Entry<State>("State");
    registry.Entry<StateMachine>("StateMachine");
    // The identifier is not the class name here: a lookup needs "Transition", not
    // "TransitionNode".
    registry.Whole<TransitionNode>("Transition");
    registry.Entry<BoolTrigger>("BoolTrigger");
    NodeGraph::AddValueNodes<ValueNode, MapRange>(registry, "Animation");
    // A member of a local is not moved implicitly on return, so without std::move the whole map
    // would be copied.
    return std::move(registry.Map);
}();

// A reference, not a second map: it stays valid because RegistryEntries has static storage
// duration.
const std::unordered_map<Identifier, Factory::Creator>& Factory::Registry = RegistryEntries;

} // namespace Tovin::AnimationGraph

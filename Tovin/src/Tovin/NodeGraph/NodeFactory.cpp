/*
 * Connects each editor factory to the catalogue and pin functions of its graph kind. The Factory
 * template calls these static functions through its derived class, so a factory differs from its
 * siblings just in the catalogue it returns, while the pin functions are shared by the whole kind.
 */
#include "Tovin/NodeGraph/NodeFactory.h"

#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/Registry/AnimationGraphRegistry.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"

namespace Tovin {

Pin* AnimationGraph::AnimationGraphFactoryKind::CreatePinOfType(int pinType, std::string_view name)
{
    // The namespace has to be spelled out: an unqualified call would find this member again and
    // recurse without end.
    return AnimationGraph::CreatePinOfType(pinType, name);
}
// The name resolves inside the AnimationGraph namespace, so "AnimationAsset" objects get the asset
// pin type here, as "MotionAsset" objects do in the MotionGraph counterpart.
int AnimationGraph::AnimationGraphFactoryKind::PinTypeOf(const GraphValue::ValueView& value) { return GetPinTypeOfValue(value); }

const Nodes::NodeCatalogue& AnimationGraph::AnimationGraphNodeFactory::Catalogue() { return AnimationGraphNodeRegistry(); }
const Nodes::NodeCatalogue& AnimationGraph::StateMachineNodeFactory::Catalogue() { return StateMachineNodeRegistry(); }
const Nodes::NodeCatalogue& AnimationGraph::TransitionGraphNodeFactory::Catalogue() { return TransitionGraphNodeRegistry(); }
const Nodes::NodeCatalogue& AnimationGraph::BlendSpaceNodeFactory::Catalogue() { return BlendSpaceNodeRegistry(); }

Pin* MotionGraph::MotionGraphFactoryKind::CreatePinOfType(int pinType, std::string_view name)
{
    return MotionGraph::CreatePinOfType(pinType, name);
}
int MotionGraph::MotionGraphFactoryKind::PinTypeOf(const GraphValue::ValueView& value) { return GetPinTypeOfValue(value); }

const Nodes::NodeCatalogue& MotionGraph::MotionGraphNodeFactory::Catalogue() { return GraphNodeRegistry(); }
const Nodes::NodeCatalogue& MotionGraph::StateMachineNodeFactory::Catalogue() { return StateMachineNodeRegistry(); }
const Nodes::NodeCatalogue& MotionGraph::TransitionGraphNodeFactory::Catalogue() { return TransitionGraphNodeRegistry(); }
const Nodes::NodeCatalogue& MotionGraph::BlendSpaceNodeFactory::Catalogue() { return BlendSpaceNodeRegistry(); }

} // namespace Tovin

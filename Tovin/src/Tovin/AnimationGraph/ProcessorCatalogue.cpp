#include "Tovin/AnimationGraph/Factory.h"
#include "Tovin/AnimationGraph/Nodes/MathNodes.h"
#include "Tovin/NodeGraph/ProcessorRegistry.h"

namespace Tovin::AnimationGraph {

// The math and logic nodes. Never changed after static initialisation.
const std::unordered_map<Identifier, Factory::Creator> RegistryEntries = [] {
    NodeGraph::RegistryBuilder<NodeProcessor, uint32_t> registry;
    NodeGraph::AddValueNodes<ValueNode, MapRange>(registry, "Animation");
    return std::move(registry.Map);
}();

const std::unordered_map<Identifier, Factory::Creator>& Factory::Registry = RegistryEntries;

} // namespace Tovin::AnimationGraph

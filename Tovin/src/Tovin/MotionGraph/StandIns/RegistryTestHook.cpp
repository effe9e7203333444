/*
 * Adds a node type key to the processor catalogue with a creator that returns null; a key already
 * present keeps its creator.
 */
#include "Tovin/MotionGraph/StandIns/RegistryTestHook.h"

#include "Tovin/MotionGraph/Factory.h"

namespace Tovin::MotionGraph {

extern std::unordered_map<Identifier, Factory::Creator> RegistryEntries;

void StandIns::RegisterTypeForTests(std::string_view displayName)
{
    RegistryEntries.try_emplace(Identifier(displayName), [](UUID, uint32_t, uint32_t) -> NodeProcessor* { return nullptr; });
}

} // namespace Tovin::MotionGraph

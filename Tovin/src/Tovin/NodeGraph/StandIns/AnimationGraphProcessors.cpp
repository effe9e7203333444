// The animation graph runtime's processor keys until the runtime replaces them: the node types of the
// stand-in catalogue that a compiled graph would run.
#include "Tovin/NodeGraph/AnimationGraphProcessors.h"

#include <unordered_set>

namespace Tovin::AnimationGraph {

bool Factory::Contains(Identifier typeID)
{
    static const std::unordered_set<Identifier> s_Keys = { Identifier("AimIK"), Identifier("Bool Trigger") };
    return s_Keys.contains(typeID);
}

} // namespace Tovin::AnimationGraph

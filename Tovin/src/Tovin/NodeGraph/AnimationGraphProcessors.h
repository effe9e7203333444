#pragma once

#include "Tovin/Core/Identifier.h"

// What compilation asks of the animation graph runtime's processor catalogue.
namespace Tovin::AnimationGraph::Factory {

// Whether the runtime has a processor for the node type of that display name's Identifier. Any thread.
bool Contains(Identifier typeID);

} // namespace Tovin::AnimationGraph::Factory

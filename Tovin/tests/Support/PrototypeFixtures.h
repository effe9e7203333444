#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "Tovin/NodeGraph/GraphPrototype.h"

namespace Tovin::Testing {

// A prototype with endpoints holding values of every kind, nodes with default values and sub-graphs down
// to `depth` further levels, and connections of several types.
std::unique_ptr<GraphPrototype> RandomPrototype(std::mt19937& random, int depth);
// The record as GraphPrototypeSerializer writes it into memory.
std::vector<uint8_t> WritePrototype(const GraphPrototype& prototype);

} // namespace Tovin::Testing

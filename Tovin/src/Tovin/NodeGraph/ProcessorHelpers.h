#pragma once

#include <cstdint>

namespace Tovin::NodeGraph {

// The random step of the graph runtimes' random and noise nodes: a Lehmer step whose product wraps to 32 bits
// before the remainder, which keeps the dividend's sign, so the state can be negative and 0 stays 0.
constexpr int32_t NextRandomState(int32_t state) { return int32_t(uint32_t(state) * 48271u) % 2147483647; }

} // namespace Tovin::NodeGraph

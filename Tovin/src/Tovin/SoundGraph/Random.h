#pragma once

#include <cstdint>

#include "Tovin/NodeGraph/ProcessorHelpers.h"

namespace Tovin::SoundGraph {

// The random step of the noise and random nodes (each node keeps its own 32-bit state).
using NodeGraph::NextRandomState;

// The unit value of a state, in (-1, 1).
inline double UnitValue(int32_t state) { return double(state) / 2147483647.0; }

// The seed of a node whose Seed input is -1: the wall clock in microseconds since 1970-01-01, its low 32 bits
// taken as signed. Any thread; no allocation.
int32_t ClockSeed();

// Tests replace the clock: a function giving the wall clock in 100-nanosecond ticks since 1970-01-01; null
// restores the system clock.
using ClockTicksFunction = int64_t (*)();
void SetClockTicksForTesting(ClockTicksFunction ticks);

} // namespace Tovin::SoundGraph

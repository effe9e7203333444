#pragma once

#include <vector>

#include <simdjson.h>

#include "Tovin/Robotics/ObservationTerm.h"

namespace Tovin::MotionGraph {

// The terms of a descriptor's "observation"."primary" array, in order; unknown names, objects of another
// "type" and elements of other kinds add nothing.
void ParseObservationSpec(simdjson::ondemand::value& primary, std::vector<ObservationTerm>& terms);

} // namespace Tovin::MotionGraph

#include "Tovin/SoundGraph/SoundGraph.h"

namespace Tovin::SoundGraph {

// The graph runtime does not exist yet: a graph is its two queues.
SoundGraph::SoundGraph() = default;
SoundGraph::~SoundGraph() = default;

} // namespace Tovin::SoundGraph

#pragma once

#include "Tovin/Audio/Graph/Node.h"

namespace Tovin::Audio::Graph {

// One input bus copied to every output bus (each scaled later by its own output-bus volume).
class SplitterNode : public Node {
public:
    Result Init(Engine& engine, uint32_t channels, uint32_t outputBusCount, NodeState state = NodeState::Started);
};

} // namespace Tovin::Audio::Graph

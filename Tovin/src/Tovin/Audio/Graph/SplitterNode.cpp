#include "Tovin/Audio/Graph/SplitterNode.h"

namespace Tovin::Audio::Graph {

namespace {
// Every output bus is the input itself: each consumer applies its own bus volume as it reads.
void ProcessSplitter(Node* node, const float** in, uint32_t*, float**, uint32_t*)
{
    for (uint32_t bus = 0; bus < node->GetOutputBusCount(); ++bus)
        node->SetOutputView(bus, in[0]);
}
const NodeVTable SplitterVTable{ProcessSplitter, 1, UnknownBusCount, 0};
} // namespace

Result SplitterNode::Init(Engine& engine, uint32_t channels, uint32_t outputBusCount, NodeState state)
{
    if (channels == 0 || outputBusCount == 0 || outputBusCount > MaxBusesPerSide)
        return Result::InvalidArgs;
    uint32_t outputs[MaxBusesPerSide];
    for (uint32_t i = 0; i < outputBusCount; ++i)
        outputs[i] = channels;
    NodeConfig config{&SplitterVTable, state, 1, outputBusCount, &channels, outputs};
    return Node::Init(engine, config);
}

} // namespace Tovin::Audio::Graph

#include "Tovin/Audio/Graph/SplitterNode.h"

namespace Tovin::Audio::Graph {

namespace {
void ProcessSplitter(Node* node, const float** in, uint32_t* inCount, float** out, uint32_t*)
{
    const uint32_t channels = node->GetInputChannels(0);
    for (uint32_t bus = 0; bus < node->GetOutputBusCount(); ++bus)
        CopyFrames(out[bus], in[0], inCount[0], channels);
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

/*
 * Runs a graph node that passes its blocks to an AudioCallback. Initialize builds the node,
 * connects it and then calls OnInitialize; StartNode sets it to started, and Uninitialize releases
 * it before calling OnUninitialize.
 */
#include "Tovin/Audio/DSP/AudioCallback.h"

namespace Tovin::Audio {

namespace {
void ProcessCallbackNode(Graph::Node* node, const float** in, uint32_t* inCount, float** out, uint32_t* outCount)
{
    // Silencing comes before the owner is looked at, so both early returns leave zeros in the
    // outputs.
    for (uint32_t bus = 0; bus < node->GetOutputBusCount(); ++bus)
        Graph::SilenceFrames(out[bus], outCount[bus], node->GetOutputChannels(bus));
    AudioCallback* owner = static_cast<AudioCallback::processing_node*>(node)->Owner;
    if (!owner || owner->IsSuspended())
        return;
    owner->ProcessBlock({node->GetInputBusCount(), node->GetOutputBusCount(), node, in, inCount, out, outCount});
}
const Graph::NodeVTable CallbackNodeVTable{&ProcessCallbackNode, Graph::UnknownBusCount, Graph::UnknownBusCount,
                                           Graph::ContinuousProcessing | Graph::AllowNullInput};
} // namespace

AudioCallback::~AudioCallback() = default;

bool AudioCallback::Initialize(const BusConfig& busConfig)
{
    m_BusConfig = busConfig;
    const MiniAudio::Engine& engine = MiniAudio::GetEngine();
    Graph::Engine* graph = engine.Get();
    const uint32_t sampleRate = engine.GetSampleRate();
    // This is 0 without a graph or a device, so OnInitialize must cope with a block length of 0.
    const uint32_t periodFrames = graph && graph->GetDevice() ? graph->GetDevice()->GetPeriodFrames() : 0;

    m_Node.Release();
    if (graph) {
        auto node = std::make_unique<processing_node>();
        Graph::NodeConfig config = MiniAudio::MakeNodeConfig(m_BusConfig, false);
        config.VTable = &CallbackNodeVTable;
        if (node->Init(*graph, config) == Graph::Result::Success) {
            // The owner is set before the node is attached, so a block pulled through the endpoint
            // finds it.
            node->Owner = this;
            m_Node.Reset(std::move(node));
            MiniAudio::AttachBus(m_Node.GetBus(), engine.GetEndpoint());
        }
    }
    return OnInitialize(sampleRate, periodFrames, m_BusConfig);
}

bool AudioCallback::StartNode()
{
    // A failed node setup shows up here, since Initialize reports only what OnInitialize returned.
    if (!m_Node)
        return false;
    m_Node->SetState(Graph::NodeState::Started);
    return true;
}

void AudioCallback::Uninitialize()
{
    m_Node.Release();
    OnUninitialize();
}

} // namespace Tovin::Audio

/*
 * Builds a chain of graph nodes that runs from an input node through send splitters to an output
 * node and on to the engine's endpoint. The two end nodes share one vtable, whose callback hands
 * its input buffer on. Initialize makes, links and starts them; AddSend then extends the chain
 * just before the output node, so it needs Initialize first.
 */
#include "Tovin/Audio/DSP/EffectBus.h"

#include "Tovin/Audio/AudioEnsure.h"

namespace Tovin::Audio::DSP {

namespace {
// The input frames are handed on in place.
void ProcessEffect(Graph::Node* node, const float** in, uint32_t*, float**, uint32_t*)
{
    node->SetOutputView(0, in[0]);
}
const Graph::NodeVTable EffectVTable{&ProcessEffect, 1, 1, Graph::Passthrough | Graph::ContinuousProcessing};

std::unique_ptr<EffectBus::process_effect> MakeEffectNode(uint32_t channels)
{
    Graph::Engine* engine = MiniAudio::GetEngine().Get();
    if (!engine)
        return nullptr;
    MiniAudio::NodeBusConfig buses{{channels}, {channels}};
    Graph::NodeConfig config = MiniAudio::MakeNodeConfig(buses, false);
    config.VTable = &EffectVTable;
    auto node = std::make_unique<EffectBus::process_effect>();
    if (node->Init(*engine, config) != Graph::Result::Success)
        return nullptr;
    return node;
}
} // namespace

EffectBus::~EffectBus()
{
    Uninitialize();
}

bool EffectBus::Initialize(uint32_t channels)
{
    Uninitialize();
    auto input = MakeEffectNode(channels);
    // The output node is only tried once the input node exists, so the one check below covers
    // both.
    auto output = input ? MakeEffectNode(channels) : nullptr;
    TV_AUDIO_ENSURE(input && output, "Failed to initialize Effect Bus.");
    m_Input.Reset(std::move(input));
    m_Output.Reset(std::move(output));
    if (!MiniAudio::AttachBus(m_Input.GetBus(), m_Output.GetBus()))
        return false;
    if (!MiniAudio::AttachBus(m_Output.GetBus(), MiniAudio::GetEngine().GetEndpoint()))
        return false;
    // Both links are in place before either node is set to Started.
    return m_Input->SetState(Graph::NodeState::Started) == Graph::Result::Success &&
           m_Output->SetState(Graph::NodeState::Started) == Graph::Result::Success;
}

void EffectBus::Uninitialize()
{
    m_Effects.clear();
    m_Sends.clear(); // each splitter's holder releases it
    m_Input.Release();
    m_Output.Release();
}

EffectBus::Send* EffectBus::AddSend(MiniAudio::NodeBus destination, float level)
{
    // A null destination node counts as 0 channels, so the comparison below sets that against the
    // input node's real count.
    const uint32_t channels = destination.Node ? destination.Node->GetInputChannels(destination.Bus) : 0;
    TV_AUDIO_ENSURE(m_Input && m_Input->GetOutputChannels(0) == channels,
                    "Effect Bus channel configuration doesn't match Send destination.");
    auto send = std::make_unique<Send>();
    if (!MiniAudio::CreateSplitter(send->Splitter, channels, 2))
        return nullptr;
    // The chain's current end is the last send's splitter, else the last effect, else the input
    // node. With sends A and B present, a new C is fed by B's output 0, and C's own output 0 goes
    // to m_Output.
    MiniAudio::NodeBus upstream = m_Sends.empty()
                                      ? (m_Effects.empty() ? m_Input.GetBus() : m_Effects.back()->GetOutput())
                                      : m_Sends.back()->Splitter.GetBus(0);
    MiniAudio::AttachBus(upstream, send->Splitter.GetBus());
    MiniAudio::AttachBus(send->Splitter.GetBus(0), m_Output.GetBus());
    // The level is set before output 1 is linked, so the destination is not fed at another volume
    // first. -0.5 becomes 0, while values above 1 pass unchanged.
    send->Splitter->SetOutputBusVolume(1, level < 0.0f ? 0.0f : level);
    m_Sends.push_back(std::move(send));
    // The list holds pointers, so this address stays valid as more sends are added, until
    // Uninitialize clears the list.
    Send* added = m_Sends.back().get();
    MiniAudio::AttachBus(added->Splitter.GetBus(1), destination);
    return added;
}

} // namespace Tovin::Audio::DSP

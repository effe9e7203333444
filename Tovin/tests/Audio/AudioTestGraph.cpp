/*
 * Gives audio tests a graph engine that advances only on request, a source with known samples and
 * a recorder. Constructing ManualAudioEngine redirects the binding's GetEngine hook to it. Each
 * Render then pulls frames through the attached nodes, whose static Process callbacks supply or
 * collect the samples.
 */
#include "Audio/AudioTestGraph.h"

#include <algorithm>

namespace Tovin::Testing {

namespace {
// CurrentEngine takes no argument, so it finds the live instance here. Instances must not overlap,
// because the destructor sets this to null.
ManualAudioEngine* s_Current = nullptr;
MiniAudio::Engine& CurrentEngine()
{
    return s_Current->Binding();
}
} // namespace

ManualAudioEngine::ManualAudioEngine()
{
    m_Engine.Init(2, nullptr, Audio::Graph::DeviceKind::ManualNull);
    m_PreviousHook = MiniAudio::GetEngine;
    s_Current = this;
    MiniAudio::GetEngine = &CurrentEngine;
}

ManualAudioEngine::~ManualAudioEngine()
{
    // The hook goes back first, so GetEngine no longer leads to CurrentEngine when the pointer
    // becomes null. m_Engine is destroyed after this body.
    MiniAudio::GetEngine = m_PreviousHook;
    s_Current = nullptr;
}

std::vector<float> ManualAudioEngine::Render(uint32_t frames)
{
    std::vector<float> out(size_t(frames) * 2);
    Graph().RenderFrames(out.data(), frames);
    return out;
}

Audio::Graph::Result SamplesNode::Init(Audio::Graph::Engine& engine, uint32_t channels, std::vector<float> samples)
{
    static const Audio::Graph::NodeVTable vtable{&SamplesNode::Process, 0, 1, 0};
    m_Samples = std::move(samples);
    Audio::Graph::NodeConfig config{&vtable, Audio::Graph::NodeState::Started, 0, 1, nullptr, &channels};
    return Node::Init(engine, config);
}

void SamplesNode::Process(Node* node, const float**, uint32_t*, float** out, uint32_t* outCount)
{
    auto* self = static_cast<SamplesNode*>(node);
    self->Pulls.fetch_add(1, std::memory_order_relaxed);
    const uint32_t channels = node->GetOutputChannels(0);
    const size_t wanted = size_t(outCount[0]) * channels;
    // With 100 stereo frames left and 480 wanted, 200 floats are copied and the other 760 are
    // zeroed.
    const size_t available = std::min(wanted, self->m_Samples.size() - self->m_Position);
    std::copy_n(self->m_Samples.begin() + self->m_Position, available, out[0]);
    std::fill(out[0] + available, out[0] + wanted, 0.0f);
    self->m_Position += available;
}

} // namespace Tovin::Testing

namespace Tovin::Testing {

Audio::Graph::Result RecorderNode::Init(Audio::Graph::Engine& engine, uint32_t channels)
{
    static const Audio::Graph::NodeVTable vtable{&RecorderNode::Process, 1, 1, Audio::Graph::ContinuousProcessing};
    Audio::Graph::NodeConfig config{&vtable, Audio::Graph::NodeState::Started, 1, 1, &channels, &channels};
    return Node::Init(engine, config);
}

void RecorderNode::Process(Node* node, const float** in, uint32_t* inCount, float** out, uint32_t* outCount)
{
    auto* self = static_cast<RecorderNode*>(node);
    const uint32_t channels = node->GetInputChannels(0);
    self->Received.insert(self->Received.end(), in[0], in[0] + size_t(inCount[0]) * channels);
    // Silence lets a recorder hang on the endpoint, and so be pulled, without changing the mix.
    Audio::Graph::SilenceFrames(out[0], outCount[0], channels);
}

} // namespace Tovin::Testing

#pragma once

#include <atomic>
#include <vector>

#include "Tovin/Audio/Graph/Engine.h"
#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"

namespace Tovin::Testing {

// A graph engine on the manual null device, installed as the binding's engine for the test's lifetime.
class ManualAudioEngine {
public:
    ManualAudioEngine();
    ~ManualAudioEngine();
    Audio::Graph::Engine& Graph() { return *m_Engine.Get(); }
    MiniAudio::Engine& Binding() { return m_Engine; }
    // frames of the mix, interleaved stereo.
    std::vector<float> Render(uint32_t frames);

private:
    MiniAudio::Engine m_Engine;
    MiniAudio::EngineHook m_PreviousHook;
};

// A source node (no input) that plays interleaved samples once, then silence, and counts its periods.
class SamplesNode : public Audio::Graph::Node {
public:
    Audio::Graph::Result Init(Audio::Graph::Engine& engine, uint32_t channels, std::vector<float> samples);
    std::atomic<uint32_t> Pulls{0};

private:
    static void Process(Node* node, const float**, uint32_t*, float** out, uint32_t* outCount);
    std::vector<float> m_Samples;
    size_t m_Position = 0;
};

} // namespace Tovin::Testing

namespace Tovin::Testing {

// A continuous sink: keeps every frame it receives on input bus 0 and outputs silence.
class RecorderNode : public Audio::Graph::Node {
public:
    Audio::Graph::Result Init(Audio::Graph::Engine& engine, uint32_t channels);
    std::vector<float> Received;

private:
    static void Process(Node* node, const float** in, uint32_t* inCount, float** out, uint32_t* outCount);
};

} // namespace Tovin::Testing

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/SoundGraph/NodeMemberNames.h"
#include "Tovin/SoundGraph/SoundGraph.h"
#include "Tovin/SoundGraph/SoundGraphPrototype.h"

namespace Tovin::Testing {

// Records every event it receives with its value and the frame the graph was processing.
class SoundEventProbe : public SoundGraph::NodeProcessor {
public:
    struct Received {
        std::string Label;
        float Value;
        uint64_t Frame;
    };

    explicit SoundEventProbe(const SoundGraph::SoundGraph& graph) : NodeProcessor("Probe", UUID(0xB0B)), m_Graph(graph) {}
    // An input event of that name, recorded under it.
    void AddEvent(std::string_view label);
    size_t Count(std::string_view label) const;
    std::vector<uint64_t> Frames(std::string_view label) const;

    std::vector<Received> Events;

private:
    const SoundGraph::SoundGraph& m_Graph;
};

// A live sound graph wired in code through the graph's own connection calls, as a build from a prototype
// makes them. Endpoint names are given without spaces ("Value1", "OnTrigger"); node IDs count from 1.
class SoundGraphWiring {
public:
    using NodeProcessor = SoundGraph::NodeProcessor;

    explicit SoundGraphWiring(std::string_view name = "Wired");

    // A processor made by its type's creator under that registry name (the type's short name by default).
    template <typename T>
    T& Add(std::string_view registryName = SoundGraph::NodeMemberNames<T>::ShortName)
    {
        Graph->Processors.push_back(SoundGraph::CreateProcessor<T>(registryName, UUID(m_NextID++)));
        return static_cast<T&>(*Graph->Processors.back());
    }

    // A default value of the processor's input, held by its own writer.
    void Default(NodeProcessor& node, std::string_view input, GraphValue::Value value);
    // Output value -> input value.
    void Stream(NodeProcessor& from, std::string_view output, NodeProcessor& to, std::string_view input);
    // Output event -> input event.
    void Event(NodeProcessor& from, std::string_view output, NodeProcessor& to, std::string_view input);
    // A graph input value, and what it feeds.
    void Input(std::string_view name, GraphValue::Value value);
    void InputTo(std::string_view name, NodeProcessor& to, std::string_view input);
    // The graph input event "Play" drives the processor's event.
    void Play(NodeProcessor& to, std::string_view event);
    // An output value feeds the graph's channel ("Left", "Right"), added on first use.
    void Output(NodeProcessor& from, std::string_view output, std::string_view channel);
    // An output event reaches the host as "OnFinished".
    void Finished(NodeProcessor& from, std::string_view output);

    // The output event is recorded by the graph's probe (its last processor) under the label (the event's name
    // by default).
    void Listen(NodeProcessor& from, std::string_view output, std::string_view label = {});
    SoundEventProbe& Probe();
    // The graph input event "Play", as the host sends it between frames.
    void SendPlay();
    // Processes that many frames.
    void Run(size_t frames);

    // Init, and "Play" sent when asked.
    void Start(bool play = true);
    // Interleaved stereo of that many frames, read through the output node after each frame.
    std::vector<float> Render(size_t frames);

    Ref<SoundGraph::SoundGraph> Graph;

private:
    uint64_t m_NextID = 1;
    SoundEventProbe* m_Probe = nullptr;
};

// The voice: Sine (440 Hz) and an AD Envelope multiplied ("Multiply (Audio)") into Left and Right, "Play"
// triggering the envelope (looping when asked). Not started.
struct WiredVoice {
    SoundGraphWiring Wiring{"Voice"};
    float AttackSeconds = 0.01f;
    float DecaySeconds = 0.5f;

    WiredVoice(float attackSeconds = 0.01f, float decaySeconds = 0.5f, bool looping = false);
};

// A voice played through graph inputs: Sine (its frequency the input "Frequency", 440) under an AD envelope
// (attack 1 ms) that "Play" triggers and whose end is "OnFinished"; two more inputs, "BaseFrequency" (float,
// 100) and "Count" (int32, 1), feed nothing.
struct InputVoice {
    SoundGraphWiring Wiring{"Voice"};

    explicit InputVoice(float decaySeconds = 0.5f);
    const Ref<SoundGraph::SoundGraph>& Graph() const { return Wiring.Graph; }
    // The float input's current value; -1 for none of that name.
    float Input(std::string_view name) const;
};

// The envelope's level k frames after its trigger is handled (frame 0 the trigger's own), curves 1.
double VoiceEnvelope(size_t frame, float attackSeconds, float decaySeconds);

// Sound graph prototypes in code. Node types and endpoints are named by their text ("Add (Audio)", "Value1").
SoundGraph::PrototypeEndpoint SoundEndpoint(std::string_view name, GraphValue::Value value);
SoundGraph::PrototypeNode SoundNode(std::string_view type, UUID id, std::vector<SoundGraph::PrototypeEndpoint> defaults = {});
SoundGraph::PrototypeConnection SoundConnection(int32_t kind, UUID source, std::string_view sourceEndpoint, UUID destination,
                                                std::string_view destinationEndpoint);
// The wired voice as a compiled graph: Sine (node 1), AD Envelope (2) and Multiply (Audio) (3), outputs Left and
// Right, "Play" (kind 3) to the envelope's "Trigger".
Ref<SoundGraph::Prototype> VoicePrototype();
// The sample's bell as a compiled graph: "Play" triggers an AD Envelope (attack 0.01 s, decay 1 s, curves 1)
// whose "OnComplete" is "OnFinished"; a Sine at the input "Frequency" (660) times the envelope times the input
// "Volume" (0.5) into Left and Right. Four nodes, nine connections.
Ref<SoundGraph::Prototype> BellPrototype();
// The graph built from the prototype and played ("Play" sent), its left channel over that many frames; empty
// when it does not build.
std::vector<float> PlayLeft(const Ref<SoundGraph::Prototype>& prototype, size_t frames);
// The prototype's stream form.
std::vector<uint8_t> WriteSoundPrototype(const SoundGraph::Prototype& prototype);

} // namespace Tovin::Testing

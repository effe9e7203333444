#pragma once

#include <memory>
#include <vector>

#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"
#include "Tovin/Core/UUID.h"

namespace Tovin::Audio::DSP {

// One node in an effect bus's chain; nothing creates one yet, the list is the extension point.
class Effect {
public:
    virtual ~Effect() = default;
    virtual MiniAudio::NodeBus GetOutput() const = 0;
};

// A sound's main path: input node -> effects -> send splitters -> output node -> the engine's endpoint.
// Each send taps the chain and feeds its destination at its own level. Audio thread.
class EffectBus {
public:
    // Passes input bus 0 to output bus 0 (one input and one output bus).
    struct process_effect : Graph::Node {};

    struct Send {
        UUID ID;
        MiniAudio::Resource<Graph::SplitterNode> Splitter; // output 0 continues the chain, 1 goes to the destination
    };

    virtual ~EffectBus();

    bool Initialize(uint32_t channels);
    void Uninitialize();
    // Appends a send; its splitter's output bus 1 carries level (negative: 0) to destination. Null when
    // the splitter cannot be made.
    Send* AddSend(MiniAudio::NodeBus destination, float level);

    Graph::Node* GetInputNode() const { return m_Input.Get(); }
    Graph::Node* GetOutputNode() const { return m_Output.Get(); }
    const std::vector<std::unique_ptr<Send>>& GetSends() const { return m_Sends; }

private:
    MiniAudio::Resource<process_effect> m_Input;
    MiniAudio::Resource<process_effect> m_Output;
    std::vector<std::unique_ptr<Effect>> m_Effects;
    std::vector<std::unique_ptr<Send>> m_Sends;
};

} // namespace Tovin::Audio::DSP

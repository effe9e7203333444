#pragma once

#include <atomic>
#include <vector>

#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"

namespace Tovin::Audio {

// Fed by a sound's splitter: an input passthrough, then one send node that mixes its input into each
// output bus with a per-output gain ramp. Nothing connects the send node's output yet. Audio thread.
class MultiSend {
public:
    struct GainEntry {
        uint64_t Key = 0;
        float Current = 0.0f;
        float Target = 0.0f;
    };
    // The send node: the node base, its gain list (one entry per output bus) and a flag set at creation.
    struct SendNode : Graph::Node {
        std::vector<GainEntry> Gains;
        std::atomic<uint32_t> Flag{1};
    };
    struct input_passthrough : Graph::Node {};

    ~MultiSend() { Release(); }

    bool Initialize(uint32_t channels);
    void Release();

    Graph::Node* GetInputNode() const { return m_Input.Get(); }
    SendNode* GetSendNode() const { return m_SendNodes[m_Count].Get(); }

    // The send node's processing (device thread); public for the gain-ramp checks.
    static void ProcessSend(Graph::Node* node, const float** in, uint32_t* inCount, float** out, uint32_t* outCount);

private:
    MiniAudio::Resource<input_passthrough> m_Input;
    MiniAudio::Resource<SendNode> m_SendNodes[2];
    uint32_t m_Count = 0;
    MiniAudio::Resource<SendNode>* m_Tail = nullptr;
};

} // namespace Tovin::Audio

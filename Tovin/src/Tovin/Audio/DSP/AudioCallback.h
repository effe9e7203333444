#pragma once

#include <cstdint>

#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"

namespace Tovin::Audio {

// What a processing node hands its owner each block (device thread).
struct AudioCallbackBlock {
    uint32_t InputBusCount;
    uint32_t OutputBusCount;
    Graph::Node* Node;
    const float** FramesIn;
    uint32_t* FrameCountIn;
    float** FramesOut;
    uint32_t* FrameCountOut;
};

// Base of sources that compute their samples in code on the device thread. It owns one `processing_node`
// (continuous, null inputs allowed), first connected to the engine's endpoint; every block the node
// silences its outputs and, unless the owner is suspended, hands the block to ProcessBlock.
class AudioCallback {
public:
    using BusConfig = MiniAudio::NodeBusConfig;

    virtual ~AudioCallback();
    virtual void SuspendProcessing(bool suspend) = 0;
    virtual bool IsSuspended() = 0;
    virtual bool OnInitialize(uint32_t sampleRate, uint32_t blockFrames, const BusConfig& busConfig) = 0;
    virtual void ProcessBlock(const AudioCallbackBlock& block) = 0;
    virtual void OnUninitialize() = 0;

    // Audio thread. Returns what OnInitialize returns, even when the node could not be made.
    bool Initialize(const BusConfig& busConfig);
    bool StartNode();
    void Uninitialize();

    Graph::Node* GetNode() const { return m_Node.Get(); }

    // The node type: the node base, then its owner.
    struct processing_node : Graph::Node {
        AudioCallback* Owner = nullptr;
    };

protected:
    BusConfig m_BusConfig;
    MiniAudio::Resource<processing_node> m_Node;
};

// Base of callbacks that render interleaved f32 frames; the derived class supplies
// ProcessInterleaved(const float** in, float** out, uint32_t frames).
template <typename Derived>
class AudioCallbackInterleaved : public AudioCallback {
public:
    void ProcessBlock(const AudioCallbackBlock& block) override
    {
        static_cast<Derived*>(this)->ProcessInterleaved(block.FramesIn, block.FramesOut, *block.FrameCountOut);
    }
};

} // namespace Tovin::Audio

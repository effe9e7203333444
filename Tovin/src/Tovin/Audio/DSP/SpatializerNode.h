#pragma once

#include <atomic>
#include <memory>

#include "Tovin/Audio/DSP/InlineVector.h"
#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"

namespace Tovin::Audio::DSP {

// [source channel][output channel]; mono and stereo need no heap storage.
using GainRow = InlineVector<float, 2>;
using GainMatrix = InlineVector<GainRow, 2>;

void ResizeGainMatrix(GainMatrix& matrix, uint32_t rows, uint32_t columns);

// Mixes a sound's channels into the output channels through a gain matrix and ramps linearly to new gains
// over one block. The spatializer writes gains on the audio thread (BeginWrite, Publish); the processing
// callback on the device thread takes them without waiting or allocating, and hands the Doppler pitch to
// the playback object with them.
struct spatializer_node : Graph::Node {
    Graph::EngineNode* Playback = nullptr;
    std::atomic<float> DopplerPitch{0.0f};
    uint32_t OutputChannelMap = 0;

    // The gain exchange between the two matrices of Gains, both null until SizeGains. Reader is the
    // published matrix, or null while the callback copies from it or a writer holds it; whoever empties
    // the slot owns the matrices until it stores one back.
    GainMatrix* Published = nullptr;
    std::atomic<GainMatrix*> Reader{nullptr};
    GainMatrix* Working = nullptr; // between BeginWrite and Publish; the spare matrix otherwise
    GainMatrix Gains[2];           // inline, beside the exchange that swaps them

    GainMatrix* Taken = nullptr; // device thread
    GainMatrix Current;          // device thread once started
    GainMatrix Target;
    std::atomic<uint32_t> NewGains{1}; // the writer stores 0 after publishing; the callback exchanges in 1

    // Audio thread. BeginWrite takes the slot (waiting while the callback or another writer holds it) and
    // returns a copy of the published matrix to fill; Publish stores it back as the published one, and the
    // matrix it replaced becomes the next working copy. A callback that finds the slot taken keeps its
    // gains for that block; the writer's NewGains store after Publish brings the new ones in the next.
    GainMatrix& BeginWrite();
    // As BeginWrite, for a writer about to set the first rows x columns gains. When they cover the whole
    // matrix the published gains are not copied first: the working matrix then holds older gains.
    GainMatrix& BeginWrite(size_t rows, size_t columns);
    void Publish();
    void SizeGains(uint32_t sourceChannels, uint32_t outputChannels);

    // Device thread: the processing of one block.
    static void Process(Graph::Node* node, const float** in, uint32_t* inCount, float** out, uint32_t* outCount);

    // Tests only: called by the callback while it holds the published matrix.
    static inline std::atomic<void (*)(spatializer_node*)> OnGainsTaken{nullptr};
};

using SpatializerNodeResource = MiniAudio::Resource<spatializer_node>;

// Made stopped, with one input bus of the source channels and one output bus of the output channels; a
// node the holder had is destroyed first. False without an engine or when the layer refuses the node.
bool CreateSpatializerNode(SpatializerNodeResource& holder, uint32_t sourceChannels, uint32_t outputChannels);
// Detaches the node, waits until neither the callback nor a writer holds the published matrix and hands
// the node to the engine for freeing. Nothing for an empty holder.
void DestroySpatializerNode(SpatializerNodeResource& holder);

} // namespace Tovin::Audio::DSP

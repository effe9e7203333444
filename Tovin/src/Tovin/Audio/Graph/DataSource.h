#pragma once

#include <cstdint>

namespace Tovin::Audio::Graph {

// Frames an engine node reads on the device thread (a decoded or streamed sound). Read must not block
// or allocate.
class DataSource {
public:
    virtual ~DataSource() = default;
    // Up to frames frames into out; fewer only at the end (a looping source wraps and never ends).
    virtual uint64_t ReadFrames(float* out, uint64_t frames) = 0;
    // The next frames in place, when the source holds them contiguously (valid until the sound is
    // released); null to have them read with ReadFrames instead.
    virtual const float* ReadView(uint64_t) { return nullptr; }
    virtual uint32_t GetChannels() const = 0;
    virtual uint32_t GetSampleRate() const = 0;
};

} // namespace Tovin::Audio::Graph

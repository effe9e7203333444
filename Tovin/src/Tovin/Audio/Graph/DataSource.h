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
    virtual uint32_t GetChannels() const = 0;
    virtual uint32_t GetSampleRate() const = 0;
};

} // namespace Tovin::Audio::Graph

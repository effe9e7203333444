#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace Tovin::Audio {

// The ring of decoded samples a wave player reads, kept filled by a refill callback its host installs. A plain
// record: the processing thread alone touches it once the player plays.
struct WaveSource {
    static constexpr int32_t RingSamples = 1920; // 960 interleaved stereo frames

    int32_t WritePosition = 0;
    int32_t ReadPosition = 0;
    int32_t Available = 0; // buffered samples, two per frame
    std::array<float, RingSamples> Samples{};
    int64_t TotalFrames = 0;
    int64_t StartFrame = 0;
    int64_t ReadFrame = 0; // the next frame the player consumes; a refill continues after what is buffered
    uint64_t WaveHandle = 0;
    // True when it loaded or refilled; empty until the host installs one.
    std::function<bool(WaveSource*)> RefillCallback;

    // Empties the ring and forgets the wave; the start frame and the callback stay.
    void Reset()
    {
        WritePosition = ReadPosition = Available = 0;
        Samples.fill(0.0f);
        TotalFrames = ReadFrame = 0;
        WaveHandle = 0;
    }
};

} // namespace Tovin::Audio

#pragma once

namespace Tovin {

// The audio engine's static facade, as far as the project file reaches it.
class MiniAudioEngine {
public:
    // Sound-bank entries at least this long (seconds) are streamed instead of preloaded. Any thread: both
    // calls take the engine's mutex.
    static void SetStreamingThreshold(double seconds);
    static double GetStreamingThreshold();
};

} // namespace Tovin

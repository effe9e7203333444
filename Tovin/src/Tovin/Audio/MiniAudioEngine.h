#pragma once

namespace Tovin {

// The audio engine's static facade, as far as the project file and project activation reach it.
class MiniAudioEngine {
public:
    // Sound-bank entries at least this long (seconds) are streamed instead of preloaded. Any thread: both
    // calls take the engine's mutex.
    static void SetStreamingThreshold(double seconds);
    static double GetStreamingThreshold();

    // Loads the active project's sound bank; stands in for the audio thread's job until the engine exists,
    // recording the call (StandInRecorder). Main thread.
    static void OnProjectLoaded();
};

} // namespace Tovin

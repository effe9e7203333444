#pragma once

#include <cstdint>
#include <functional>
#include <tuple>

#include "Tovin/SoundGraph/NodeMemberNames.h"

namespace Tovin::Audio {
struct WaveSource;
}

namespace Tovin::SoundGraph {

// Plays a decoded wave asset: on "Play" from StartTime, one stereo frame per Process, stopping or looping at
// the end. Its handlers only set the play and stop requests its Process acts on. The playback itself (Init,
// Process and the wave source the refill keeps filled) is not built yet: until then the player outputs
// silence and acts on no request.
class WavePlayer : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Play(float) { Pending.Raise(0); }
    void Stop(float) { Pending.Raise(1); }
    static constexpr auto InputMembers()
    {
        return std::tuple{&WavePlayer::Play,         &WavePlayer::Stop,    &WavePlayer::in_WaveAsset,
                          &WavePlayer::in_StartTime, &WavePlayer::in_Loop, &WavePlayer::in_NumberOfLoops};
    }
    static constexpr auto OutputMembers()
    {
        return std::tuple{&WavePlayer::out_OnPlay,           &WavePlayer::out_OnFinish, &WavePlayer::out_OnLooped,
                          &WavePlayer::out_PlaybackPosition, &WavePlayer::out_OutLeft,  &WavePlayer::out_OutRight};
    }

    const int64_t* in_WaveAsset = nullptr;
    const float* in_StartTime = nullptr;
    const uint8_t* in_Loop = nullptr;
    const int32_t* in_NumberOfLoops = nullptr;
    float out_OutLeft = 0.0f;
    float out_OutRight = 0.0f;
    float out_PlaybackPosition = 0.0f;
    OutputEvent out_OnPlay{*this};
    OutputEvent out_OnFinish{*this};
    OutputEvent out_OnLooped{*this};
    // The play request (0) and the stop request (1).
    PendingEvents<2> Pending;
    // Refills the player's wave source; the graph's host installs it (SoundGraph::SetRefillWavePlayerBufferCallback).
    std::function<bool(Audio::WaveSource*)> RefillCallback;
};

} // namespace Tovin::SoundGraph

#pragma once

#include <cstdint>
#include <tuple>

#include "Tovin/SoundGraph/NodeMemberNames.h"
#include "Tovin/SoundGraph/Nodes/WaveSource.h"
#include "Tovin/SoundGraph/SampleQueue.h"

namespace Tovin::SoundGraph {

struct GraphMessage;

// Plays a decoded wave asset: on "Play" from StartTime, one stereo frame per Process, stopping or looping at
// the end. Its handlers only set the play and stop requests its Process acts on. It decodes nothing: its wave
// source is a ring the host's refill callback tops up before every block and whenever the player (re)loads.
class WavePlayer : public NodeProcessor {
public:
    static constexpr double SampleRate = 48000.0;
    static constexpr const char* NotInitializedMessage = "!WavePlayer::Play() - Wave Player is not initialized.";

    using NodeProcessor::NodeProcessor;
    void Play(float) { Pending.Raise(0); }
    void Stop(float) { Pending.Raise(1); }
    static constexpr auto InputMembers()
    {
        // The event handler, not Stop(bool).
        constexpr void (WavePlayer::*stop)(float) = &WavePlayer::Stop;
        return std::tuple{&WavePlayer::Play,         stop,                 &WavePlayer::in_WaveAsset,
                          &WavePlayer::in_StartTime, &WavePlayer::in_Loop, &WavePlayer::in_NumberOfLoops};
    }
    static constexpr auto OutputMembers()
    {
        return std::tuple{&WavePlayer::out_OnPlay,           &WavePlayer::out_OnFinish, &WavePlayer::out_OnLooped,
                          &WavePlayer::out_PlaybackPosition, &WavePlayer::out_OutLeft,  &WavePlayer::out_OutRight};
    }

    void Init() override;
    void Process() override;
    bool HasRuns() const override { return true; }
    // Runs end before an event: a pending request or the end of the wave.
    uint32_t SteadyFrames(uint32_t limit) const override;
    // Copies the run from the ring, a stretch at a time.
    void ProcessSteady(uint32_t frames, const SteadyChannels& channels) override;
    // Loads the wave WaveAsset names when it differs from the one loaded.
    void ReloadWaveSource();
    // Back to the start frame, stopped; "OnFinish" when notify.
    void Stop(bool notify);
    // The frame "Play" starts at for a StartTime, truncated toward zero, from 0 on.
    static int64_t StartTimeFrame(float seconds);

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

    Audio::WaveSource Source;
    uint64_t CurrentWaveHandle = 0;
    bool Initialized = false;
    bool Playing = false;
    int64_t TotalFrames = 0;
    int64_t CurrentFrame = 0;
    int64_t StartFrame = 0;
    int32_t LoopCount = 0;
    double InverseTotal = 0.0;
    // The play request (0) and the stop request (1).
    PendingEvents<2> Pending;
    // Where the player's console messages go (its graph's queue) and the frame they carry; the graph sets them.
    SampleQueue<GraphMessage>* Messages = nullptr;
    const uint64_t* FrameIndex = nullptr;

private:
    void ReadFrame();
};

} // namespace Tovin::SoundGraph

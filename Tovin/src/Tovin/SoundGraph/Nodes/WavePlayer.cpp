#include "Tovin/SoundGraph/Nodes/WavePlayer.h"

#include "Tovin/SoundGraph/SoundGraph.h"

namespace Tovin::SoundGraph {

namespace {
constexpr float EventValue = 2.0f;
}

void WavePlayer::Init()
{
    BindInputStream(in_WaveAsset, "in_WaveAsset");
    BindInputStream(in_StartTime, "in_StartTime");
    BindInputStream(in_Loop, "in_Loop");
    BindInputStream(in_NumberOfLoops, "in_NumberOfLoops");
    Initialized = false;
    TotalFrames = CurrentFrame = StartFrame = 0;
    LoopCount = 0;
    Playing = false;
    Source.Reset();
    ReloadWaveSource();
    Initialized = true;
}

void WavePlayer::ReloadWaveSource()
{
    const uint64_t handle = uint64_t(*in_WaveAsset);
    CurrentWaveHandle = handle;
    if (handle == Source.WaveHandle)
        return;
    Source.Reset();
    Source.StartFrame = StartFrame;
    Source.ReadFrame = CurrentFrame;
    Source.WaveHandle = handle;
    if (handle == 0) {
        TotalFrames = 0;
        InverseTotal = 0.0;
        return;
    }
    const bool loaded = Source.RefillCallback(&Source);
    TotalFrames = Source.TotalFrames;
    InverseTotal = 1.0 / double(TotalFrames);
    Initialized = loaded;
}

void WavePlayer::Stop(bool notify)
{
    CurrentFrame = StartFrame;
    Source.ReadFrame = StartFrame;
    Playing = false;
    LoopCount = 0;
    ReloadWaveSource();
    if (notify)
        out_OnFinish.Fire(EventValue);
}

void WavePlayer::ReadFrame()
{
    // A ring run empty gives silence rather than samples of another time.
    if (Source.Available < 2) {
        out_OutLeft = out_OutRight = 0.0f;
        return;
    }
    out_OutLeft = Source.Samples[size_t(Source.ReadPosition)];
    out_OutRight = Source.Samples[size_t(Source.ReadPosition) + 1];
    Source.Available -= 2;
    Source.ReadPosition += 2;
    if (Source.ReadPosition >= Audio::WaveSource::RingSamples)
        Source.ReadPosition -= Audio::WaveSource::RingSamples;
}

void WavePlayer::Process()
{
    if (Pending.Take(0)) {
        if (!Initialized) {
            // Posted, not logged: the host logs it on its own thread.
            if (Messages)
                Messages->Push(GraphMessage{FrameIndex ? *FrameIndex : 0, NotInitializedMessage});
        } else {
            StartFrame = CurrentFrame = int64_t(double(*in_StartTime) * SampleRate);
            LoopCount = 0;
            ReloadWaveSource();
            if (Source.WaveHandle == 0) {
                Stop(true);
            } else {
                // What the ring holds was read for another position: drop it and read from the start.
                Source.ReadPosition = Source.WritePosition;
                Source.Available = 0;
                Source.ReadFrame = CurrentFrame;
                Source.RefillCallback(&Source);
                Playing = true;
                out_OnPlay.Fire(EventValue);
            }
        }
    }
    if (Pending.Take(1))
        Stop(true);
    if (!Playing) {
        out_OutLeft = out_OutRight = 0.0f;
        return;
    }
    if (CurrentFrame < Source.TotalFrames) {
        ReadFrame();
        Source.ReadFrame = ++CurrentFrame;
    } else if (*in_Loop) {
        ++LoopCount;
        out_OnLooped.Fire(EventValue);
        if (*in_NumberOfLoops < 0 || LoopCount <= *in_NumberOfLoops) {
            ReadFrame();
            CurrentFrame = StartFrame + 1;
            Source.ReadFrame = CurrentFrame;
        } else {
            Stop(true);
            out_OutLeft = out_OutRight = 0.0f;
        }
    } else {
        Stop(true);
        out_OutLeft = out_OutRight = 0.0f;
    }
    out_PlaybackPosition = float(double(CurrentFrame) * InverseTotal);
}

} // namespace Tovin::SoundGraph

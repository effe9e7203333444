/*
 * Plays a wave one stereo frame at a time from a ring that a refill callback fills, or copies
 * whole runs of frames when no event can fall inside them. Play and stop requests wait in Pending
 * until Process takes them, so playback state changes there and not in the event handlers.
 * CurrentFrame is the playing position, and Source.ReadFrame must follow it because the refill
 * callback works from the source record alone. ProcessSteady has to leave the same state behind as
 * that many calls of Process, so a change to one usually needs the same change in the other.
 */
#include "Tovin/SoundGraph/Nodes/WavePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Tovin/SoundGraph/SoundGraph.h"

namespace Tovin::SoundGraph {

namespace {
constexpr float EventValue = 2.0f;
// Far beyond any wave, and within what a frame count holds.
constexpr double LastStartFrame = 4.0e18;
}

int64_t WavePlayer::StartTimeFrame(float seconds)
{
    // A start time that is not a number or lies before the wave starts it at its first frame; one beyond
    // every wave reaches the end at once.
    const double frame = double(seconds) * SampleRate;
    // NaN needs its own test because it would pass through std::clamp, and converting it to an
    // integer is undefined. The clamp does the same service for infinities. 0.5 s gives frame
    // 24000, -1 s gives 0.
    return std::isnan(frame) ? 0 : int64_t(std::clamp(frame, 0.0, LastStartFrame));
}

// The inputs are bound first because ReloadWaveSource reads through in_WaveAsset.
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
    // Clears the loaded handle, so the reload below cannot take a wave left from an earlier Init
    // for the current one.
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
    // Reset also zeroes ReadFrame and WaveHandle, so both are set after it, and before the
    // callback, which receives nothing but the source.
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
    // Rewinds before the reload, which copies StartFrame and CurrentFrame into the source if the
    // asset has changed. With the same asset the ring keeps its old samples until the next play
    // drops them.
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
    // RingSamples is even, so with an even ReadPosition a frame never straddles the wrap: after
    // the pair at 1918 the position becomes 1920 and returns to 0.
    Source.ReadPosition += 2;
    if (Source.ReadPosition >= Audio::WaveSource::RingSamples)
        Source.ReadPosition -= Audio::WaveSource::RingSamples;
}

void WavePlayer::Process()
{
    // Play is taken before stop, so when both are pending a loaded wave fires OnPlay, then
    // OnFinish, and ends up stopped.
    if (Pending.Take(0)) {
        if (!Initialized) {
            // Posted, not logged: the host logs it on its own thread.
            if (Messages)
                Messages->Push(GraphMessage{FrameIndex ? *FrameIndex : 0, NotInitializedMessage});
        } else {
            // The start time is read only here; a later change of the input waits for the next
            // play.
            StartFrame = CurrentFrame = StartTimeFrame(*in_StartTime);
            LoopCount = 0;
            ReloadWaveSource();
            if (Source.WaveHandle == 0) {
                Stop(true);
            } else {
                // What the ring holds was read for another position: drop it and read from the start.
                Source.ReadPosition = Source.WritePosition;
                Source.Available = 0;
                // For an unchanged wave ReloadWaveSource returned early, leaving ReadFrame at the
                // old position.
                Source.ReadFrame = CurrentFrame;
                Source.RefillCallback(&Source);
                Playing = true;
                out_OnPlay.Fire(EventValue);
            }
        }
    }
    if (Pending.Take(1))
        Stop(true);
    // Returning here leaves out_PlaybackPosition at its last value.
    if (!Playing) {
        out_OutLeft = out_OutRight = 0.0f;
        return;
    }
    if (CurrentFrame < Source.TotalFrames) {
        ReadFrame();
        // The position advances even when the ring was empty, so an underrun costs sound but not
        // timing.
        Source.ReadFrame = ++CurrentFrame;
    } else if (*in_Loop) {
        ++LoopCount;
        out_OnLooped.Fire(EventValue);
        // A negative number loops without end. With 2, LoopCount 1 and 2 start the wave again and
        // 3 stops it: three passes in all, with OnLooped fired at each of the three ends.
        if (*in_NumberOfLoops < 0 || LoopCount <= *in_NumberOfLoops) {
            ReadFrame();
            // The frame just read counts as StartFrame, hence the + 1. Unlike on play, the ring is
            // not emptied, so playback goes on with what is buffered behind the wave's last frame.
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

uint32_t WavePlayer::SteadyFrames(uint32_t limit) const
{
    if (Pending.Any())
        return 0;
    if (!Playing)
        return limit;
    // At frame 95900 of 96000 a limit of 480 gives 100. At the end it gives 0, which leaves
    // looping or stopping to Process.
    const int64_t remaining = Source.TotalFrames - CurrentFrame;
    return remaining <= 0 ? 0 : uint32_t(std::min<int64_t>(limit, remaining));
}

// Expects no more frames than SteadyFrames allowed, since it checks neither requests nor the end
// of the wave.
void WavePlayer::ProcessSteady(uint32_t frames, const SteadyChannels& channels)
{
    enum class Reads : uint8_t { Nothing, Left, Right, Position };
    std::array<Reads, SteadyChannels::Count> reads{};
    for (size_t channel = 0; channel < SteadyChannels::Count; ++channel) {
        const void* member = channels.Members[channel];
        reads[channel] = member == &out_OutLeft            ? Reads::Left
                         : member == &out_OutRight         ? Reads::Right
                         : member == &out_PlaybackPosition ? Reads::Position
                                                           : Reads::Nothing;
    }
    // Frames [from, from + count) of the samples, or silence when samples is null.
    const auto write = [&](uint32_t from, uint32_t count, const float* samples) {
        for (size_t channel = 0; channel < SteadyChannels::Count; ++channel) {
            const Reads what = reads[channel];
            if (what != Reads::Left && what != Reads::Right)
                continue;
            const size_t side = what == Reads::Left ? 0 : 1;
            for (uint32_t i = 0; i < count; ++i)
                channels.At(from + i, channel) = samples ? samples[2 * i + side] : 0.0f;
        }
    };
    const auto position = [&](uint32_t frame) {
        // The + 1 matches Process, which reports the position after advancing.
        return Playing ? float(double(CurrentFrame + frame + 1) * InverseTotal) : out_PlaybackPosition;
    };
    for (size_t channel = 0; channel < SteadyChannels::Count; ++channel)
        if (reads[channel] == Reads::Position)
            for (uint32_t frame = 0; frame < frames; ++frame)
                channels.At(frame, channel) = position(frame);
    if (!Playing) {
        out_OutLeft = out_OutRight = 0.0f;
        write(0, frames, nullptr);
        return;
    }

    // What the ring holds, in at most two stretches (before and after its wrap); silence past that.
    const bool stereo = reads[0] == Reads::Left && reads[1] == Reads::Right;
    // With 600 samples available and 480 frames asked for, 300 frames come from the ring and 180
    // are silent.
    const uint32_t buffered = std::min(frames, uint32_t(std::max(Source.Available, 0) / 2));
    for (uint32_t done = 0; done < buffered;) {
        const float* from = Source.Samples.data() + Source.ReadPosition;
        // From ReadPosition 1800, 100 buffered frames split into 60 up to the wrap and 40 from the
        // ring's start.
        const uint32_t stretch =
            std::min(buffered - done, uint32_t(Audio::WaveSource::RingSamples - Source.ReadPosition) / 2);
        // One copy serves both channels only because the destination interleaves them as the ring
        // does.
        if (stereo)
            std::memcpy(&channels.At(done, 0), from, size_t(stretch) * 2 * sizeof(float));
        else
            write(done, stretch, from);
        // The output members keep the last frame of the run, as single steps would have left them.
        out_OutLeft = from[2 * stretch - 2];
        out_OutRight = from[2 * stretch - 1];
        Source.ReadPosition += int32_t(stretch) * 2;
        if (Source.ReadPosition >= Audio::WaveSource::RingSamples)
            Source.ReadPosition -= Audio::WaveSource::RingSamples;
        done += stretch;
    }
    Source.Available -= int32_t(buffered) * 2;
    if (buffered < frames) {
        out_OutLeft = out_OutRight = 0.0f;
        write(buffered, frames - buffered, nullptr);
    }
    CurrentFrame += frames;
    Source.ReadFrame = CurrentFrame;
    out_PlaybackPosition = float(double(CurrentFrame) * InverseTotal);
}

} // namespace Tovin::SoundGraph

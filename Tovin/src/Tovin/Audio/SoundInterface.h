#pragma once

#include <cstdint>

namespace Tovin::Audio {

namespace DSP {
    class EffectBus;
}
class MultiSend;

// 6 and 7 are reserved: nothing enters them.
enum class ESoundPlayState : int32_t { Stopped = 0, Starting = 1, Playing = 2, Pausing = 3, Paused = 4, Stopping = 5 };

// The graph input parameters a voice can be given.
class ISoundParameters {
public:
    virtual void SetParameter(uint32_t parameterID, bool value) = 0;
    virtual void SetParameter(uint32_t parameterID, int32_t value) = 0;
    virtual void SetParameter(uint32_t parameterID, float value) = 0;
    virtual ~ISoundParameters() = default;
};

// One playable voice: a sound file or a sound graph, with its chain of nodes (low-pass, high-pass, splitter,
// effect bus, multi-send). Audio thread; Update advances the play state once per engine update.
class ISound : public ISoundParameters {
public:
    virtual bool Play() = 0;
    virtual bool Stop() = 0;
    // Always true.
    virtual bool StopNow(bool notifyPlaybackComplete, bool resetPlaybackPosition) = 0;
    // Always true.
    virtual bool Pause() = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsFinished() const = 0;
    virtual bool IsStopping() const = 0;
    virtual bool IsLooping() const = 0;
    virtual void SetVolume(float volume) = 0;
    virtual void SetPitch(float pitch) = 0;
    // 0..1, through FilterValueToCutoff.
    virtual void SetLowPassFilter(float value) = 0;
    virtual void SetHighPassFilter(float value) = 0;
    virtual float GetVolume() const = 0;
    virtual float GetPitch() const = 0;
    virtual bool StartNow() = 0;
    virtual bool IsReady() const = 0;
    virtual void Update(float seconds) = 0;
    virtual ESoundPlayState GetPlayState() const = 0;
    virtual float GetPriority() const = 0;
    virtual float GetPlaybackPercentage() const = 0;
    virtual void ReleaseResources() = 0;
    virtual DSP::EffectBus* GetEffectBus() = 0;
    virtual MultiSend* GetMultiSend() = 0;
};

} // namespace Tovin::Audio

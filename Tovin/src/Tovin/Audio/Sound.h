#pragma once

#include <functional>
#include <string>

#include "Tovin/Audio/MiniAudio/MiniAudioSound.h"
#include "Tovin/Audio/SoundInterface.h"
#include "Tovin/Audio/SoundNodeChain.h"
#include "Tovin/Core/Ref.h"

namespace Tovin {
class SoundConfig;
}

namespace Tovin::Audio {

class ResourceManager;

// Fades of a stop and a pause: rate x 28 / 1000 frames, waited out by a timer of this length.
constexpr uint32_t StopFadeMillis = 28;
constexpr float StopFadeSeconds = 0.0308f;
constexpr uint64_t ResumeFadeMillis = 14;

// A voice that plays an audio file: in the player from the sound bank (by the handle's decimal name),
// elsewhere from the asset's file. Audio thread.
class Sound : public ISound {
public:
    Sound() = default;
    ~Sound() override;

    // False, and not initialised, for a config without a source, a source the bank (player) or the asset
    // manager (elsewhere, an Audio asset) does not know, or a file the layer cannot decode. resources gives
    // the bank and the streaming decision.
    bool Initialize(const Ref<SoundConfig>& config, const ResourceManager& resources);

    void SetParameter(uint32_t, bool) override {}
    void SetParameter(uint32_t, int32_t) override {}
    void SetParameter(uint32_t, float) override {}
    bool Play() override;
    bool Stop() override;
    bool StopNow(bool notifyPlaybackComplete, bool resetPlaybackPosition) override;
    bool Pause() override;
    bool IsPlaying() const override { return m_State != ESoundPlayState::Stopped && m_State != ESoundPlayState::Paused; }
    bool IsFinished() const override { return m_Finished; }
    bool IsStopping() const override { return m_State == ESoundPlayState::Stopping; }
    bool IsLooping() const override { return m_Looping; }
    void SetVolume(float volume) override;
    void SetPitch(float pitch) override;
    void SetLowPassFilter(float value) override { m_Chain.SetLowPassValue(value); }
    void SetHighPassFilter(float value) override { m_Chain.SetHighPassValue(value); }
    float GetVolume() const override;
    float GetPitch() const override { return MiniAudio::GetPitch(m_Playback); }
    bool StartNow() override { return MiniAudio::Start(m_Playback); }
    bool IsReady() const override { return true; }
    void Update(float seconds) override;
    ESoundPlayState GetPlayState() const override { return m_State; }
    float GetPriority() const override;
    float GetPlaybackPercentage() const override;
    void ReleaseResources() override;
    DSP::EffectBus* GetEffectBus() override { return &m_Chain.Bus; }
    MultiSend* GetMultiSend() override { return &m_Chain.Multi; }

    void SetPlaybackCompleteCallback(std::function<void()> callback) { m_OnPlaybackComplete = std::move(callback); }
    void SetReverbSend(DSP::EffectBus::Send* send) { m_Chain.ReverbSend = send; }
    DSP::EffectBus::Send* GetReverbSend() const { return m_Chain.ReverbSend; }
    bool IsInitialized() const { return m_Initialized; }
    const std::string& GetName() const { return m_Name; }
    Graph::Sound* GetPlayback() const { return m_Playback.Get(); }
    const SoundNodeChain& GetNodeChain() const { return m_Chain; }

private:
    void InitializeNodeChain(const SoundConfig& config);
    void FadeOut();
    void Notify();

    std::function<void()> m_OnPlaybackComplete;
    std::string m_Name;
    ESoundPlayState m_State = ESoundPlayState::Stopped;
    MiniAudio::SoundResource m_Playback;
    SoundNodeChain m_Chain; // effect bus, splitter, multi-send, reverb send, filters
    bool m_Initialized = false;
    uint8_t m_Priority = 64;
    bool m_Looping = false;
    bool m_Finished = false;
    float m_ResumeVolume = 1.0f;
    float m_VolumeMultiplier = 1.0f;
    float m_PitchMultiplier = 1.0f;
    float m_FadeTimer = 0.0f;
};

} // namespace Tovin::Audio

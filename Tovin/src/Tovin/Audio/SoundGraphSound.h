#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Tovin/Audio/SoundInterface.h"
#include "Tovin/Audio/SoundNodeChain.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/NodeGraph/PropertySet.h"

namespace Tovin {
class SoundConfig;
class SoundGraphSource;
namespace SoundGraph {
    class SoundGraph;
}
} // namespace Tovin

namespace Tovin::Audio {

// A voice that plays a live sound graph through its sound graph source. Play, Pause and Stop request a
// next state, which Update applies; there are no volume fades, pause and stop only wait out the timer.
// Audio thread.
class SoundGraphSound : public ISound {
public:
    SoundGraphSound();
    ~SoundGraphSound() override;

    // False for a config without a sound graph source asset, or a graph source whose node cannot be made.
    bool Initialize(const Ref<SoundConfig>& config, const Ref<SoundGraph::SoundGraph>& graph);

    void SetParameter(uint32_t parameterID, bool value) override;
    void SetParameter(uint32_t parameterID, int32_t value) override;
    void SetParameter(uint32_t parameterID, float value) override;
    bool Play() override;
    bool Stop() override;
    bool StopNow(bool notifyPlaybackComplete, bool resetPlaybackPosition) override;
    bool Pause() override;
    bool IsPlaying() const override { return m_State != ESoundPlayState::Stopped && m_State != ESoundPlayState::Paused; }
    bool IsFinished() const override { return m_Finished; }
    bool IsStopping() const override { return m_State == ESoundPlayState::Stopping; }
    bool IsLooping() const override { return m_Looping; }
    void SetVolume(float) override {}
    void SetPitch(float pitch) override;
    void SetLowPassFilter(float value) override { m_Chain.SetLowPassValue(value); }
    void SetHighPassFilter(float value) override { m_Chain.SetHighPassValue(value); }
    float GetVolume() const override { return 1.0f; }
    float GetPitch() const override;
    bool StartNow() override { return Play(); }
    bool IsReady() const override { return true; }
    void Update(float seconds) override;
    ESoundPlayState GetPlayState() const override { return m_State; }
    float GetPriority() const override { return float(m_Priority) / 255.0f; }
    float GetPlaybackPercentage() const override;
    void ReleaseResources() override;
    DSP::EffectBus* GetEffectBus() override { return &m_Chain.Bus; }
    MultiSend* GetMultiSend() override { return &m_Chain.Multi; }

    void SetPlaybackCompleteCallback(std::function<void()> callback) { m_OnPlaybackComplete = std::move(callback); }
    void SetReverbSend(DSP::EffectBus::Send* send) { m_Chain.ReverbSend = send; }
    DSP::EffectBus::Send* GetReverbSend() const { return m_Chain.ReverbSend; }
    bool IsInitialized() const { return m_Initialized; }
    ESoundPlayState GetNextPlayState() const { return m_NextState; }
    SoundGraphSource* GetSource() const { return m_Source.get(); }
    // The source's engine node, the upstream end of the chain and the spatializer's playback object.
    Graph::EngineNode* GetPlaybackNode() const;
    const SoundNodeChain& GetNodeChain() const { return m_Chain; }

private:
    void InitializeNodeChain(const SoundConfig& config);
    void Notify();
    void ApplyPreset();

    std::function<void()> m_OnPlaybackComplete;
    std::string m_Name;
    ESoundPlayState m_State = ESoundPlayState::Stopped;
    ESoundPlayState m_NextState = ESoundPlayState::Stopped;
    std::unique_ptr<SoundGraphSource> m_Source;
    PropertySet m_Preset;
    SoundNodeChain m_Chain;
    bool m_Initialized = false;
    uint8_t m_Priority = 64;
    bool m_Looping = false;
    bool m_Finished = false;
    double m_VolumeMultiplier = 1.0;
    double m_PitchMultiplier = 1.0;
    double m_FadeTimer = 0.0;
};

} // namespace Tovin::Audio

#pragma once

#include <atomic>

#include "Tovin/Audio/Graph/DataSource.h"
#include "Tovin/Audio/Graph/Node.h"

struct SRC_STATE_tag;

namespace Tovin::Audio::Graph {

struct EngineNodeConfig {
    uint32_t InputChannels = 0;
    uint32_t OutputChannels = 0;
    uint32_t VolumeSmoothTimeInFrames = 0;
    bool PitchDisabled = false;
    // With a source the node has no input bus and reads the source; its channel count is InputChannels.
    DataSource* Source = nullptr;
};

// A group node: maps its input channels onto its output channels (1 -> 2 copies the channel, more keep
// the first ones), applies volume (linearly smoothed), a fade and pitch. With a data source and a rate
// ratio, pitch x Doppler pitch x (source rate / engine rate), other than exactly 1 it resamples through a
// sinc converter; otherwise frames are copied.
class EngineNode : public Node {
public:
    EngineNode() = default;
    ~EngineNode() override;

    Result Init(Engine& engine, const EngineNodeConfig& config, NodeState state = NodeState::Started);

    void SetVolume(float volume) { m_Volume.store(volume, std::memory_order_relaxed); }
    float GetVolume() const { return m_Volume.load(std::memory_order_relaxed); }
    void SetPitch(float pitch) { m_Pitch.store(pitch, std::memory_order_relaxed); }
    float GetPitch() const { return m_Pitch.load(std::memory_order_relaxed); }
    void SetDopplerPitch(float pitch) { m_DopplerPitch.store(pitch, std::memory_order_relaxed); }
    float GetDopplerPitch() const { return m_DopplerPitch.load(std::memory_order_relaxed); }

    // A fade from `from` (-1: the current fade volume) to `to` over frames, starting at the next period.
    void SetFade(float from, float to, uint64_t frames);
    float GetCurrentFadeVolume() const { return m_FadeVolume.load(std::memory_order_relaxed); }

    // True once the source has ended and every frame it gave has been output.
    bool IsSourceAtEnd() const { return m_SourceAtEnd.load(std::memory_order_acquire); }
    // Control thread, while the node is stopped: forget the source's end and the converter's history.
    void ResetSource();

private:
    static void Process(Node* node, const float** in, uint32_t* inCount, float** out, uint32_t* outCount);
    static long ReadForConverter(void* self, float** data);
    double CurrentRatio() const;
    uint32_t ProduceSourceFrames(float* frames, uint32_t count);
    void Release();

    EngineNodeConfig m_Config;
    uint32_t m_EngineRate = 0;
    std::atomic<float> m_Volume{1.0f};
    std::atomic<float> m_Pitch{1.0f};
    std::atomic<float> m_DopplerPitch{1.0f};
    std::atomic<bool> m_SourceAtEnd{false};
    std::atomic<bool> m_ResetRequested{false};

    std::atomic<float> m_FadeFrom{1.0f};
    std::atomic<float> m_FadeTo{1.0f};
    std::atomic<uint64_t> m_FadeFrames{0};
    std::atomic<uint32_t> m_FadeVersion{0};
    std::atomic<float> m_FadeVolume{1.0f};

    // Device thread only.
    float m_CurrentVolume = 1.0f;
    float m_RampStart = 1.0f, m_RampTarget = 1.0f;
    uint32_t m_RampDone = 0;
    uint32_t m_AppliedFadeVersion = 0;
    float m_FadeStart = 1.0f, m_FadeEnd = 1.0f;
    uint64_t m_FadeLength = 0, m_FadePosition = 0;
    bool m_Resampling = false;
    double m_Ratio = 1.0;
    const AllocationCallbacks* m_Allocation = nullptr;
    SRC_STATE_tag* m_Converter = nullptr;
    float* m_SourceBuffer = nullptr; // MaxPeriodFrames frames of the source's channels
    float* m_Mapped = nullptr;       // MaxPeriodFrames frames of the input's channels
};

} // namespace Tovin::Audio::Graph

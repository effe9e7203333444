/*
 * Runs one voice on top of a sound graph source as a small state machine. Play, Pause and Stop
 * mostly write m_NextState, and Update copies it to m_State and does the work of that state, so a
 * request takes effect at the next Update. StopNow is the shared way to reset the graph and may
 * write m_NextState and m_Finished itself, so callers set their own next state after it. The
 * source must be initialized before the graph, preset and node chain are set up.
 */
#include "Tovin/Audio/SoundGraphSound.h"

#include <algorithm>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/Audio/Sound.h"
#include "Tovin/Audio/SoundFade.h"
#include "Tovin/Audio/SoundSource.h"
#include "Tovin/Project/Project.h"
#include "Tovin/SoundGraph/SoundGraph.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"
#include "Tovin/Audio/SoundGraphSource.h"

namespace Tovin::Audio {

SoundGraphSound::SoundGraphSound() = default;

SoundGraphSound::~SoundGraphSound()
{
    // The chain hangs on the source's engine node, so it is let go while that node still exists.
    m_Chain.Release();
    m_Source.reset();
}

bool SoundGraphSound::Initialize(const Ref<SoundConfig>& config, const Ref<SoundGraph::SoundGraph>& graph)
{
    m_Finished = false;
    // An asset handle of 0 means no asset is set.
    if (!config || config->DataSourceAsset == 0)
        return false;
    const AssetHandle handle = config->DataSourceAsset;
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    if (!manager || manager->GetAssetType(handle) != AssetType::SoundGraphSound)
        return false;
    if (std::optional<std::string> name = FindSoundSourceName(handle, AssetType::SoundGraphSound, nullptr))
        m_Name = std::move(*name);

    m_Source = std::make_unique<SoundGraphSource>();
    if (!m_Source->Initialize({{2}, {2}}) || !m_Source->StartNode())
        return false;

    m_Source->UninitializeWaveSources();
    Ref<SoundGraphAsset> asset = AssetManager::GetAsset<SoundGraphAsset>(handle);
    m_Source->InitializeWaveSources(asset ? asset->Waves : std::vector<AssetHandle>{});
    m_Source->SuspendProcessing(true);
    // Has to come after the source's Initialize, which settles the block size handed to the graph,
    // and before the preset, whose names are looked up among this graph's inputs.
    m_Source->ReplaceGraph(graph);
    m_Source->SuspendProcessing(false);
    if (graph) {
        if (asset)
            m_Preset = asset->GraphInputs;
        m_Source->ApplyParameterPreset(m_Preset);
    }

    InitializeNodeChain(*config);

    m_VolumeMultiplier = config->VolumeMultiplier;
    m_PitchMultiplier = config->PitchMultiplier;
    MiniAudio::Resource<Graph::EngineNode>& node = m_Source->GetEngineNode();
    if (node)
        node->SetOutputBusVolume(0, float(m_VolumeMultiplier));
    m_Source->SuspendProcessing(true);
    MiniAudio::SetEngineNodePitch(node, float(m_PitchMultiplier));
    m_Source->SuspendProcessing(false);
    m_Looping = config->IsLooping;
    m_Source->SuspendProcessing(false);
    m_Initialized = true;
    return true;
}

void SoundGraphSound::InitializeNodeChain(const SoundConfig& config)
{
    m_Chain.Initialize(m_Source->GetEngineNode().GetBus(0), config);
}

Graph::EngineNode* SoundGraphSound::GetPlaybackNode() const
{
    return m_Source ? m_Source->GetEngineNode().Get() : nullptr;
}

void SoundGraphSound::Notify()
{
    if (m_OnPlaybackComplete)
        m_OnPlaybackComplete();
}

void SoundGraphSound::ApplyPreset()
{
    // Refills the parameter set from m_Preset, which SetParameter does not touch, so values set
    // earlier give way to the preset's.
    if (m_Source)
        m_Source->ApplyParameterPreset(m_Preset);
}

void SoundGraphSound::SetParameter(uint32_t parameterID, bool value)
{
    if (m_Source)
        m_Source->SetParameter(parameterID, GraphValue::Value(value));
}

void SoundGraphSound::SetParameter(uint32_t parameterID, int32_t value)
{
    if (m_Source)
        m_Source->SetParameter(parameterID, GraphValue::Value(value));
}

void SoundGraphSound::SetParameter(uint32_t parameterID, float value)
{
    if (m_Source)
        m_Source->SetParameter(parameterID, GraphValue::Value(value));
}

bool SoundGraphSound::Play()
{
    if (!m_Initialized)
        return false;
    switch (m_State) {
    case ESoundPlayState::Stopped:
    case ESoundPlayState::Paused:
        m_NextState = ESoundPlayState::Starting;
        break;
    case ESoundPlayState::Playing:
        // StopNow leaves m_NextState at Stopped and m_Finished true; the assignments after it turn
        // both back for the restart. No completion is notified, as the voice goes on playing.
        StopNow(false, true);
        m_NextState = ESoundPlayState::Starting;
        break;
    case ESoundPlayState::Pausing:
        StopNow(false, false);
        m_NextState = ESoundPlayState::Starting;
        break;
    case ESoundPlayState::Stopping:
        StopNow(true, true);
        m_NextState = ESoundPlayState::Starting;
        break;
    default: // Starting and the reserved states
        break;
    }
    m_Finished = false;
    return true;
}

bool SoundGraphSound::Pause()
{
    switch (m_State) {
    case ESoundPlayState::Playing:
        // The timer starts here, but the state changes to Pausing in the next Update, which
        // already takes its seconds off the timer.
        m_NextState = ESoundPlayState::Pausing;
        m_FadeTimer = StopFadeSeconds;
        break;
    case ESoundPlayState::Stopped:
    case ESoundPlayState::Starting:
    case ESoundPlayState::Pausing:
    case ESoundPlayState::Paused:
    case ESoundPlayState::Stopping:
        // None of these states waits for a timer: the next Update goes straight to Paused.
        m_NextState = ESoundPlayState::Paused;
        break;
    default:
        break;
    }
    return true;
}

bool SoundGraphSound::Stop()
{
    switch (m_State) {
    case ESoundPlayState::Stopped:
        m_Finished = true;
        // False tells the caller there was nothing to stop.
        return false;
    case ESoundPlayState::Starting:
        // Resets without notifying. The Stopping state requested next ends in FinishFade, which
        // sends the notification once the timer is at zero.
        StopNow(false, true);
        m_NextState = ESoundPlayState::Stopping;
        break;
    case ESoundPlayState::Playing:
        m_NextState = ESoundPlayState::Stopping;
        m_FadeTimer = StopFadeSeconds;
        break;
    case ESoundPlayState::Pausing:
    case ESoundPlayState::Paused:
        StopNow(true, true);
        m_NextState = ESoundPlayState::Stopping;
        break;
    case ESoundPlayState::Stopping:
        // Cuts the remaining wait short. StopNow sets m_Finished, so the Stopped state that
        // follows does not notify a second time.
        StopNow(true, true);
        break;
    default:
        StopNow(false, false);
        break;
    }
    return true;
}

bool SoundGraphSound::StopNow(bool notifyPlaybackComplete, bool resetPlaybackPosition)
{
    if (m_Source) {
        if (Ref<SoundGraph::SoundGraph> graph = m_Source->GetGraph()) {
            m_Source->SuspendProcessing(true);
            if (resetPlaybackPosition) {
                m_Source->ResetGraphQueues();
                m_Source->SuspendProcessing(false);
                // Puts the inputs back to the preset, so the next start does not inherit values
                // from this playback.
                ApplyPreset();
            } else {
                m_Source->SuspendProcessing(false);
            }
        }
    }
    if (resetPlaybackPosition) {
        // Set before the callback below, so a callback that asks for the state sees the voice as
        // finished.
        m_Finished = true;
        m_NextState = ESoundPlayState::Stopped;
    }
    if (notifyPlaybackComplete)
        Notify();
    return true;
}

void SoundGraphSound::Update(float seconds)
{
    // The source goes first: it delivers the graph's finished event, which the Playing case below
    // may depend on.
    if (m_Source)
        m_Source->Update(seconds);
    Ref<SoundGraph::SoundGraph> graph = m_Source ? m_Source->GetGraph() : nullptr;
    // With a timer of 0.05 s and updates of 0.02 s, the values are 0.03, 0.01 and 0. The third
    // update makes FinishFade stop the voice, and the fourth shows it as Paused or Stopped.
    m_FadeTimer = std::max(m_FadeTimer - double(seconds), 0.0);
    m_State = m_NextState;
    switch (m_State) {
    case ESoundPlayState::Stopped:
        // Reached with m_Finished still false when the graph ended by itself; setting it limits
        // the notification to one.
        if (!m_Finished) {
            m_Finished = true;
            Notify();
        }
        break;
    case ESoundPlayState::Starting:
        if (graph) {
            // Precedes the play event because resuming clears the playing flag and frame count,
            // which the device thread sets when it takes that event. Without a graph the voice
            // stays in Starting and tries again at each Update.
            m_Source->SuspendProcessing(false);
            if (m_Source->SendPlayEvent()) {
                m_NextState = ESoundPlayState::Playing;
                ApplyPreset();
            }
        }
        break;
    case ESoundPlayState::Playing:
        if (m_Source && m_Source->HasStoppedPlaying())
            m_NextState = ESoundPlayState::Stopped;
        break;
    case ESoundPlayState::Pausing:
    case ESoundPlayState::Stopping:
        m_NextState = FinishFade(*this, m_State, m_FadeTimer);
        break;
    default:
        break;
    }
}

void SoundGraphSound::SetPitch(float pitch)
{
    // A zero or negative pitch is ignored and the previous one stays.
    if (m_Source && pitch > 0.0f)
        MiniAudio::SetEngineNodePitch(m_Source->GetEngineNode(), pitch);
}

float SoundGraphSound::GetPitch() const
{
    return m_Source ? MiniAudio::GetEngineNodePitch(m_Source->GetEngineNode()) : 0.0f;
}

float SoundGraphSound::GetPlaybackPercentage() const
{
    // There is no measure in between: 1 once all wave sources are at their end, otherwise 0.
    return m_Source && m_Source->AreAllWaveSourcesAtEnd() ? 1.0f : 0.0f;
}

void SoundGraphSound::ReleaseResources()
{
    // Makes a repeated call do nothing, and protects a voice that never got a source.
    if (!m_Initialized)
        return;
    m_Source->Uninitialize();
    m_Source->UninitializeWaveSources();
    m_Chain.Release();
    // Play refuses from here on, although m_Source still exists.
    m_Initialized = false;
}

} // namespace Tovin::Audio

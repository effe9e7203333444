/*
 * Plays one audio file through a small state machine. Initialize opens the file and connects the
 * node chain to it, after which Play, Stop and Pause request changes and Update, called with the
 * elapsed seconds, completes them. A fade runs in the layer while m_FadeTimer counts down beside
 * it, and the Pausing and Stopping states wait for that timer. StopNow is the immediate path that
 * the other methods use when no fade is wanted.
 */
#include "Tovin/Audio/Sound.h"

#include <algorithm>

#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/Audio/ResourceManager.h"
#include "Tovin/Audio/SoundFade.h"
#include "Tovin/Audio/SoundSource.h"
#include "Tovin/Core/Log.h"

namespace Tovin::Audio {

Sound::~Sound()
{
    // The chain is fed from the playback's bus, so the playback goes first. Left to the member
    // destructors the order would be reversed, as m_Chain is declared after m_Playback.
    m_Playback.Release();
    m_Chain.Release();
}

bool Sound::Initialize(const Ref<SoundConfig>& config, const ResourceManager& resources)
{
    m_Finished = false;
    if (!config)
        return false;
    const AssetHandle handle = config->DataSourceAsset;
    std::optional<std::string> name = FindSoundSourceName(handle, AssetType::Audio, &resources);
    if (!name)
        return false;
    m_Name = std::move(*name);

    uint32_t flags = Graph::SoundDecode;
    if (resources.ShouldStream(handle))
        flags |= Graph::SoundStream;
    std::string error;
    if (!MiniAudio::InitSoundFromFile(m_Playback, m_Name.c_str(), flags, &error)) {
        TV_CORE_ERROR_TAG("Audio", "Sound {} ('{}') cannot be decoded: {}", uint64_t(handle), m_Name, error);
        return false;
    }

    // Needs the opened playback, because the chain attaches to its output bus 0.
    InitializeNodeChain(*config);

    m_VolumeMultiplier = config->VolumeMultiplier;
    m_PitchMultiplier = config->PitchMultiplier;
    MiniAudio::SetVolume(m_Playback, m_VolumeMultiplier);
    MiniAudio::SetPitch(m_Playback, m_PitchMultiplier);
    m_Looping = config->IsLooping;
    MiniAudio::SetLooping(m_Playback, m_Looping);
    m_Initialized = true;
    return true;
}

void Sound::InitializeNodeChain(const SoundConfig& config)
{
    m_Chain.Initialize(m_Playback.GetBus(0), config);
}

void Sound::Notify()
{
    if (m_OnPlaybackComplete)
        m_OnPlaybackComplete();
}

// To silence over rate x 28 / 1000 frames from the current volume; the timer waits it out.
void Sound::FadeOut()
{
    // At 48000 Hz this gives 1344 frames, which last 28 ms; at 44100 Hz the division truncates to
    // 1234. The timer of 30.8 ms is a little longer, so the fade has ended before the state
    // changes.
    const uint64_t frames = uint64_t(MiniAudio::GetEngine().GetSampleRate()) * StopFadeMillis / 1000;
    MiniAudio::FadeInPcmFrames(m_Playback, -1.0f, 0.0f, frames);
    m_FadeTimer = StopFadeSeconds;
}

bool Sound::Play()
{
    if (!m_Initialized)
        return false;
    switch (m_State) {
    case ESoundPlayState::Stopped:
        m_Finished = false;
        break;
    case ESoundPlayState::Playing:
        // Restarts from frame 0 without reporting completion, since the sound did not end.
        StopNow(false, true);
        m_Finished = false;
        break;
    case ESoundPlayState::Pausing:
        // Cuts the pause fade short but keeps the position, so playback goes on from where it was.
        StopNow(false, false);
        break;
    case ESoundPlayState::Paused:
        MiniAudio::FadeInMilliseconds(m_Playback, 0.0f, m_ResumeVolume, ResumeFadeMillis);
        break;
    case ESoundPlayState::Stopping:
        StopNow(true, true);
        break;
    default: // Starting and the reserved states
        return false;
    }
    const bool started = MiniAudio::Start(m_Playback);
    m_State = ESoundPlayState::Starting;
    return started;
}

bool Sound::Stop()
{
    switch (m_State) {
    case ESoundPlayState::Stopped:
        m_Finished = true;
        return false;
    case ESoundPlayState::Starting:
        StopNow(false, true);
        // StopNow has just set Stopped; this overrides it, so the order matters, and the next
        // Update passes the voice to FinishFade.
        m_State = ESoundPlayState::Stopping;
        return true;
    case ESoundPlayState::Playing:
        FadeOut();
        m_State = ESoundPlayState::Stopping;
        return true;
    case ESoundPlayState::Pausing:
    case ESoundPlayState::Paused:
        StopNow(true, true);
        m_State = ESoundPlayState::Stopping;
        return true;
    case ESoundPlayState::Stopping:
        StopNow(true, true);
        return true;
    default:
        return true;
    }
}

// Halts at once, without a fade. Without a position reset the state is left for the caller to set.
// The callback runs last, so after a reset it finds the voice already stopped and finished.
bool Sound::StopNow(bool notifyPlaybackComplete, bool resetPlaybackPosition)
{
    MiniAudio::Stop(m_Playback);
    if (resetPlaybackPosition) {
        MiniAudio::SeekToFrame(m_Playback, 0);
        m_Finished = true;
        m_State = ESoundPlayState::Stopped;
    }
    // A fade to silence must not carry over into the next start.
    if (m_Playback)
        MiniAudio::FadeInPcmFrames(m_Playback, 1.0f, 1.0f, 0);
    if (notifyPlaybackComplete)
        Notify();
    return true;
}

bool Sound::Pause()
{
    switch (m_State) {
    case ESoundPlayState::Playing:
        // The voice stays audible in Pausing until Update lets FinishFade decide the next state.
        FadeOut();
        m_State = ESoundPlayState::Pausing;
        break;
    case ESoundPlayState::Stopped:
    case ESoundPlayState::Starting:
    case ESoundPlayState::Pausing:
    case ESoundPlayState::Paused:
    case ESoundPlayState::Stopping:
        m_State = ESoundPlayState::Paused;
        break;
    default:
        break;
    }
    return true;
}

void Sound::Update(float seconds)
{
    // Counted down before the switch so that a fade sees this step's time. With updates of 16 ms,
    // 0.0308 becomes 0.0148 and then 0, never less.
    m_FadeTimer = std::max(m_FadeTimer - seconds, 0.0f);
    switch (m_State) {
    case ESoundPlayState::Starting:
        if (MiniAudio::IsPlaying(m_Playback))
            m_State = ESoundPlayState::Playing;
        break;
    case ESoundPlayState::Playing:
        if (!MiniAudio::IsPlaying(m_Playback)) {
            m_State = ESoundPlayState::Stopped;
            m_Finished = true;
            // Completion is reported only when the cursor reached the end, not when playback
            // halted elsewhere.
            if (MiniAudio::AtEnd(m_Playback))
                Notify();
        }
        break;
    case ESoundPlayState::Pausing:
    case ESoundPlayState::Stopping:
        m_State = FinishFade(*this, m_State, m_FadeTimer);
        break;
    default:
        break;
    }
}

void Sound::SetVolume(float volume)
{
    // Scales the config's multiplier instead of replacing it: 0.5 with a multiplier of 0.8 sets
    // 0.4.
    MiniAudio::SetVolume(m_Playback, volume * m_VolumeMultiplier);
}

void Sound::SetPitch(float pitch)
{
    MiniAudio::SetPitch(m_Playback, pitch * m_PitchMultiplier);
}

float Sound::GetVolume() const
{
    return m_Playback ? m_Playback->GetOutputBusVolume(0) : 1.0f;
}

float Sound::GetPriority() const
{
    // Maps the priority to 0..1 and lowers it with the fade: 64 gives about 0.25, and half that at
    // a fade volume of 0.5.
    return float(m_Priority) / 255.0f * MiniAudio::GetCurrentFadeVolume(m_Playback);
}

// 0 for a playback of unknown or zero length, where the quotient would be NaN.
float Sound::GetPlaybackPercentage() const
{
    const uint64_t length = MiniAudio::GetLength(m_Playback);
    // The result is a fraction, not a percentage: frame 24000 of 96000 gives 0.25.
    return length == 0 ? 0.0f : float(MiniAudio::GetCursor(m_Playback)) / float(length);
}

void Sound::ReleaseResources()
{
    // Makes a repeated call harmless. Afterwards Play returns false until Initialize has succeeded
    // again.
    if (!m_Initialized)
        return;
    m_Playback.Release();
    m_Chain.Release();
    m_Initialized = false;
}

} // namespace Tovin::Audio

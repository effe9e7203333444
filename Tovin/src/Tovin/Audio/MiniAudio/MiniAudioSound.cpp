/*
 * Gives the engine's sounds a set of free functions over a sound holder, so callers need no null
 * checks of their own. InitSoundFromFile fills the holder from the engine behind the GetEngine
 * hook, and the other calls forward to the sound it owns. Graph result codes are reduced to true
 * for Success and false for anything else.
 */
#include "Tovin/Audio/MiniAudio/MiniAudioSound.h"

#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"

namespace Tovin::MiniAudio {

bool InitSoundFromFile(SoundResource& holder, const char* fileName, uint32_t flags, std::string* error)
{
    // The previous sound is given up even when the new one cannot be made.
    holder.Release();
    Audio::Graph::Engine* engine = GetEngine().Get();
    if (!engine || !fileName) {
        if (error)
            *error = "no audio engine";
        return false;
    }
    auto sound = std::make_unique<Audio::Graph::Sound>();
    // The flag is added to whatever the caller passes, so no caller can turn the layer's
    // spatialization on.
    if (sound->Init(*engine, fileName, flags | Audio::Graph::SoundNoSpatialization) != Audio::Graph::Result::Success) {
        // The reason is read from the sound itself, so it must be copied out before the return
        // destroys the sound.
        if (error)
            *error = sound->GetInitError();
        return false;
    }
    holder.Reset(std::move(sound));
    return true;
}

bool Start(SoundResource& sound)
{
    return sound && sound->Start() == Audio::Graph::Result::Success;
}
bool Stop(SoundResource& sound)
{
    return sound && sound->Stop() == Audio::Graph::Result::Success;
}
bool IsPlaying(const SoundResource& sound)
{
    return sound && sound->IsPlaying();
}
bool AtEnd(const SoundResource& sound)
{
    return sound && sound->AtEnd();
}
bool SeekToFrame(SoundResource& sound, uint64_t frame)
{
    return sound && sound->SeekToFrame(frame) == Audio::Graph::Result::Success;
}
void SetVolume(SoundResource& sound, float volume)
{
    if (sound)
        sound->SetVolume(volume);
}
void SetPitch(SoundResource& sound, float pitch)
{
    // Only a pitch above 0 is forwarded; NaN fails the test as well.
    if (sound && pitch > 0.0f)
        sound->SetPitch(pitch);
}
float GetPitch(const SoundResource& sound)
{
    return sound ? sound->GetPitch() : 0.0f;
}
void SetLooping(SoundResource& sound, bool looping)
{
    if (sound)
        sound->SetLooping(looping);
}
void FadeInMilliseconds(SoundResource& sound, float from, float to, uint64_t milliseconds)
{
    if (sound)
        sound->FadeInMilliseconds(from, to, milliseconds);
}
void FadeInPcmFrames(SoundResource& sound, float from, float to, uint64_t frames)
{
    if (sound)
        sound->FadeInPcmFrames(from, to, frames);
}
float GetCurrentFadeVolume(const SoundResource& sound)
{
    return sound ? sound->GetCurrentFadeVolume() : 0.0f;
}
uint64_t GetCursor(const SoundResource& sound)
{
    return sound ? sound->GetCursor() : 0;
}
uint64_t GetLength(const SoundResource& sound)
{
    // A result of 0 does not tell an empty holder from a sound that reports length 0.
    return sound ? sound->GetLength() : 0;
}

} // namespace Tovin::MiniAudio

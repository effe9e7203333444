#pragma once

#include <cstdint>
#include <string>

#include "Tovin/Audio/Graph/Sound.h"
#include "Tovin/Audio/MiniAudio/MiniAudioResource.h"

// The sound calls the engine's sounds use, each on a holder; an empty holder does nothing and gives 0
// or false.
namespace Tovin::MiniAudio {

using SoundResource = Resource<Audio::Graph::Sound>;

// Never spatialized by the layer (the engine's own spatializer does it). False, holder empty and one
// log line "cannot decode '{name}': {reason}" when the name cannot be decoded.
// False with error (when given) set to why the sound could not be made.
bool InitSoundFromFile(SoundResource& holder, const char* fileName, uint32_t flags, std::string* error = nullptr);

bool Start(SoundResource& sound);
bool Stop(SoundResource& sound);
bool IsPlaying(const SoundResource& sound);
bool AtEnd(const SoundResource& sound);
bool SeekToFrame(SoundResource& sound, uint64_t frame);
void SetVolume(SoundResource& sound, float volume);
void SetPitch(SoundResource& sound, float pitch);
float GetPitch(const SoundResource& sound);
void SetLooping(SoundResource& sound, bool looping);
// from -1: the current fade volume.
void FadeInMilliseconds(SoundResource& sound, float from, float to, uint64_t milliseconds);
void FadeInPcmFrames(SoundResource& sound, float from, float to, uint64_t frames);
float GetCurrentFadeVolume(const SoundResource& sound);
uint64_t GetCursor(const SoundResource& sound);
uint64_t GetLength(const SoundResource& sound);

} // namespace Tovin::MiniAudio

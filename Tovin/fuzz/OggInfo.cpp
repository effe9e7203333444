// The information of an Ogg Vorbis file: its stream headers and the last page's granule position.
// The distribution's decoder leaks on some damaged streams (OggInfo.lsan), which over a million runs fills
// the memory limit: the runs go to child processes, each with a memory of its own.
// fuzz flags: -fork=1
#include <sndfile.h>

#include "Support/FuzzTarget.h"
#include "Support/SoundFixtures.h"
#include "Tovin/Audio/AudioFileInfo.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input) { Audio::GetAudioFileInfo(WriteScratchFile("input.ogg", input)); }

void WriteSeeds(SeedWriter& seeds)
{
    constexpr int Vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    seeds.Add("mono.ogg", Testing::WriteTone(ScratchDirectory() / "mono.ogg", Vorbis, 8000, 1, 800));
    seeds.Add("stereo.ogg", Testing::WriteTone(ScratchDirectory() / "stereo.ogg", Vorbis, 44100, 2, 4410));
}

} // namespace Tovin::Fuzzing

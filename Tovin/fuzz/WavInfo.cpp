// The information of a WAV file: its RIFF chunks, the "fmt " record and where the data chunk lies.
#include <sndfile.h>

#include "Support/FuzzTarget.h"
#include "Support/SoundFixtures.h"
#include "Tovin/Audio/AudioFileInfo.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input) { Audio::GetAudioFileInfo(WriteScratchFile("input.wav", input)); }

void WriteSeeds(SeedWriter& seeds)
{
    // The rows vary the sample encoding and the channel count, so the seeds start from different
    // "fmt " records.
    const struct {
        const char* Name;
        int Format;
        uint32_t Channels;
    } files[] = {
        { "pcm16-stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2 },
        { "extensible24.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 3 },
        { "float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1 },
        { "ima-adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1 },
        { "mulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1 },
    };
    for (const auto& file : files)
        seeds.Add(file.Name, Testing::WriteTone(ScratchDirectory() / file.Name, file.Format, 8000, file.Channels, 300));
    Testing::ByteBuilder claims;
    // The record agrees with itself: 8000 frames a second of one 16-bit channel make 2 bytes a
    // frame and 16000 bytes a second.
    claims.Raw("RIFF").U32(0).Raw("WAVE").Raw("fmt ").U32(16).U16(1).U16(1).U32(8000).U32(16000).U16(2).U16(16);
    // The data chunk claims 1 << 30 bytes (1 GiB), but only 64 zero bytes follow before the LIST
    // chunk, so the claimed end lies far beyond the end of the file.
    claims.Raw("data").U32(1u << 30).Zero(64).Raw("LIST").U32(4).Raw("INFO");
    seeds.Add("claims-more.wav", claims.Bytes());
}

} // namespace Tovin::Fuzzing

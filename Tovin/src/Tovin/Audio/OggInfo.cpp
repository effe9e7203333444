#include <sndfile.h>

#include <cstring>
#include <fstream>
#include <system_error>

#include "Tovin/Audio/AudioFileInfo.h"

// Ogg Vorbis streams are measured by libsndfile, the library the audio layer decodes them with: it reads the
// stream headers and the last page's granule position, and refuses damaged streams without harm.
namespace Tovin::Audio {

std::optional<AudioFileInfo> ReadOggInfo(const std::filesystem::path& path)
{
    // libsndfile would try other formats on anything else (its MPEG probe prints to the console).
    char magic[4] = {};
    if (!std::ifstream(path, std::ios::binary).read(magic, 4) || std::memcmp(magic, "OggS", 4) != 0)
        return std::nullopt;
    SF_INFO stream{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &stream);
    if (!file)
        return std::nullopt;
    sf_close(file);
    const bool vorbis = (stream.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG &&
                        (stream.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS;
    if (!vorbis || stream.samplerate <= 0 || stream.channels <= 0 || stream.channels > UINT16_MAX || stream.frames < 0)
        return std::nullopt;

    std::error_code sizeError;
    const uintmax_t size = std::filesystem::file_size(path, sizeError);
    if (sizeError)
        return std::nullopt;

    AudioFileInfo info;
    info.SamplingRate = uint32_t(stream.samplerate);
    info.NumChannels = uint16_t(stream.channels);
    info.BitDepth = 0;
    info.Duration = double(stream.frames) / double(stream.samplerate);
    info.FileSize = size;
    return info;
}

} // namespace Tovin::Audio

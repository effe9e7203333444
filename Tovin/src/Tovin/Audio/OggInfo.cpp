#include <climits>
#include <system_error>

#include "Tovin/Audio/AudioFileInfo.h"

// stb_vorbis is compiled here, once, for the stream information only: nothing else of the engine decodes
// Vorbis with it.
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_INTEGER_CONVERSION
#include <stb/stb_vorbis.h>

namespace Tovin::Audio {

std::optional<AudioFileInfo> ReadOggInfo(const std::filesystem::path& path)
{
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_filename(path.c_str(), &error, nullptr);
    if (!vorbis)
        return std::nullopt;
    const stb_vorbis_info stream = stb_vorbis_get_info(vorbis);
    // All ones: the last page was not found, so the length is not known.
    const unsigned int samples = stb_vorbis_stream_length_in_samples(vorbis);
    stb_vorbis_close(vorbis);
    if (stream.sample_rate == 0 || stream.channels <= 0 || stream.channels > UINT16_MAX || samples == UINT_MAX)
        return std::nullopt;

    std::error_code sizeError;
    const uintmax_t size = std::filesystem::file_size(path, sizeError);
    if (sizeError)
        return std::nullopt;

    AudioFileInfo info;
    info.SamplingRate = stream.sample_rate;
    info.NumChannels = uint16_t(stream.channels);
    info.BitDepth = 0;
    info.Duration = double(samples) / double(stream.sample_rate);
    info.FileSize = size;
    return info;
}

} // namespace Tovin::Audio

/*
 * Carries test audio between memory and disk: float samples go through libsndfile, raw bytes
 * through binary streams. A sound file that cannot be opened for writing throws, while both
 * readers answer a failed open with an empty vector.
 */
#include "Audio/AudioFiles.h"

#include <sndfile.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Tovin::Testing {

std::vector<uint8_t> WriteSoundFile(const std::filesystem::path& path, int format, uint32_t sampleRate,
                                    uint32_t channels, const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = int(sampleRate);
    info.channels = int(channels);
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error(std::string("cannot write ") + path.string() + ": " + sf_strerror(nullptr));
    // libsndfile counts frames here, not floats: 1920 stereo samples are 1920 / 2 = 960 frames.
    // channels must not be 0, and an incomplete last frame is left out.
    sf_writef_float(file, samples.data(), sf_count_t(samples.size() / channels));
    sf_close(file);
    // The bytes are read only after sf_close, which completes the header and flushes the data.
    return ReadBytes(path);
}

std::vector<float> ReadInterleaved(const std::filesystem::path& path, SF_INFO& info)
{
    info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace Tovin::Testing

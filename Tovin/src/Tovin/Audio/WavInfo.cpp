#include <algorithm>
#include <cstring>
#include <fstream>

#include "Tovin/Audio/AudioFileInfo.h"

// The RIFF chunk walk of a WAV file: the "fmt " record gives rate, channels and bits, the "data" chunk where
// the samples lie and, with the frame size, how many frames there are. No sample is decoded.
namespace Tovin::Audio {

namespace {

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatAdpcm = 2;
constexpr uint16_t FormatFloat = 3;
constexpr uint16_t FormatALaw = 6;
constexpr uint16_t FormatMuLaw = 7;
constexpr uint16_t FormatImaAdpcm = 0x11;
constexpr uint16_t FormatExtensible = 0xFFFE;

struct Format {
    uint16_t Tag = 0; // the sub-format's for an extensible record
    uint16_t Channels = 0;
    uint32_t SampleRate = 0;
    uint16_t BlockAlign = 0;
    uint16_t BitsPerSample = 0;
};

template <typename T>
T Take(const char* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

class ChunkReader {
public:
    explicit ChunkReader(const std::filesystem::path& path) : m_Stream(path, std::ios::binary)
    {
        std::error_code error;
        m_FileSize = std::filesystem::file_size(path, error);
        if (error)
            m_Stream.setstate(std::ios::failbit);
    }

    bool Good() const { return bool(m_Stream); }
    uint64_t FileSize() const { return m_FileSize; }

    bool Read(uint64_t position, char* destination, uint64_t size)
    {
        if (position > m_FileSize || size > m_FileSize - position)
            return false;
        m_Stream.clear();
        m_Stream.seekg(std::streamoff(position));
        m_Stream.read(destination, std::streamsize(size));
        return uint64_t(m_Stream.gcount()) == size;
    }

private:
    std::ifstream m_Stream;
    uint64_t m_FileSize = 0;
};

std::optional<Format> ReadFormat(ChunkReader& file, uint64_t position, uint32_t size)
{
    char record[40] = {};
    if (size < 16 || !file.Read(position, record, size < 40 ? size : 40))
        return std::nullopt;
    Format format;
    format.Tag = Take<uint16_t>(record);
    format.Channels = Take<uint16_t>(record + 2);
    format.SampleRate = Take<uint32_t>(record + 4);
    format.BlockAlign = Take<uint16_t>(record + 12);
    format.BitsPerSample = Take<uint16_t>(record + 14);
    // The extensible record names its real format in the first two bytes of its sub-format GUID.
    if (format.Tag == FormatExtensible) {
        if (size < 40)
            return std::nullopt;
        format.Tag = Take<uint16_t>(record + 24);
    }
    return format;
}

// Frames of the data chunk's bytes; nothing for a format the engine's decoder does not read.
std::optional<uint64_t> FrameCount(const Format& format, uint64_t dataSize, std::optional<uint32_t> factFrames)
{
    switch (format.Tag) {
    case FormatPcm:
    case FormatFloat:
    case FormatALaw:
    case FormatMuLaw:
        if (format.BlockAlign == 0 || format.BitsPerSample == 0)
            return std::nullopt;
        return dataSize / format.BlockAlign;
    case FormatAdpcm:
    case FormatImaAdpcm:
        // Compressed blocks do not say their frame count: only the "fact" chunk does.
        return factFrames;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<AudioFileInfo> ReadWavInfo(const std::filesystem::path& path)
{
    ChunkReader file(path);
    char riff[12];
    if (!file.Good() || !file.Read(0, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;

    std::optional<Format> format;
    std::optional<uint32_t> factFrames;
    uint64_t dataStart = 0;
    uint64_t dataSize = 0;
    bool haveData = false;
    for (uint64_t position = 12; !(format && haveData);) {
        char header[8];
        if (!file.Read(position, header, 8))
            break;
        const uint32_t size = Take<uint32_t>(header + 4);
        const uint64_t body = position + 8;
        if (std::memcmp(header, "fmt ", 4) == 0 && !format) {
            format = ReadFormat(file, body, size);
            if (!format)
                return std::nullopt;
        } else if (std::memcmp(header, "fact", 4) == 0 && size >= 4) {
            char frames[4];
            if (file.Read(body, frames, 4))
                factFrames = Take<uint32_t>(frames);
        } else if (std::memcmp(header, "data", 4) == 0 && !haveData) {
            // A chunk that claims more than the file holds ends with the file.
            dataStart = body;
            dataSize = std::min<uint64_t>(size, file.FileSize() - body);
            haveData = true;
        }
        position = body + uint64_t(size) + (size & 1); // chunks are padded to an even length
    }
    if (!format || !haveData || format->SampleRate == 0 || format->Channels == 0)
        return std::nullopt;
    const std::optional<uint64_t> frames = FrameCount(*format, dataSize, factFrames);
    if (!frames)
        return std::nullopt;

    AudioFileInfo info;
    info.SamplingRate = format->SampleRate;
    info.NumChannels = format->Channels;
    info.BitDepth = format->BitsPerSample;
    info.Duration = double(*frames) / double(format->SampleRate);
    info.FileSize = dataStart + dataSize;
    return info;
}

} // namespace Tovin::Audio

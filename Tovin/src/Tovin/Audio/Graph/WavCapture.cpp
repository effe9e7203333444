/*
 * Writes float samples to a WAV file whose header is renewed while the capture runs. Open
 * truncates the file and writes a header for no data, Append writes behind the data counted so
 * far, and Close writes the final sizes. Positioned writes let the header be replaced at offset 0
 * without moving the place where samples go.
 */
#include "Tovin/Audio/Graph/WavCapture.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Tovin::Audio::Graph {

namespace {
constexpr uint32_t HeaderBytes = 58; // RIFF, fmt (18 bytes), fact, data

// Writes the low byte first, as RIFF needs, whatever the machine's byte order: 0x1234 becomes 34
// 12.
void Put16(uint8_t*& p, uint16_t v)
{
    *p++ = uint8_t(v);
    *p++ = uint8_t(v >> 8);
}
void Put32(uint8_t*& p, uint32_t v)
{
    Put16(p, uint16_t(v));
    Put16(p, uint16_t(v >> 16));
}
void PutTag(uint8_t*& p, const char* tag)
{
    std::memcpy(p, tag, 4);
    p += 4;
}
} // namespace

WavCapture::~WavCapture()
{
    Close();
}

bool WavCapture::Open(const std::string& path, uint32_t channels, uint32_t sampleRate)
{
    Close();
    m_File = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_File < 0)
        return false;
    m_Channels = channels;
    m_SampleRate = sampleRate;
    m_DataBytes = 0;
    m_FramesSinceHeader = 0;
    WriteHeader();
    return true;
}

void WavCapture::WriteHeader()
{
    // Sizes past 4 GiB stay at the largest value a RIFF field holds.
    const uint32_t data = m_DataBytes > 0xFFFFFFFFull - HeaderBytes ? 0xFFFFFFFFu - HeaderBytes : uint32_t(m_DataBytes);
    const uint32_t frameBytes = m_Channels * 4;
    uint8_t header[HeaderBytes];
    uint8_t* p = header;
    PutTag(p, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes: 1000 data bytes give 1050.
    Put32(p, HeaderBytes - 8 + data);
    PutTag(p, "WAVE");
    PutTag(p, "fmt ");
    Put32(p, 18);
    Put16(p, 3); // IEEE float
    Put16(p, uint16_t(m_Channels));
    Put32(p, m_SampleRate);
    Put32(p, m_SampleRate * frameBytes);
    Put16(p, uint16_t(frameBytes));
    Put16(p, 32);
    Put16(p, 0);
    PutTag(p, "fact");
    Put32(p, 4);
    Put32(p, frameBytes ? data / frameBytes : 0);
    PutTag(p, "data");
    Put32(p, data);
    [[maybe_unused]] ssize_t written = ::pwrite(m_File, header, sizeof(header), 0);
}

void WavCapture::Append(const float* frames, uint32_t frameCount)
{
    if (m_File < 0)
        return;
    const size_t bytes = size_t(frameCount) * m_Channels * sizeof(float);
    const ssize_t written = ::pwrite(m_File, frames, bytes, off_t(HeaderBytes + m_DataBytes));
    // Only whole frames count after a partial write: in stereo, 20 bytes written count as 16, and
    // the next Append overwrites the torn frame.
    if (written > 0)
        m_DataBytes += uint64_t(written) / (m_Channels * 4) * (m_Channels * 4);
    m_FramesSinceHeader += frameCount;
    // Renewed after about each second of audio, so a capture that is cut off still has nearly
    // correct sizes.
    if (m_FramesSinceHeader >= m_SampleRate) {
        m_FramesSinceHeader = 0;
        WriteHeader();
    }
}

void WavCapture::Close()
{
    if (m_File < 0)
        return;
    WriteHeader();
    ::close(m_File);
    m_File = -1;
}

} // namespace Tovin::Audio::Graph

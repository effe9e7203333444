#pragma once

#include <cstdint>
#include <string>

namespace Tovin::Audio::Graph {

// Appends rendered periods to a WAV file (format 3, 32-bit float). The header's sizes are rewritten once
// per second of audio and at Close, so a process that is killed leaves a readable file. Append runs on
// the device thread: plain system calls, no lock, no allocation.
class WavCapture {
public:
    WavCapture() = default;
    ~WavCapture();
    WavCapture(const WavCapture&) = delete;
    WavCapture& operator=(const WavCapture&) = delete;

    // false with errno set when the file cannot be created.
    bool Open(const std::string& path, uint32_t channels, uint32_t sampleRate);
    void Append(const float* frames, uint32_t frameCount);
    void Close();

private:
    void WriteHeader();

    int m_File = -1;
    uint32_t m_Channels = 0;
    uint32_t m_SampleRate = 0;
    uint64_t m_DataBytes = 0;
    uint64_t m_FramesSinceHeader = 0;
};

} // namespace Tovin::Audio::Graph

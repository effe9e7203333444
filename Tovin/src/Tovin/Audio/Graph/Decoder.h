#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace Tovin::Audio::Graph {

class Engine;

// Decodes one sound file to f32 interleaved frames through libsndfile. The bytes come from the engine's
// registered encoded data, else from its file system (the operating system's when it has none). Not
// thread-safe: one thread at a time.
class Decoder {
public:
    // Decoded whole, a sound may hold at most this many bytes of samples.
    static constexpr uint64_t MaxDecodedBytes = 512ull << 20;
    static constexpr uint32_t MaxChannels = 8;

    Decoder();
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // false with error set to what is wrong (libsndfile's text, or the channel count).
    bool Open(Engine& engine, const std::string& name, std::string& error);
    // Up to frames frames; fewer at the end of the file.
    uint64_t ReadFrames(float* out, uint64_t frames);
    bool SeekToFrame(uint64_t frame);

    uint32_t GetChannels() const { return m_Channels; }
    uint32_t GetSampleRate() const { return m_SampleRate; }
    // The length the file's header gives, as libsndfile corrected it; 0 when unknown.
    uint64_t GetFrameCount() const { return m_Frames; }

    // Every frame of the file, or false with error set ("more than 512 MiB of samples"). Grows with what
    // is actually decoded, never from a length the header claims.
    bool DecodeAll(std::vector<float>& samples, std::string& error);

    struct ByteSource;

private:
    std::unique_ptr<ByteSource> m_Bytes;
    SNDFILE* m_File = nullptr;
    uint32_t m_Channels = 0;
    uint32_t m_SampleRate = 0;
    uint64_t m_Frames = 0;
};

} // namespace Tovin::Audio::Graph

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Tovin {

// The engine's compressed transform-track format for skeletal clips. One buffer holds every track of a
// clip, uniformly sampled. Little-endian, every field 4-byte aligned, the whole buffer a multiple of 16:
//
//   header (16 bytes)
//     u32 total size in bytes, a multiple of 16
//     u32 FNV-1a (32-bit) of the bytes from 16 to the total size
//     u32 tag 0xAC11AC11
//     u16 algorithm version 10 (7 to 10 read)
//     u8  algorithm type 0 (uniformly sampled)
//     u8  flags: bit 0 transform tracks
//   payload
//     "TVTC", u32 codec version 1, u32 track count T, u32 sample count N, f32 sample rate
//     per track: u32 parent index (0xFFFFFFFF for none), u32 output index, then the rotation, translation
//     and scale channels, each:
//       u32 kind, then
//         0 default, 1 constant: the value (rotation x, y, z, w; vectors x, y, z), f32 each
//         2 quantised: the stored components' f32 minimum, then f32 extent, then N x components u16
//           (value = minimum + extent x q / 65535), padded to 4 bytes; a rotation stores x, y, z with w >= 0
//           and w is rebuilt as sqrt(1 - x^2 - y^2 - z^2)
//         3 raw: N x components f32; a rotation stores all four (w >= 0)
//     zero padding to the total size
//
// A channel whose samples all lie within its constant threshold of the default is stored as default,
// within the threshold of its first sample as constant; otherwise it is quantised when every rebuilt sample
// stays within the precision at the shell distance, raw when one would not.

// The first 16 bytes of a compressed buffer; the payload follows.
struct CompressedTracks {
    uint32_t TotalSize;
    uint32_t PayloadHash;
    uint32_t Tag;
    uint16_t AlgorithmVersion;
    uint8_t AlgorithmType;
    uint8_t Flags;
};
static_assert(sizeof(CompressedTracks) == 16);

namespace TrackCodec {
    constexpr uint32_t Tag = 0xAC11AC11;
    constexpr uint16_t AlgorithmVersion = 10;
    constexpr uint16_t OldestAlgorithmVersion = 7;
    constexpr uint32_t NoParent = 0xFFFFFFFF;

    // Null when the header may be decompressed, else why not: "Buffer is not a valid pointer", "Invalid
    // alignment", "Invalid tag", "Invalid algorithm type", "Invalid algorithm version" (checked in that order).
    const char* CheckHeader(const CompressedTracks* tracks);
}

// Every compressed buffer is allocated and freed here. Stateless apart from a count of live bytes; any thread.
class AnimationAllocator {
public:
    // Memory aligned to `alignment` (a power of two), its size rounded up to a multiple of it; null when
    // out of memory.
    void* Allocate(size_t size, size_t alignment);
    // `size` is the size given to Allocate (rounded the same way).
    void Deallocate(void* pointer, size_t size);
    // Bytes allocated and not yet freed, over the process.
    size_t GetLiveBytes() const;
};

AnimationAllocator& GetAnimationAllocator();

struct TransformSample {
    glm::quat Rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 Translation = {0.0f, 0.0f, 0.0f};
    glm::vec3 Scale = {1.0f, 1.0f, 1.0f};
};

struct TransformTrack {
    std::vector<TransformSample> Samples; // every track of a list holds the same number
    uint32_t OutputIndex = 0;
    uint32_t ParentIndex = TrackCodec::NoParent; // an earlier track, or none
    float Precision = 0.0001f;
    float ShellDistance = 3.0f;
    float ConstantRotationThreshold = 0.00284714461f; // radians
    float ConstantTranslationThreshold = 0.001f;
    float ConstantScaleThreshold = 0.00001f;
    TransformSample DefaultValue;
};

struct CompressionSettings {
    float SampleRate = 30.0f; // samples per second
};

struct CompressionResult {
    CompressedTracks* Tracks = nullptr; // from GetAnimationAllocator, owned by the caller
    std::string Error;                  // empty on success
};

// Equal input gives equal bytes. Runs with floating-point exceptions masked, restoring the caller's
// environment (and clearing the flags raised meanwhile) after.
CompressionResult CompressTransformTracks(const std::vector<TransformTrack>& tracks, const CompressionSettings& settings);

// Receives decompressed tracks.
class TrackWriter {
public:
    virtual ~TrackWriter() = default;
    virtual void Write(uint32_t track, const glm::quat& rotation, const glm::vec3& translation, const glm::vec3& scale) = 0;
};

// Samples one buffer. Initialize checks it whole; nothing is decompressed from a buffer it refuses.
class DecompressionContext {
public:
    // False for a null or damaged buffer, or one this codec did not write (logged once per process). The
    // buffer must outlive the context.
    bool Initialize(const CompressedTracks* tracks);
    bool IsInitialized() const { return m_Tracks != nullptr; }

    uint32_t GetTrackCount() const { return m_TrackCount; }
    uint32_t GetSampleCount() const { return m_SampleCount; }
    float GetSampleRate() const { return m_SampleRate; }
    // (N - 1) / rate.
    float GetDuration() const;

    // Clamped to [0, duration].
    void Seek(float seconds);
    // Translation and scale interpolate linearly between the two samples around the time, rotation by
    // normalised lerp along the shorter arc.
    void DecompressTrack(uint32_t track, TrackWriter& writer) const;
    void DecompressTracks(TrackWriter& writer) const;

private:
    // A channel's values as Initialize found them, so sampling reads no headers.
    struct Channel {
        uint32_t Kind = 0;
        const uint8_t* Data = nullptr; // quantised u16s, raw f32s
        float Minimum[3] = {};
        float Step[3] = {}; // extent / 65535
        glm::vec4 Value = glm::vec4(0.0f); // default and constant channels
    };

    glm::vec4 SampleChannel(const Channel& channel, uint32_t components, uint32_t sample) const;
    glm::vec4 InterpolateChannel(const Channel& channel, uint32_t components, bool rotation) const;

    const uint8_t* m_Tracks = nullptr;
    uint32_t m_TrackCount = 0;
    uint32_t m_SampleCount = 0;
    float m_SampleRate = 0.0f;
    std::vector<Channel> m_Channels;       // three per track
    std::vector<uint32_t> m_OutputIndices; // per track
    uint32_t m_Key0 = 0, m_Key1 = 0;
    float m_Alpha = 0.0f;
};

} // namespace Tovin

#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "Tovin/Asset/MotionAsset.h"

namespace Tovin::MotionTracks {

// The compressed-tracks buffer of a motion clip (CompressedMotion::Tracks): a header, then every sample
// of every track as a pair of float32 (position, velocity), sample-major. Little-endian, no padding.
//   char[4] tag "TVMT", u32 version, u32 sample count, f32 sample rate (Hz), u32 track count,
//   u8 track type (TrackType), u8 wrap (1: compressed for wrapping loops, the last sample leads back to the first)
inline constexpr char Tag[4] = { 'T', 'V', 'M', 'T' };
inline constexpr uint32_t MinVersion = 7;
inline constexpr uint32_t MaxVersion = 10;
inline constexpr uint32_t EncoderVersion = 10;
inline constexpr size_t HeaderBytes = 22;

enum class TrackType : uint8_t {
    Float2f = 1,
};

struct Header {
    uint32_t Version = 0;
    uint32_t SampleCount = 0;
    float SampleRate = 0.0f;
    uint32_t TrackCount = 0;
    TrackType Type = TrackType::Float2f;
    bool Wrap = false;
};

struct Float2 {
    float X = 0.0f; // position
    float Y = 0.0f; // velocity
};

// The length a clip plays for: (samples - 1) / rate, or samples / rate when it wraps.
float ClipDuration(uint32_t sampleCount, float sampleRate, bool wrap);

// A clip of `samples.size() / trackCount` samples (sample-major: sample 0's tracks, then sample 1's), its
// Duration and TrackCount taken from the header written. Verifies the sample list fills whole samples, at
// least one, and that the rate is positive: callers build these from their own data.
std::unique_ptr<CompressedMotion> Encode(std::span<const Float2> samples, uint32_t trackCount, float sampleRate,
                                         bool wrap = false);

} // namespace Tovin::MotionTracks

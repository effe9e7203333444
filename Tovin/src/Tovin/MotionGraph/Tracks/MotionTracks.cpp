/*
 * Builds the compressed-tracks buffer that TracksContext reads back: the header fields, then the
 * samples as float pairs, each field copied by itself so that no struct padding enters the bytes.
 * ClipDuration also serves the reader, so both sides give a clip the same length.
 */
#include "Tovin/MotionGraph/Tracks/MotionTracks.h"

#include <cmath>
#include <cstring>

#include "Tovin/Core/Verify.h"

namespace Tovin::MotionTracks {

namespace {

// Writes `value` at `offset` and returns the offset after it.
template <typename T>
size_t Put(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
    return offset + sizeof(T);
}

} // namespace

float ClipDuration(uint32_t sampleCount, float sampleRate, bool wrap)
{
    // Zero samples must leave here, or sampleCount - 1 would wrap round; the negated test also
    // catches a NaN rate.
    if (sampleCount == 0 || !(sampleRate > 0.0f))
        return 0.0f;
    // 31 samples at 30 Hz last 1 s, or 31/30 s when wrapping, as the step back to the first sample
    // counts too.
    return float(wrap ? double(sampleCount) : double(sampleCount - 1)) / sampleRate;
}

std::unique_ptr<CompressedMotion> Encode(std::span<const Float2> samples, uint32_t trackCount, float sampleRate,
                                         bool wrap)
{
    TV_CORE_VERIFY(trackCount > 0 && samples.size() % trackCount == 0 && !samples.empty(),
                   "MotionTracks::Encode: {} values do not make whole samples of {} tracks", samples.size(),
                   trackCount);
    TV_CORE_VERIFY(std::isfinite(sampleRate) && sampleRate > 0.0f, "MotionTracks::Encode: sample rate {}", sampleRate);
    const auto sampleCount = uint32_t(samples.size() / trackCount);

    auto motion = std::make_unique<CompressedMotion>();
    auto& bytes = motion->Tracks;
    // Put does not grow the vector, so the full size is set first: 2 samples of 3 tracks take 22 +
    // 6 * 8 = 70 bytes.
    bytes.resize(HeaderBytes + samples.size() * 8);
    std::memcpy(bytes.data(), Tag, sizeof(Tag));
    size_t offset = sizeof(Tag);
    offset = Put(bytes, offset, EncoderVersion);
    offset = Put(bytes, offset, sampleCount);
    offset = Put(bytes, offset, sampleRate);
    offset = Put(bytes, offset, trackCount);
    offset = Put(bytes, offset, uint8_t(TrackType::Float2f));
    offset = Put(bytes, offset, uint8_t(wrap ? 1 : 0));
    for (const Float2& value : samples) {
        offset = Put(bytes, offset, value.X);
        offset = Put(bytes, offset, value.Y);
    }
    motion->Duration = ClipDuration(sampleCount, sampleRate, wrap);
    motion->TrackCount = trackCount;
    return motion;
}

} // namespace Tovin::MotionTracks

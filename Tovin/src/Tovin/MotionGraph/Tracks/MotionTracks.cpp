#include "Tovin/MotionGraph/Tracks/MotionTracks.h"

#include <cmath>
#include <cstring>

#include "Tovin/Core/Verify.h"

namespace Tovin::MotionTracks {

namespace {

template <typename T>
void Append(std::vector<uint8_t>& bytes, T value)
{
    const auto* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

} // namespace

float ClipDuration(uint32_t sampleCount, float sampleRate, bool wrap)
{
    if (sampleCount == 0 || !(sampleRate > 0.0f))
        return 0.0f;
    return float(wrap ? double(sampleCount) : double(sampleCount - 1)) / sampleRate;
}

std::unique_ptr<CompressedMotion> Encode(std::span<const Float2> samples, uint32_t trackCount, float sampleRate,
                                         bool wrap)
{
    TV_CORE_VERIFY(trackCount > 0 && samples.size() % trackCount == 0 && !samples.empty(),
                   "MotionTracks::Encode: {} values do not make whole samples of {} tracks", samples.size(), trackCount);
    TV_CORE_VERIFY(std::isfinite(sampleRate) && sampleRate > 0.0f, "MotionTracks::Encode: sample rate {}", sampleRate);
    const auto sampleCount = uint32_t(samples.size() / trackCount);

    auto motion = std::make_unique<CompressedMotion>();
    auto& bytes = motion->Tracks;
    bytes.reserve(HeaderBytes + samples.size() * 8);
    bytes.insert(bytes.end(), std::begin(Tag), std::end(Tag));
    Append(bytes, EncoderVersion);
    Append(bytes, sampleCount);
    Append(bytes, sampleRate);
    Append(bytes, trackCount);
    Append(bytes, uint8_t(TrackType::Float2f));
    Append(bytes, uint8_t(wrap ? 1 : 0));
    for (const Float2& value : samples) {
        Append(bytes, value.X);
        Append(bytes, value.Y);
    }
    motion->Duration = ClipDuration(sampleCount, sampleRate, wrap);
    motion->TrackCount = trackCount;
    return motion;
}

} // namespace Tovin::MotionTracks

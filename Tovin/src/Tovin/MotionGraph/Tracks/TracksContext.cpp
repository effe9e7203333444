#include "Tovin/MotionGraph/Tracks/TracksContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tovin::MotionTracks {

namespace {

template <typename T>
T ReadAt(const uint8_t* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

} // namespace

bool TracksContext::Initialize(std::span<const uint8_t> buffer)
{
    Reset();
    if (buffer.size() < HeaderBytes || std::memcmp(buffer.data(), Tag, sizeof(Tag)) != 0)
        return false;
    const uint8_t* bytes = buffer.data();
    Header header;
    header.Version = ReadAt<uint32_t>(bytes, 4);
    header.SampleCount = ReadAt<uint32_t>(bytes, 8);
    header.SampleRate = ReadAt<float>(bytes, 12);
    header.TrackCount = ReadAt<uint32_t>(bytes, 16);
    const auto type = ReadAt<uint8_t>(bytes, 20);
    const auto wrap = ReadAt<uint8_t>(bytes, 21);
    if (header.Version < MinVersion || header.Version > MaxVersion)
        return false;
    if (type != uint8_t(TrackType::Float2f) || wrap > 1)
        return false;
    if (header.SampleCount == 0 || !std::isfinite(header.SampleRate) || !(header.SampleRate > 0.0f))
        return false;
    // The two u32 counts multiply within 64 bits; their bytes (eight per value pair) may not, so the pairs
    // are compared with the room for them.
    const uint64_t pairs = uint64_t(header.SampleCount) * uint64_t(header.TrackCount);
    if (pairs > (buffer.size() - HeaderBytes) / 8)
        return false;
    header.Type = TrackType::Float2f;
    header.Wrap = wrap == 1;
    m_Header = header;
    m_Samples = bytes + HeaderBytes;
    m_Duration = ClipDuration(header.SampleCount, header.SampleRate, header.Wrap);
    return true;
}

void TracksContext::Reset()
{
    m_Header = {};
    m_Samples = nullptr;
    m_Key0 = m_Key1 = 0;
    m_Fraction = 0.0f;
    m_Duration = 0.0f;
}

void TracksContext::Seek(float seconds)
{
    if (!IsBound())
        return;
    const uint32_t samples = m_Header.SampleCount;
    const double duration = double(m_Duration);
    const double time = std::isnan(seconds) ? 0.0 : std::clamp(double(seconds), 0.0, duration);
    // At most the sample count, also for a rate so small that the clip's length is infinite; from 0 up,
    // truncation is the floor.
    const double position = std::min(time * double(m_Header.SampleRate), double(samples));
    const uint64_t key = uint64_t(position);
    m_Fraction = float(position - double(key));
    m_Key0 = uint32_t(std::min<uint64_t>(key, samples));
    if (m_Key0 >= samples) {
        // At the very end: the first sample again for a wrapping clip, the last one otherwise.
        m_Key0 = m_Header.Wrap ? 0 : samples - 1;
        m_Fraction = 0.0f;
    }
    m_Key1 = m_Key0 + 1;
    if (m_Key1 >= samples)
        m_Key1 = m_Header.Wrap ? 0 : samples - 1;
}

} // namespace Tovin::MotionTracks

#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "Tovin/MotionGraph/Tracks/MotionTracks.h"

namespace Tovin::MotionTracks {

// Reads one compressed-tracks buffer: bound by Initialize to a buffer it has checked whole (tag, version,
// track type and that the bytes hold every sample the header counts), then seeked and decompressed per
// frame without allocating. The buffer is not copied: it must outlive the binding. Unbound (a refused
// buffer, or none yet), Seek and Decompress do nothing.
class TracksContext {
public:
    // False, and unbound, when the buffer is refused.
    bool Initialize(std::span<const uint8_t> buffer);
    void Reset();

    bool IsBound() const { return m_Samples != nullptr; }
    const Header& GetHeader() const { return m_Header; } // all zero while unbound
    float GetDuration() const { return m_Duration; } // 0 while unbound

    // Sample rounding "none": the time is clamped to the clip's duration, the keys are floor(t x rate)
    // and the next sample (the last again, or the first for a wrapping clip), blended linearly.
    void Seek(float seconds);

    // Calls writer.WriteTrack(index, Float2) for every track at the seeked time (time 0 before a Seek), or
    // writer.WriteAll(count, valueOf) with valueOf(index) giving that Float2.
    template <typename Writer>
    void Decompress(Writer& writer) const
    {
        if (!IsBound())
            return;
        const uint32_t tracks = m_Header.TrackCount;
        const uint8_t* first = m_Samples + size_t(m_Key0) * tracks * 8;
        const uint8_t* second = m_Samples + size_t(m_Key1) * tracks * 8;
        const float fraction = m_Fraction;
        auto valueOf = [first, second, fraction](uint32_t track) {
            // One float at a time: the buffer need not be aligned for floats.
            auto at = [](const uint8_t* bytes) {
                float value;
                std::memcpy(&value, bytes, sizeof(value));
                return value;
            };
            const size_t offset = size_t(track) * 8;
            const float p0 = at(first + offset), v0 = at(first + offset + 4);
            const float p1 = at(second + offset), v1 = at(second + offset + 4);
            return Float2{p0 + (p1 - p0) * fraction, v0 + (v1 - v0) * fraction};
        };
        // A writer that takes the whole range checks its target once rather than per track.
        if constexpr (requires { writer.WriteAll(tracks, valueOf); }) {
            writer.WriteAll(tracks, valueOf);
        } else {
            for (uint32_t track = 0; track < tracks; track++)
                writer.WriteTrack(track, valueOf(track));
        }
    }

private:

    Header m_Header;
    const uint8_t* m_Samples = nullptr;
    uint32_t m_Key0 = 0;
    uint32_t m_Key1 = 0;
    float m_Fraction = 0.0f;
    float m_Duration = 0.0f;
};

} // namespace Tovin::MotionTracks

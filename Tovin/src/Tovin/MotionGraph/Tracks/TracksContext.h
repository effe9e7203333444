#pragma once

#include <cstdint>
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
    float GetDuration() const; // 0 while unbound

    // Sample rounding "none": the time is clamped to the clip's duration, the keys are floor(t x rate)
    // and the next sample (the last again, or the first for a wrapping clip), blended linearly.
    void Seek(float seconds);

    // Calls writer.WriteTrack(index, Float2) for every track at the seeked time (time 0 before a Seek).
    template <typename Writer>
    void Decompress(Writer& writer) const
    {
        if (!IsBound())
            return;
        for (uint32_t track = 0; track < m_Header.TrackCount; track++)
            writer.WriteTrack(track, Interpolate(track));
    }

private:
    Float2 Read(uint32_t sample, uint32_t track) const;
    Float2 Interpolate(uint32_t track) const;

    Header m_Header;
    const uint8_t* m_Samples = nullptr;
    uint32_t m_Key0 = 0;
    uint32_t m_Key1 = 0;
    float m_Fraction = 0.0f;
};

} // namespace Tovin::MotionTracks

/*
 * Carries a duration in seconds that converts implicitly from and to float, so it can stand
 * directly in arithmetic.
 */
#pragma once

#include <cstdint>

namespace Tovin {

// Seconds as a 32-bit float.
class Timestep {
public:
    constexpr Timestep(float seconds = 0.0f) : m_Time(seconds) {}

    // Scales in double and narrows once, at the end.
    static constexpr Timestep FromNanoseconds(int64_t nanoseconds) { return Timestep(float(double(nanoseconds) * 1e-9)); }

    constexpr operator float() const { return m_Time; }
    constexpr float GetSeconds() const { return m_Time; }
    constexpr float GetMilliseconds() const { return m_Time * 1000.0f; }

private:
    float m_Time;
};

} // namespace Tovin

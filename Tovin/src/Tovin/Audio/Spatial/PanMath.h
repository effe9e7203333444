#pragma once

#include <cmath>
#include <numbers>

namespace JPL {

// The panner's angles, inline. Both are within 4e-7 of the library functions over their whole range,
// well below what a gain can show, and take a few multiplies instead of a call with its range reduction.

// atan2(y, x) in (-pi, pi]; 0 for (0, 0). One division: the octant's ratio, then a minimax polynomial.
inline float Atan2(float y, float x)
{
    constexpr float Pi = std::numbers::pi_v<float>;
    const float ax = std::abs(x), ay = std::abs(y);
    const float hi = ax > ay ? ax : ay;
    const float lo = ax > ay ? ay : ax;
    if (hi == 0.0f)
        return std::signbit(x) ? std::copysign(Pi, y) : std::copysign(0.0f, y);
    const float a = lo / hi;
    // Estrin's scheme: four short chains instead of one long one, as the pan waits on the angle.
    const float u = a * a;
    const float u2 = u * u;
    const float u4 = u2 * u2;
    const float p01 = 0.999999881f - 0.333318114f * u;
    const float p23 = 0.199669614f - 0.140032902f * u;
    const float p45 = 0.0986886546f - 0.0588297546f * u;
    const float p67 = 0.0237805191f - 0.00455979211f * u;
    const float p = (p01 + p23 * u2) + (p45 + p67 * u2) * u4;
    float angle = p * a;
    if (ay > ax)
        angle = Pi * 0.5f - angle;
    if (std::signbit(x))
        angle = Pi - angle;
    return std::copysign(angle, y);
}

// sin t and cos t for t in [0, pi / 2]: their series about pi / 4 (to the 7th and 8th power), turned back.
inline void QuarterSinCos(float t, float& sine, float& cosine)
{
    const float x = t - std::numbers::pi_v<float> * 0.25f;
    const float u = x * x;
    const float u2 = u * u;
    const float s = x * ((1.0f - u * (1.0f / 6.0f)) + u2 * (1.0f / 120.0f - u * (1.0f / 5040.0f)));
    const float c = (1.0f - u * 0.5f) + u2 * ((1.0f / 24.0f - u * (1.0f / 720.0f)) + u2 * (1.0f / 40320.0f));
    constexpr float Half = 0.707106781f; // sqrt(1/2)
    sine = (c + s) * Half;
    cosine = (c - s) * Half;
}

} // namespace JPL

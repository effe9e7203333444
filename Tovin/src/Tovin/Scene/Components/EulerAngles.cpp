/*
 * Turns a unit quaternion into x, y and z angles and picks, among triples that mean the same
 * rotation, the one closest to a previous set. FromQuaternion yields one triple; NearestTo adds
 * its flipped forms, scores them with WrappedDistance and wraps the winner.
 */
#include "Tovin/Scene/Components/EulerAngles.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Tovin::EulerAngles {

namespace {

constexpr float NearZero = 1.1920929e-7f;

bool BothNearZero(float a, float b) { return std::fabs(a) <= NearZero && std::fabs(b) <= NearZero; }

float WrappedDistance(const glm::vec3& c, const glm::vec3& p)
{
    // Wrapping the difference makes 3.1 and -3.1 about 0.08 apart instead of 6.2.
    const float x = Wrap(c.x - p.x);
    const float y = Wrap(c.y - p.y);
    const float z = Wrap(c.z - p.z);
    return x * x + y * y + z * z;
}

} // namespace

glm::vec3 FromQuaternion(const glm::quat& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    glm::vec3 e;

    const float pitchY = 2.0f * (y * z + w * x);
    const float pitchX = w * w - x * x - y * y + z * z;
    // At y = pi/2 both atan2 inputs vanish: a quarter turn about y, (0, 0.7071, 0, 0.7071), gives
    // 0 and 0.5 - 0.5.
    e.x = BothNearZero(pitchY, pitchX) ? 2.0f * std::atan2(x, w) : std::atan2(pitchY, pitchX);

    // Rounding can push the sine slightly past 1, where asin would return NaN.
    e.y = std::asin(std::clamp(-2.0f * (x * z - w * y), -1.0f, 1.0f));

    const float rollY = 2.0f * (x * y + w * z);
    const float rollX = w * w + x * x - y * y - z * z;
    e.z = BothNearZero(rollY, rollX) ? 0.0f : std::atan2(rollY, rollX);
    return e;
}

float Wrap(float v)
{
    const float shifted = v + Pi;
    float wrapped = shifted - std::floor(shifted / TwoPi) * TwoPi - Pi;
    // Rounding may land on either end; +pi is stored as its equal, -pi.
    if (wrapped < -Pi)
        wrapped += TwoPi;
    if (wrapped >= Pi)
        wrapped = -Pi;
    return wrapped;
}

glm::vec3 NearestTo(const glm::vec3& e, const glm::vec3& previous)
{
    // Half turns on x and z with y mirrored keep the rotation: (pi, 1.4, pi) becomes (0, 1.74, 0),
    // which wins when previous is (0, 1.7, 0).
    const glm::vec3 candidates[] = {
        {e.x, e.y, e.z},
        {e.x - Pi, Pi - e.y, e.z - Pi},
        {e.x + Pi, Pi - e.y, e.z - Pi},
        {e.x + Pi, Pi - e.y, e.z + Pi},
        {e.x - Pi, Pi - e.y, e.z + Pi},
    };
    glm::vec3 best = candidates[0];
    float bestDistance = WrappedDistance(best, previous);
    for (size_t i = 1; i < std::size(candidates); i++) {
        const float distance = WrappedDistance(candidates[i], previous);
        if (distance < bestDistance) {
            best = candidates[i];
            bestDistance = distance;
        }
    }
    return {Wrap(best.x), Wrap(best.y), Wrap(best.z)};
}

} // namespace Tovin::EulerAngles

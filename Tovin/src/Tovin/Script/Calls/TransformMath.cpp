/*
 * Converts between 4x4 matrices and the script side's translation, Euler angles and scale:
 * ToMatrix builds through a TransformComponent, and ToRecord decomposes the matrix and passes its
 * quaternion to PrincipalEulerAngles.
 */
#include "Tovin/Script/Calls/TransformMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Tovin/Math/Math.h"
#include "Tovin/Scene/Components/CoreComponents.h"

namespace Tovin::InternalCalls::TransformMath {

namespace {

// When both arguments are only rounding noise their quotient means nothing: y = 1e-8 and x = -1e-8
// would give about 2.36 radians instead of 0.
float Atan2OrZero(float y, float x)
{
    constexpr float epsilon = std::numeric_limits<float>::epsilon();
    if (std::fabs(y) < epsilon && std::fabs(x) < epsilon)
        return 0.0f;
    return std::atan2(y, x);
}

} // namespace

glm::vec3 PrincipalEulerAngles(const glm::quat& q)
{
    const float pitch = Atan2OrZero(2.0f * (q.y * q.z + q.w * q.x), q.w * q.w - q.x * q.x - q.y * q.y + q.z * q.z);
    // Rounding can carry the sine just past 1, for example to 1.0000001, and asin would then
    // return NaN; the clamp makes that a quarter turn.
    const float yaw = std::asin(std::clamp(-2.0f * (q.x * q.z - q.w * q.y), -1.0f, 1.0f));
    const float roll = Atan2OrZero(2.0f * (q.x * q.y + q.w * q.z), q.w * q.w + q.x * q.x - q.y * q.y - q.z * q.z);
    return {pitch, yaw, roll};
}

glm::mat4 ToMatrix(const TransformRecord& record)
{
    TransformComponent transform;
    transform.Translation = record.Translation;
    transform.SetRotationEuler(record.Rotation);
    transform.Scale = record.Scale;
    return transform.GetTransform();
}

bool ToRecord(const glm::mat4& matrix, TransformRecord& record)
{
    glm::vec3 translation, scale;
    glm::quat rotation;
    if (!Math::DecomposeTransform(matrix, translation, rotation, scale))
        return false;
    record = {translation, PrincipalEulerAngles(rotation), scale};
    return true;
}

} // namespace Tovin::InternalCalls::TransformMath

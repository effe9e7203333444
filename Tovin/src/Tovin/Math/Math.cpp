/*
 * Builds a matrix from translation, rotation and scale, takes one apart again, and normalises
 * vectors without dividing by zero. DecomposeTransform takes each column's length as the scale,
 * then reads the rotation from the normalised columns.
 */
#include "Tovin/Math/Math.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace Tovin::Math {

namespace {

constexpr float Epsilon = 1.1920929e-7f;

} // namespace

glm::mat4 ComposeTransform(const glm::vec3& translation, const glm::quat& rotation, const glm::vec3& scale)
{
    return glm::translate(glm::mat4(1.0f), translation) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scale);
}

bool DecomposeTransform(const glm::mat4& transform, glm::vec3& translation, glm::quat& rotation, glm::vec3& scale)
{
    if (std::fabs(transform[3][3]) < Epsilon)
        return false;

    glm::vec3 basis[3];
    for (int i = 0; i < 3; i++) {
        basis[i] = glm::vec3(transform[i]);
        const float length = glm::length(basis[i]);
        scale[i] = length;
        // A collapsed axis becomes a zero column instead of being divided by its tiny length.
        basis[i] = length < Epsilon ? glm::vec3(0.0f) : basis[i] / length;
    }
    translation = glm::vec3(transform[3]);

    const float trace = basis[0].x + basis[1].y + basis[2].z;
    glm::quat q;
    // A positive trace means w is large enough to divide by. For 90 degrees about Z the trace is
    // 1, root is 1.414, w is 0.707 and z is 0.3536 * (1 - (-1)) = 0.707.
    if (trace > 0.0f) {
        float root = std::sqrt(trace + 1.0f);
        q.w = 0.5f * root;
        root = 0.5f / root;
        q.x = root * (basis[1].z - basis[2].y);
        q.y = root * (basis[2].x - basis[0].z);
        q.z = root * (basis[0].y - basis[1].x);
    } else {
        static constexpr int Next[3] = {1, 2, 0};
        // Otherwise starts from the largest diagonal element, to keep the divisor away from zero.
        // For 180 degrees about X the diagonal is (1, -1, -1): i stays 0, root is 2, x is 1 and w
        // is 0.
        int i = 0;
        if (basis[1].y > basis[0].x)
            i = 1;
        if (basis[2].z > basis[i][i])
            i = 2;
        const int j = Next[i];
        const int k = Next[j];
        float root = std::sqrt(basis[i][i] - basis[j][j] - basis[k][k] + 1.0f);
        q[i] = 0.5f * root;
        root = 0.5f / root;
        q[j] = root * (basis[i][j] + basis[j][i]);
        q[k] = root * (basis[i][k] + basis[k][i]);
        q.w = root * (basis[j][k] - basis[k][j]);
    }
    rotation = q;
    return true;
}

glm::vec3 NormalizeSafe(const glm::vec3& vector)
{
    const float lengthSquared = glm::dot(vector, vector);
    // The test is on the squared length, so vectors up to about 0.000345 long give zero, and so
    // does a NaN.
    return lengthSquared > 1.1920929e-07f ? vector / std::sqrt(lengthSquared) : glm::vec3(0.0f);
}

} // namespace Tovin::Math

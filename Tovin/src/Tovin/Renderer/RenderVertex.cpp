#include <cmath>

#include "Tovin/Renderer/MeshSource.h"

namespace Tovin {

namespace {

bool Usable(const glm::vec3& direction)
{
    const float lengthSquared = glm::dot(direction, direction);
    return lengthSquared > 1e-8f && !std::isnan(lengthSquared);
}

// Rotation matrix with columns t, b, n (mij = column i, row j) to (x, y, z, w), normalised.
glm::vec4 QuaternionOfFrame(const glm::vec3& t, const glm::vec3& b, const glm::vec3& n)
{
    const float m00 = t.x, m01 = t.y, m02 = t.z;
    const float m10 = b.x, m11 = b.y, m12 = b.z;
    const float m20 = n.x, m21 = n.y, m22 = n.z;
    glm::vec4 q;
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float r = std::sqrt(trace + 1.0f);
        q = {(m12 - m21) / (2.0f * r), (m20 - m02) / (2.0f * r), (m01 - m10) / (2.0f * r), r / 2.0f};
    } else if (m00 > m11 && m00 > m22) {
        const float r = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        q = {r / 4.0f, (m10 + m01) / r, (m20 + m02) / r, (m12 - m21) / r};
    } else if (m11 > m22) {
        const float r = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        q = {(m10 + m01) / r, r / 4.0f, (m21 + m12) / r, (m20 - m02) / r};
    } else {
        const float r = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        q = {(m02 + m20) / r, (m21 + m12) / r, r / 4.0f, (m01 - m10) / r};
    }
    // A frame that gives no finite, positive length (degenerate input) packs as the identity.
    const float length = glm::length(q);
    return length > 0.0f && std::isfinite(length) ? q / length : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace

RenderVertex MeshSource::BuildRenderVertex(const Vertex& vertex)
{
    RenderVertex result;
    result.Position = vertex.Position;
    result.TexCoord = vertex.TexCoord;

    const float normalLength = glm::length(vertex.Normal);
    const glm::vec3 n = normalLength > 0.0f && std::isfinite(normalLength) ? vertex.Normal / normalLength
                                                                            : glm::vec3(0.0f, 0.0f, 1.0f);
    glm::vec3 t;
    float s = 1.0f;
    if (Usable(vertex.Tangent)) {
        const glm::vec3 t0 = glm::normalize(vertex.Tangent);
        t = glm::normalize(t0 - n * glm::dot(t0, n));
        if (Usable(vertex.Binormal))
            s = glm::dot(glm::cross(n, t0), glm::normalize(vertex.Binormal)) >= 0.0f ? 1.0f : -1.0f;
    } else {
        const glm::vec3 a = std::abs(n.y) < 0.999f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
        t = glm::normalize(glm::cross(a, n));
    }
    const glm::vec3 b = glm::cross(n, t);

    glm::vec4 q = QuaternionOfFrame(t, b, n);
    if (q.w < 0.0f)
        q = -q;
    if (s < 0.0f)
        q = -q;
    // w must not pack to 0, or the handedness it carries is lost.
    constexpr float SmallestW = 1.0f / 32767.0f;
    if (std::abs(q.w) < SmallestW) {
        q.w = s * SmallestW;
        q /= glm::length(q);
    }
    for (int i = 0; i < 4; i++)
        result.QTangent[i] = int16_t(std::fmin(std::fmax(q[i], -1.0f), 1.0f) * 32767.0f);
    return result;
}

} // namespace Tovin

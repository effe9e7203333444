#include <cmath>
#include <limits>

#include "Tovin/Renderer/MeshSource.h"

namespace Tovin {

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();

// A squared length that is positive and finite, so its inverse square root is a usable scale. A NaN fails.
bool Scalable(float lengthSquared) { return lengthSquared > 0.0f && lengthSquared < Infinity; }

// Rotation matrix with columns t, b, n (mij = column i, row j) to (x, y, z, w), normalised. A frame that gives
// no finite, positive length (degenerate input) packs as the identity.
glm::vec4 QuaternionOfFrame(const glm::vec3& t, const glm::vec3& b, const glm::vec3& n)
{
    const float m00 = t.x, m01 = t.y, m02 = t.z;
    const float m10 = b.x, m11 = b.y, m12 = b.z;
    const float m20 = n.x, m21 = n.y, m22 = n.z;
    glm::vec4 q;
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float r = std::sqrt(trace + 1.0f);
        const float inverse = 0.5f / r;
        q = {(m12 - m21) * inverse, (m20 - m02) * inverse, (m01 - m10) * inverse, r * 0.5f};
    } else if (m00 > m11 && m00 > m22) {
        const float r = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        const float inverse = 1.0f / r;
        q = {r * 0.25f, (m10 + m01) * inverse, (m20 + m02) * inverse, (m12 - m21) * inverse};
    } else if (m11 > m22) {
        const float r = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        const float inverse = 1.0f / r;
        q = {(m10 + m01) * inverse, r * 0.25f, (m21 + m12) * inverse, (m20 - m02) * inverse};
    } else {
        const float r = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        const float inverse = 1.0f / r;
        q = {(m02 + m20) * inverse, (m21 + m12) * inverse, r * 0.25f, (m01 - m10) * inverse};
    }
    const float lengthSquared = glm::dot(q, q);
    return Scalable(lengthSquared) ? q * (1.0f / std::sqrt(lengthSquared)) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace

// Only directions and signs matter before the frame is normalised, so the tangent is normalised once (after
// Gram-Schmidt) and the binormal only gives its side.
RenderVertex MeshSource::BuildRenderVertex(const Vertex& vertex)
{
    RenderVertex result;
    result.Position = vertex.Position;
    result.TexCoord = vertex.TexCoord;

    const float normalSquared = glm::dot(vertex.Normal, vertex.Normal);
    const glm::vec3 n = Scalable(normalSquared) ? vertex.Normal * (1.0f / std::sqrt(normalSquared))
                                                : glm::vec3(0.0f, 0.0f, 1.0f);
    glm::vec3 t;
    float s = 1.0f;
    // "Usable" is a squared length above 1e-8; a NaN is never above it.
    if (glm::dot(vertex.Tangent, vertex.Tangent) > 1e-8f) {
        const glm::vec3 orthogonal = vertex.Tangent - n * glm::dot(vertex.Tangent, n);
        t = orthogonal * (1.0f / std::sqrt(glm::dot(orthogonal, orthogonal)));
        if (glm::dot(vertex.Binormal, vertex.Binormal) > 1e-8f)
            s = glm::dot(glm::cross(n, vertex.Tangent), vertex.Binormal) >= 0.0f ? 1.0f : -1.0f;
    } else {
        const glm::vec3 a = std::abs(n.y) < 0.999f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
        const glm::vec3 across = glm::cross(a, n);
        t = across * (1.0f / std::sqrt(glm::dot(across, across)));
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
    // q is finite here (QuaternionOfFrame), so plain comparisons clamp it.
    for (int i = 0; i < 4; i++) {
        const float clamped = q[i] > 1.0f ? 1.0f : (q[i] < -1.0f ? -1.0f : q[i]);
        result.QTangent[i] = int16_t(clamped * 32767.0f);
    }
    return result;
}

} // namespace Tovin

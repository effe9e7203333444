#include <algorithm>
#include <cmath>
#include <limits>

#include "Tovin/Renderer/MeshSource.h"

namespace Tovin {

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();
// w must not pack to 0, or the handedness it carries is lost.
constexpr float SmallestW = 1.0f / 32767.0f;

// A squared length that is positive and finite, so its inverse square root is a usable scale. A NaN fails.
// Both sides are always evaluated (no short circuit), so the packing loop stays free of branches.
bool Scalable(float lengthSquared) { return (lengthSquared > 0.0f) & (lengthSquared < Infinity); }

float Select(bool condition, float a, float b) { return condition ? a : b; }

glm::vec3 Select(bool condition, const glm::vec3& a, const glm::vec3& b)
{
    return {Select(condition, a.x, b.x), Select(condition, a.y, b.y), Select(condition, a.z, b.z)};
}

int16_t Quantize(float value)
{
    // value is finite here, so min and max clamp it.
    return int16_t(std::min(std::max(value, -1.0f), 1.0f) * 32767.0f);
}

// One vertex's frame to its quaternion, without a branch: every case is computed and the right one selected,
// so the loop over a batch vectorises. Square roots of unusable values give NaNs that are never selected.
glm::vec4 FrameQuaternion(const glm::vec3& normal, const glm::vec3& tangent, const glm::vec3& binormal)
{
    const float normalSquared = glm::dot(normal, normal);
    const glm::vec3 n = Select(Scalable(normalSquared), normal * (1.0f / std::sqrt(normalSquared)),
                               glm::vec3(0.0f, 0.0f, 1.0f));

    // "Usable" is a squared length above 1e-8; a NaN is never above it. Only directions and signs matter
    // before the frame is normalised, so the tangent is normalised once (after Gram-Schmidt) and the binormal
    // only gives its side.
    const bool tangentUsable = glm::dot(tangent, tangent) > 1e-8f;
    const bool binormalUsable = glm::dot(binormal, binormal) > 1e-8f;
    const glm::vec3 orthogonal = tangent - n * glm::dot(tangent, n);
    const bool leftHanded = !(glm::dot(glm::cross(n, tangent), binormal) >= 0.0f);
    const float s = Select(tangentUsable & binormalUsable & leftHanded, -1.0f, 1.0f);
    const bool nearY = std::abs(n.y) < 0.999f;
    const glm::vec3 a(Select(nearY, 0.0f, 1.0f), Select(nearY, 1.0f, 0.0f), 0.0f);
    const glm::vec3 across = glm::cross(a, n);
    const glm::vec3 axis = Select(tangentUsable, orthogonal, across);
    const glm::vec3 t = axis * (1.0f / std::sqrt(glm::dot(axis, axis)));
    const glm::vec3 b = glm::cross(n, t);

    // Rotation matrix with columns t, b, n (mij = column i, row j) to (x, y, z, w). In every case the largest
    // component is half the root and the others are sums or differences times 0.5 / root.
    const float m00 = t.x, m01 = t.y, m02 = t.z;
    const float m10 = b.x, m11 = b.y, m12 = b.z;
    const float m20 = n.x, m21 = n.y, m22 = n.z;
    const bool caseW = m00 + m11 + m22 > 0.0f;
    const bool caseX = !caseW & (m00 > m11) & (m00 > m22);
    const bool caseY = !caseW & !caseX & (m11 > m22);
    const float radicand = Select(caseW, m00 + m11 + m22 + 1.0f,
                                  Select(caseX, 1.0f + m00 - m11 - m22,
                                         Select(caseY, 1.0f + m11 - m00 - m22, 1.0f + m22 - m00 - m11)));
    const float root = std::sqrt(radicand);
    const float largest = root * 0.5f;
    const float inverse = 0.5f / root;
    const float dx = (m12 - m21) * inverse, dy = (m20 - m02) * inverse, dz = (m01 - m10) * inverse;
    const float sxy = (m10 + m01) * inverse, sxz = (m20 + m02) * inverse, syz = (m21 + m12) * inverse;
    glm::vec4 q(Select(caseW, dx, Select(caseX, largest, Select(caseY, sxy, sxz))),
                Select(caseW, dy, Select(caseX, sxy, Select(caseY, largest, syz))),
                Select(caseW, dz, Select(caseX, sxz, Select(caseY, syz, largest))),
                Select(caseW, largest, Select(caseX, dx, Select(caseY, dy, dz))));

    // A frame that gives no finite, positive length (degenerate input) packs as the identity.
    const float lengthSquared = glm::dot(q, q);
    const bool scalable = Scalable(lengthSquared);
    const float scale = 1.0f / std::sqrt(lengthSquared);
    q = glm::vec4(Select(scalable, q.x * scale, 0.0f), Select(scalable, q.y * scale, 0.0f),
                  Select(scalable, q.z * scale, 0.0f), Select(scalable, q.w * scale, 1.0f));
    // The sign of w carries the handedness.
    q *= Select(q.w < 0.0f, -s, s);

    // A w too small to survive packing becomes the smallest w of its sign.
    const bool smallW = std::abs(q.w) < SmallestW;
    const glm::vec4 raised(q.x, q.y, q.z, s * SmallestW);
    const glm::vec4 renormalised = raised / std::sqrt(glm::dot(raised, raised));
    return {Select(smallW, renormalised.x, q.x), Select(smallW, renormalised.y, q.y),
            Select(smallW, renormalised.z, q.z), Select(smallW, renormalised.w, q.w)};
}

// Vertices go through in batches: their three directions are gathered lane by lane, so the frame loop reads
// plain arrays and the compiler runs it several lanes at a time.
constexpr size_t BatchSize = 32;

struct Batch {
    float Normal[3][BatchSize], Tangent[3][BatchSize], Binormal[3][BatchSize];
    int16_t Packed[4][BatchSize];
};

void PackBatch(Batch& batch)
{
    for (size_t k = 0; k < BatchSize; k++) {
        const glm::vec4 q = FrameQuaternion({batch.Normal[0][k], batch.Normal[1][k], batch.Normal[2][k]},
                                            {batch.Tangent[0][k], batch.Tangent[1][k], batch.Tangent[2][k]},
                                            {batch.Binormal[0][k], batch.Binormal[1][k], batch.Binormal[2][k]});
        batch.Packed[0][k] = Quantize(q.x);
        batch.Packed[1][k] = Quantize(q.y);
        batch.Packed[2][k] = Quantize(q.z);
        batch.Packed[3][k] = Quantize(q.w);
    }
}

} // namespace

void MeshSource::BuildRenderVertices(const Vertex* vertices, size_t count, RenderVertex* packed)
{
    Batch batch;
    for (size_t first = 0; first < count; first += BatchSize) {
        // The last batch is padded with copies of its first vertex; their results are not stored.
        const size_t size = std::min(BatchSize, count - first);
        for (size_t k = 0; k < BatchSize; k++) {
            const Vertex& vertex = vertices[first + (k < size ? k : 0)];
            for (int c = 0; c < 3; c++) {
                batch.Normal[c][k] = vertex.Normal[c];
                batch.Tangent[c][k] = vertex.Tangent[c];
                batch.Binormal[c][k] = vertex.Binormal[c];
            }
        }
        PackBatch(batch);
        for (size_t k = 0; k < size; k++) {
            RenderVertex& target = packed[first + k];
            target.Position = vertices[first + k].Position;
            target.TexCoord = vertices[first + k].TexCoord;
            for (int c = 0; c < 4; c++)
                target.QTangent[c] = batch.Packed[c][k];
        }
    }
}

RenderVertex MeshSource::BuildRenderVertex(const Vertex& vertex)
{
    RenderVertex result;
    BuildRenderVertices(&vertex, 1, &result);
    return result;
}

} // namespace Tovin

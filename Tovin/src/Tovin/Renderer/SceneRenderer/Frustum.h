#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <glm/glm.hpp>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define TV_PACKED_PLANES_SSE 1
#endif

// Plane sets of the scene renderer's culling: a plane is (inward unit normal, distance), and a point p is
// inside it when dot(normal, p) + distance >= 0.
namespace Tovin {

using FrustumPlanes = std::array<glm::vec4, 6>;

// Left, right, bottom, top, near (zero-to-one depth) and far planes of a view-projection, each normalised.
FrustumPlanes ExtractFrustumPlanes(const glm::mat4& viewProjection);

// False when the sphere lies wholly behind one of the first count planes; an empty set holds everything.
// Inline: every submission runs it for the camera and each shadow volume.
inline bool SphereInsidePlanes(const glm::vec4* planes, uint32_t count, const glm::vec3& centre, float radius)
{
    for (uint32_t i = 0; i < count; i++)
        if (planes[i].x * centre.x + planes[i].y * centre.y + planes[i].z * centre.z + planes[i].w < -radius)
            return false;
    return true;
}
inline bool SphereInsideFrustum(const FrustumPlanes& planes, const glm::vec3& centre, float radius)
{
    return SphereInsidePlanes(planes.data(), uint32_t(planes.size()), centre, radius);
}

// Up to 12 planes packed four to a group, their x, y, z and w side by side, for sphere tests four planes at
// a time. Unused places are zero planes, which hold every sphere (0 < -radius never holds for a radius
// >= 0), so a packed set answers as SphereInsidePlanes over its planes does; the test runs over every group,
// which costs less than a loop whose length changes from one set to the next.
struct PackedPlanes {
    static constexpr uint32_t MaxGroups = 3;
    alignas(16) float X[MaxGroups][4] = {};
    alignas(16) float Y[MaxGroups][4] = {};
    alignas(16) float Z[MaxGroups][4] = {};
    alignas(16) float W[MaxGroups][4] = {};

    // count must be at most 4 MaxGroups.
    static PackedPlanes Pack(const glm::vec4* planes, uint32_t count);
    // Inline, so that a caller testing several sets broadcasts the sphere once.
    bool ContainsSphere(const glm::vec3& centre, float radius) const
    {
        // The sums in SphereInsidePlanes' order, x cx + y cy, then + z cz, then + w: every answer is the same.
#if TV_PACKED_PLANES_SSE
        const __m128 cx = _mm_set1_ps(centre.x), cy = _mm_set1_ps(centre.y), cz = _mm_set1_ps(centre.z);
        const __m128 limit = _mm_set1_ps(-radius);
        __m128 outside = _mm_setzero_ps();
        for (uint32_t g = 0; g < MaxGroups; g++) {
            const __m128 xy = _mm_add_ps(_mm_mul_ps(_mm_load_ps(X[g]), cx), _mm_mul_ps(_mm_load_ps(Y[g]), cy));
            const __m128 d = _mm_add_ps(_mm_add_ps(xy, _mm_mul_ps(_mm_load_ps(Z[g]), cz)), _mm_load_ps(W[g]));
            outside = _mm_or_ps(outside, _mm_cmplt_ps(d, limit));
        }
        return _mm_movemask_ps(outside) == 0;
#else
        for (uint32_t g = 0; g < MaxGroups; g++)
            for (uint32_t i = 0; i < 4; i++)
                if (X[g][i] * centre.x + Y[g][i] * centre.y + Z[g][i] * centre.z + W[g][i] < -radius)
                    return false;
        return true;
#endif
    }
};

struct BoundingSphere {
    glm::vec3 Centre = {0.0f, 0.0f, 0.0f};
    float Radius = 0.0f;
};

// The sphere around a box (min, max) placed by a world matrix; the radius grows with the largest axis scale.
BoundingSphere WorldBoundingSphere(const glm::vec3& min, const glm::vec3& max, const glm::mat4& world);

// The box's part of WorldBoundingSphere, for submissions of one box in a run: its centre and half diagonal.
struct BoxSphere {
    glm::vec3 Min = {0.0f, 0.0f, 0.0f}, Max = {0.0f, 0.0f, 0.0f};
    glm::vec3 Centre = {0.0f, 0.0f, 0.0f};
    float HalfDiagonal = 0.0f;

    static BoxSphere Of(const glm::vec3& min, const glm::vec3& max);
    // Recomputed only when the box's bits differ from the last one's.
    const BoxSphere& Update(const glm::vec3& min, const glm::vec3& max)
    {
        if (std::memcmp(&min, &Min, sizeof(glm::vec3)) != 0 || std::memcmp(&max, &Max, sizeof(glm::vec3)) != 0)
            *this = Of(min, max);
        return *this;
    }
};
// WorldBoundingSphere of the box, bit for bit. Inline: every submission runs it.
inline BoundingSphere WorldBoundingSphere(const BoxSphere& box, const glm::mat4& world)
{
    // The square root of the largest squared length is the largest length, with one root instead of three.
    const float x = glm::dot(glm::vec3(world[0]), glm::vec3(world[0]));
    const float y = glm::dot(glm::vec3(world[1]), glm::vec3(world[1]));
    const float z = glm::dot(glm::vec3(world[2]), glm::vec3(world[2]));
    float largest = x;
    if (largest < y)
        largest = y;
    if (largest < z)
        largest = z;
    // world * (centre, 1) summed as the matrix product sums it.
    const glm::vec3 centre = (glm::vec3(world[0]) * box.Centre.x + glm::vec3(world[1]) * box.Centre.y) +
                             (glm::vec3(world[2]) * box.Centre.z + glm::vec3(world[3]));
    return {centre, box.HalfDiagonal * std::sqrt(largest)};
}

} // namespace Tovin

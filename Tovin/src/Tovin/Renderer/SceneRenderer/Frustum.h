#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>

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
    // Recomputed only when the box differs from the last one.
    const BoxSphere& Update(const glm::vec3& min, const glm::vec3& max)
    {
        if (min != Min || max != Max)
            *this = Of(min, max);
        return *this;
    }
};
// WorldBoundingSphere of the box, bit for bit.
BoundingSphere WorldBoundingSphere(const BoxSphere& box, const glm::mat4& world);

} // namespace Tovin

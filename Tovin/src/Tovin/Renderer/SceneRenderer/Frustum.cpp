/*
 * Extracts normalised frustum planes from a view-projection, packs planes into groups of four, and
 * builds the bounding spheres of boxes.
 */
#include "Tovin/Renderer/SceneRenderer/Frustum.h"

#include <algorithm>
#include <cmath>

#include "Tovin/Core/Verify.h"

namespace Tovin {

FrustumPlanes ExtractFrustumPlanes(const glm::mat4& m)
{
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    // Inside points satisfy -w <= x, y <= w and 0 <= z <= w, so each plane gives them a
    // non-negative distance; the zero bound makes one depth plane row(2) alone.
    FrustumPlanes planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(2), row(3) - row(2)};
    for (glm::vec4& plane : planes) {
        const float length = glm::length(glm::vec3(plane));
        // A plane can lack a normal, as with an infinite far distance in reversed depth; it stays
        // undivided.
        if (length > 0.0f)
            plane /= length;
    }
    return planes;
}

PackedPlanes PackedPlanes::Pack(const glm::vec4* planes, uint32_t count)
{
    TV_CORE_VERIFY(count <= 4 * MaxGroups, "PackedPlanes: {} planes, at most {}", count, 4 * MaxGroups);
    PackedPlanes packed;
    for (uint32_t i = 0; i < count; i++) {
        // Plane 5 goes to group 1, lane 1.
        packed.X[i / 4][i % 4] = planes[i].x;
        packed.Y[i / 4][i % 4] = planes[i].y;
        packed.Z[i / 4][i % 4] = planes[i].z;
        packed.W[i / 4][i % 4] = planes[i].w;
    }
    return packed;
}

BoxSphere BoxSphere::Of(const glm::vec3& min, const glm::vec3& max)
{
    return {min, max, (min + max) * 0.5f, glm::length(max - min) * 0.5f};
}

BoundingSphere WorldBoundingSphere(const glm::vec3& min, const glm::vec3& max, const glm::mat4& world)
{
    return WorldBoundingSphere(BoxSphere::Of(min, max), world);
}

} // namespace Tovin

#include "Tovin/Renderer/SceneRenderer/Frustum.h"

#include <algorithm>

namespace Tovin {

FrustumPlanes ExtractFrustumPlanes(const glm::mat4& m)
{
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    FrustumPlanes planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(2), row(3) - row(2)};
    for (glm::vec4& plane : planes) {
        const float length = glm::length(glm::vec3(plane));
        if (length > 0.0f)
            plane /= length;
    }
    return planes;
}

bool SphereInsidePlanes(const glm::vec4* planes, uint32_t count, const glm::vec3& centre, float radius)
{
    for (uint32_t i = 0; i < count; i++)
        if (glm::dot(glm::vec3(planes[i]), centre) + planes[i].w < -radius)
            return false;
    return true;
}

BoundingSphere WorldBoundingSphere(const glm::vec3& min, const glm::vec3& max, const glm::mat4& world)
{
    const glm::vec3 centre = (min + max) * 0.5f;
    const float scale = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                                  glm::length(glm::vec3(world[2]))});
    return {glm::vec3(world * glm::vec4(centre, 1.0f)), glm::length(max - min) * 0.5f * scale};
}

} // namespace Tovin

#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>

#include "Tovin/Renderer/ShadowMapRegions.h"
#include "Tovin/Renderer/SceneRenderer/ShadowCascades.h"

namespace Tovin {

struct AABB;
struct InstanceTransform;
class SceneDrawLists;

// The texels of a size x size shadow map that a caster's box, placed by its instance rows, can reach through
// the map's view-projection over the whole map (rows from the top, as the viewport lays them): its corners'
// bounds with a texel of margin, clamped to the map; empty when the box lies beside the map, the whole map
// when a corner lies on or behind the projection's eye plane.
TexelRect CasterTexels(const glm::mat4& viewProjection, const InstanceTransform& world, const AABB& box, uint32_t size);

// What the frame's casters can reach in each cascade: the cascade lists' static and unskinned instances by
// their submesh boxes; every cascade's whole map when a skinned caster draws (its bones move its vertices
// off its box, and its run draws into every cascade).
std::array<TexelRect, ShadowCascadeCount> CascadeCasterRects(const SceneDrawLists& lists, const CascadeRecords& cascades,
                                                             uint32_t size);

} // namespace Tovin

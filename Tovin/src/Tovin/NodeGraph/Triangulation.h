#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace Tovin::Triangulation {

// Three indices into the triangulated points, counter-clockwise.
using Triangle = std::array<uint32_t, 3>;

// The Delaunay triangles of distinct points (Bowyer-Watson over a super-triangle whose triangles are left
// out), as indices in the input's order. Fewer than three points, or points all on one line, give none.
// Duplicate points are the caller's to remove. Any thread.
std::vector<Triangle> Triangulate(const std::vector<glm::vec2>& points);

} // namespace Tovin::Triangulation

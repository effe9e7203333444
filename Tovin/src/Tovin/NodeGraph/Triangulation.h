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

// Weights of a triangle's vertices for its point closest to p, and that point's squared distance to p.
struct ClosestPoint {
    std::array<float, 3> Weights{};
    float DistanceSquared = 0.0f;
};
// The regions are tested in the order vertex a, b, c, edge ab, ac, bc, inside. Any thread.
ClosestPoint ClosestPointOnTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c);

// Up to three of the points (indices, -1 for none) and their weights for p, as the blend spaces weigh it: the
// first triangle that holds p strictly inside, else the triangle closest to it; without triangles the
// closest segment between neighbours in the list (the points lie on one line, in order). Triangles without
// area take no part; coincident neighbours make no segment. All points at one place leave `out` as it was
// and return false.
struct PointWeights {
    std::array<int32_t, 3> Points{-1, -1, -1};
    std::array<float, 3> Weights{};
};
bool WeighPoint(const std::vector<glm::vec2>& points, const std::vector<Triangle>& triangles, glm::vec2 p,
                PointWeights& out);

} // namespace Tovin::Triangulation

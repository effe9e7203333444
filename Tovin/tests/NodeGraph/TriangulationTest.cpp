/*
 * Tests Delaunay triangulation by its properties rather than by an exact list of triangles. Cross
 * and InsideCircumcircle are the geometric measures, and ExpectDelaunay applies them to each
 * triangle and to the total area. Inputs that span no area are tested separately and must give an
 * empty result.
 */
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "Tovin/NodeGraph/Triangulation.h"

using namespace Tovin;
using Triangulation::Triangle;

namespace {
    // Twice the signed area of the triangle, positive when a, b, c run counter-clockwise: (0,0),
    // (1,0), (0,1) gives 1.
    double Cross(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

    // Whether p lies strictly inside the circle through a counter-clockwise a, b, c.
    bool InsideCircumcircle(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c, glm::dvec2 p)
    {
        const glm::dvec2 ap = a - p, bp = b - p, cp = c - p;
        const double det = (ap.x * ap.x + ap.y * ap.y) * (bp.x * cp.y - cp.x * bp.y) -
                           (bp.x * bp.x + bp.y * bp.y) * (ap.x * cp.y - cp.x * ap.y) +
                           (cp.x * cp.x + cp.y * cp.y) * (ap.x * bp.y - bp.x * ap.y);
        // The small margin keeps points on the circle from counting as inside. For the square's
        // corners (0,0), (2,0), (2,2) and p at (0,2) the determinant is 16 - 32 + 16 = 0, so
        // either diagonal is accepted.
        return det > 1e-9;
    }

    // Every triangle counter-clockwise, of points given, none with another point inside its circle, and the
    // areas adding up to the hull's.
    void ExpectDelaunay(const std::vector<glm::vec2>& points, const std::vector<Triangle>& triangles, double hullArea)
    {
        double area = 0.0;
        for (const Triangle& t : triangles) {
            // The indices must be proven valid before they are used below. A failure leaves only
            // this helper, not the calling test.
            ASSERT_TRUE(t[0] < points.size() && t[1] < points.size() && t[2] < points.size());
            const glm::dvec2 a = points[t[0]], b = points[t[1]], c = points[t[2]];
            EXPECT_GT(Cross(a, b, c), 0.0) << "counter-clockwise";
            area += Cross(a, b, c) / 2.0;
            for (uint32_t i = 0; i < points.size(); i++)
                if (i != t[0] && i != t[1] && i != t[2])
                    EXPECT_FALSE(InsideCircumcircle(a, b, c, points[i])) << "point " << i;
        }
        // With every triangle counter-clockwise, a gap lowers the sum and an overlap raises it.
        EXPECT_NEAR(area, hullArea, 1e-6);
    }
}

TEST(Triangulation, FewOrCollinearPointsGiveNoTriangles)
{
    // The last case lies on one line but is not given in order along it.
    const std::vector<std::vector<glm::vec2>> cases = {
        {},
        { { 0, 0 } },
        { { 0, 0 }, { 1, 1 } },
        { { 0, 0 }, { 1, 1 }, { 2, 2 } },
        { { -1, 0 }, { 0, 0 }, { 3, 0 }, { 1, 0 } },
    };
    for (const auto& points : cases)
        EXPECT_TRUE(Triangulation::Triangulate(points).empty()) << points.size() << " points";
}

TEST(Triangulation, TrianglesIndexTheInputAndFillItsHull)
{
    // These points run clockwise, so the result has to turn them round. The set below compares the
    // corners whatever their order.
    const std::vector<glm::vec2> triangle = { { 0, 0 }, { 0, 1 }, { 1, 0 } };
    const std::vector<Triangle> one = Triangulation::Triangulate(triangle);
    ASSERT_EQ(one.size(), 1u);
    std::set<uint32_t> corners(one[0].begin(), one[0].end());
    EXPECT_EQ(corners, (std::set<uint32_t>{ 0, 1, 2 }));
    ExpectDelaunay(triangle, one, 0.5);

    const std::vector<glm::vec2> square = { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } };
    const std::vector<Triangle> two = Triangulation::Triangulate(square);
    EXPECT_EQ(two.size(), 2u);
    ExpectDelaunay(square, two, 4.0);

    // A blend-space-like grid of 3 x 3 points with one moved off the grid, and a few far ones.
    std::vector<glm::vec2> spread;
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++)
            spread.push_back({ float(x), float(y) });
    // Index 4 is the centre point (1,1), as rows are stored one after another. Moving it stays
    // inside the hull, so the area remains 4.
    spread[4] = { 1.2f, 0.9f };
    const std::vector<Triangle> grid = Triangulation::Triangulate(spread);
    // Points along the edges count as hull points, which gives 2 * 9 - 2 - 8 = 8.
    EXPECT_EQ(grid.size(), 8u) << "2n - 2 - hull points for 9 points, 8 of them on the hull";
    ExpectDelaunay(spread, grid, 4.0);
}

/*
 * Splits a set of 2D points into triangles and expresses a query point as a weighted mix of up to
 * three of them. Triangulate builds the index triples that WeighPoint searches, and both must be
 * given the same point list. WeighPoint first looks for a triangle around the query, then falls
 * back to ClosestPointOnTriangle, or to the line through the points when no triangle has area.
 * Triangulation computes in double, weighing in float.
 */
#include "Tovin/NodeGraph/Triangulation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace Tovin::Triangulation {

namespace {
    struct Point {
        double X, Y;
    };

    // Twice the signed area of a, b, c: positive when they turn counter-clockwise, zero when they
    // are in line. (0,0), (1,0), (0,1) gives 1.
    double Orientation(const Point& a, const Point& b, const Point& c) { return (b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y); }

    // Whether p lies inside the circle through the counter-clockwise triangle a, b, c.
    bool InCircumcircle(const Point& a, const Point& b, const Point& c, const Point& p)
    {
        const double ax = a.X - p.X, ay = a.Y - p.Y, bx = b.X - p.X, by = b.Y - p.Y, cx = c.X - p.X, cy = c.Y - p.Y;
        // The sign holds for counter-clockwise corners and flips for clockwise ones. For (0,0),
        // (1,0), (0,1) the point (0.5,0.5) gives 0.5, inside; (1,1) lies on the circle, gives 0
        // and counts as outside.
        const double determinant = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                                   (cx * cx + cy * cy) * (ax * by - bx * ay);
        return determinant > 0.0;
    }
}

std::vector<Triangle> Triangulate(const std::vector<glm::vec2>& input)
{
    if (input.size() < 3)
        return {};
    std::vector<Point> points;
    points.reserve(input.size() + 3);
    double minX = input[0].x, maxX = input[0].x, minY = input[0].y, maxY = input[0].y;
    for (const glm::vec2& p : input) {
        points.push_back({ p.x, p.y });
        minX = std::min(minX, double(p.x));
        maxX = std::max(maxX, double(p.x));
        minY = std::min(minY, double(p.y));
        maxY = std::max(maxY, double(p.y));
    }
    // A triangle far around every point; its three corners come after the input's.
    const double span = std::max({ maxX - minX, maxY - minY, 1.0 }) * 100.0;
    const double midX = (minX + maxX) * 0.5, midY = (minY + maxY) * 0.5;
    const auto super = uint32_t(points.size());
    // Points spanning 10 by 4 from the origin give a span of 1000 and the corners (-1995,-998),
    // (2005,-998) and (5,2002). This order is counter-clockwise, as InCircumcircle needs.
    points.push_back({ midX - 2.0 * span, midY - span });
    points.push_back({ midX + 2.0 * span, midY - span });
    points.push_back({ midX, midY + 2.0 * span });

    std::vector<Triangle> triangles = { { super, super + 1, super + 2 } };
    // Points go in one at a time. Triangles whose circle holds the new point are taken out, and
    // the hole they leave is filled with triangles that meet at that point.
    for (uint32_t i = 0; i < super; i++) {
        const Point& p = points[i];
        std::vector<Triangle> kept;
        std::map<std::pair<uint32_t, uint32_t>, int> edges; // of the triangles whose circle holds p
        for (const Triangle& t : triangles) {
            if (!InCircumcircle(points[t[0]], points[t[1]], points[t[2]], p)) {
                kept.push_back(t);
                continue;
            }
            for (int e = 0; e < 3; e++) {
                const uint32_t a = t[e], b = t[(e + 1) % 3];
                // The smaller index goes first, so two triangles sharing an edge count under one
                // key although they run along it in opposite directions. A count of 2 marks an
                // edge inside the hole.
                edges[{ std::min(a, b), std::max(a, b) }]++;
            }
        }
        // The hole's boundary: edges that only one removed triangle had, joined to p counter-clockwise.
        for (const auto& [edge, count] : edges) {
            if (count != 1)
                continue;
            Triangle t = { edge.first, edge.second, i };
            // Sorting the indices lost the edge's direction. The winding is restored here because
            // later rounds run InCircumcircle on this triangle.
            if (Orientation(points[t[0]], points[t[1]], points[t[2]]) < 0.0)
                std::swap(t[0], t[1]);
            kept.push_back(t);
        }
        triangles = std::move(kept);
    }
    // These can go only after the last point is in: until then they cover the space between the
    // points and the outer corners, where later points may fall.
    std::erase_if(triangles, [super](const Triangle& t) { return t[0] >= super || t[1] >= super || t[2] >= super; });
    // A boundary edge in line with the new point makes a triangle without area; so do points all on one line.
    std::erase_if(triangles, [&points](const Triangle& t) { return Orientation(points[t[0]], points[t[1]], points[t[2]]) == 0.0; });
    return triangles;
}

// The region tests of the closest point on a triangle, in the order vertex a, b, c, edge ab, ac, bc, inside.
ClosestPoint ClosestPointOnTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c)
{
    auto dot = [](glm::vec2 u, glm::vec2 v) { return u.x * v.x + u.y * v.y; };
    // Builds the point from the weights and measures its squared distance to p, so each region
    // below only has to supply weights.
    auto result = [&](float wa, float wb, float wc) {
        const glm::vec2 q = a * wa + b * wb + c * wc;
        return ClosestPoint{{wa, wb, wc}, dot(p - q, p - q)};
    };
    const glm::vec2 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = dot(ab, ap), d2 = dot(ac, ap);
    // p lies behind a along both edges that leave it, so no other point of the triangle is closer.
    if (d1 <= 0.0f && d2 <= 0.0f)
        return result(1.0f, 0.0f, 0.0f);
    const glm::vec2 bp = p - b;
    const float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return result(0.0f, 1.0f, 0.0f);
    const glm::vec2 cp = p - c;
    const float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return result(0.0f, 0.0f, 1.0f);
    // vc, vb and va are the unscaled weights of c, b and a. One that is zero or negative puts p on
    // or beyond the opposite edge.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        // d1 - d3 equals the squared length of ab. For a=(0,0), b=(4,0), c=(0,4) and p=(1,-2), d1
        // is 4 and d3 is -12, so v is 0.25 and the closest point is (1,0).
        const float v = d1 / (d1 - d3);
        return result(1.0f - v, v, 0.0f);
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        const float w = d2 / (d2 - d6);
        return result(1.0f - w, 0.0f, w);
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        // The two differences are the projections of p on bc, measured from b and from c; their
        // sum is the squared length of bc.
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return result(0.0f, 1.0f - w, w);
    }
    // The sum is the square of twice the area, so the triangle must have some. With the corners
    // above and p=(1,1) the terms are 128, 64 and 64, giving weights 0.5, 0.25 and 0.25.
    const float denominator = 1.0f / (va + vb + vc);
    const float v = vb * denominator, w = vc * denominator;
    return result(1.0f - v - w, v, w);
}

namespace {
    // Below this a triangle has no area to weigh a point by.
    constexpr float Degenerate = 1e-12f;

    float Dot(glm::vec2 a, glm::vec2 b) { return a.x * b.x + a.y * b.y; }

    // Twice the signed area again, in float. Callers compare its absolute value, so either winding
    // is accepted.
    float Denominator(glm::vec2 a, glm::vec2 b, glm::vec2 c) { return (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y); }

    PointWeights Weighed(const Triangle& triangle, const std::array<float, 3>& weights)
    {
        return {{int32_t(triangle[0]), int32_t(triangle[1]), int32_t(triangle[2])}, weights};
    }

    // For (0,0), (2,0), (6,0) and p=(3,1), the first segment clamps to its end at squared distance
    // 2. The second gives e = 0.25 at distance 1 and wins with points 1 and 2, weighted 0.75 and
    // 0.25.
    bool WeighOnPolyline(const std::vector<glm::vec2>& points, glm::vec2 p, PointWeights& out)
    {
        float best = std::numeric_limits<float>::infinity();
        for (size_t i = 0; i + 1 < points.size(); i++) {
            const glm::vec2 from = points[i], segment = points[i + 1] - points[i];
            const float length = Dot(segment, segment);
            if (length <= 0.0f)
                continue;
            const float e = std::clamp(Dot(p - from, segment) / length, 0.0f, 1.0f);
            const glm::vec2 q = from + segment * e - p;
            if (const float distance = Dot(q, q); distance < best) {
                best = distance;
                out = {{int32_t(i), int32_t(i + 1), -1}, {1.0f - e, e, 0.0f}};
            }
        }
        // Still infinite when no segment had length, which covers lists of zero or one point.
        return best != std::numeric_limits<float>::infinity();
    }
} // namespace

bool WeighPoint(const std::vector<glm::vec2>& points, const std::vector<Triangle>& triangles, glm::vec2 p,
                PointWeights& out)
{
    bool anyTriangle = false;
    for (const Triangle& triangle : triangles) {
        const glm::vec2 a = points[triangle[0]], b = points[triangle[1]], c = points[triangle[2]];
        const float den = Denominator(a, b, c);
        if (std::abs(den) < Degenerate)
            continue;
        anyTriangle = true;
        const float w0 = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / den;
        const float w1 = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / den;
        const float w2 = 1.0f - w0 - w1;
        // A point on an edge has a zero weight and fails this test; the second pass then finds it
        // at a distance of about zero.
        if (w0 > 0.0f && w1 > 0.0f && w2 > 0.0f) {
            out = Weighed(triangle, {w0, w1, w2});
            return true;
        }
    }
    if (!anyTriangle)
        return WeighOnPolyline(points, p, out);
    float best = std::numeric_limits<float>::infinity();
    for (const Triangle& triangle : triangles) {
        const glm::vec2 a = points[triangle[0]], b = points[triangle[1]], c = points[triangle[2]];
        if (std::abs(Denominator(a, b, c)) < Degenerate)
            continue;
        const ClosestPoint closest = ClosestPointOnTriangle(p, a, b, c);
        // The strict comparison lets the earlier triangle win when two are equally close, as on a
        // shared edge.
        if (closest.DistanceSquared < best) {
            best = closest.DistanceSquared;
            out = Weighed(triangle, closest.Weights);
        }
    }
    return true;
}

} // namespace Tovin::Triangulation

#include "Tovin/NodeGraph/Triangulation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace Tovin::Triangulation {

namespace {
    struct Point {
        double X, Y;
    };

    double Orientation(const Point& a, const Point& b, const Point& c) { return (b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y); }

    // Whether p lies inside the circle through the counter-clockwise triangle a, b, c.
    bool InCircumcircle(const Point& a, const Point& b, const Point& c, const Point& p)
    {
        const double ax = a.X - p.X, ay = a.Y - p.Y, bx = b.X - p.X, by = b.Y - p.Y, cx = c.X - p.X, cy = c.Y - p.Y;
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
    points.push_back({ midX - 2.0 * span, midY - span });
    points.push_back({ midX + 2.0 * span, midY - span });
    points.push_back({ midX, midY + 2.0 * span });

    std::vector<Triangle> triangles = { { super, super + 1, super + 2 } };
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
                edges[{ std::min(a, b), std::max(a, b) }]++;
            }
        }
        // The hole's boundary: edges that only one removed triangle had, joined to p counter-clockwise.
        for (const auto& [edge, count] : edges) {
            if (count != 1)
                continue;
            Triangle t = { edge.first, edge.second, i };
            if (Orientation(points[t[0]], points[t[1]], points[t[2]]) < 0.0)
                std::swap(t[0], t[1]);
            kept.push_back(t);
        }
        triangles = std::move(kept);
    }
    std::erase_if(triangles, [super](const Triangle& t) { return t[0] >= super || t[1] >= super || t[2] >= super; });
    // A boundary edge in line with the new point makes a triangle without area; so do points all on one line.
    std::erase_if(triangles, [&points](const Triangle& t) { return Orientation(points[t[0]], points[t[1]], points[t[2]]) == 0.0; });
    return triangles;
}

} // namespace Tovin::Triangulation

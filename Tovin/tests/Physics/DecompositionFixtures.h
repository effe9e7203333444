#pragma once

#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/ConvexHullAsset.h"
#include "Tovin/Physics/Mujoco/Decomposition/DecompositionTypes.h"

// Meshes and checks of the decomposition tests, header-only so test programs of any label share them.
namespace Tovin::Testing {

// The closed surface of a set of unit cells (cell edge `cell`, cells[x][y][z] on a grid of the given
// size), each cell face split into steps x steps quads, vertices shared.
DecompositionMesh CellSurface(const std::vector<glm::ivec3>& cells, float cell, int steps);
// 2 x 2 x 1 less a 1 x 1 x 1 quarter, three quads per unit: 252 triangles.
DecompositionMesh LPrism();
DecompositionMesh UnitCube();
// A closed tray 0.6 x 0.6 x 0.2 (y up) with walls and floor 0.05 thick, its floor's underside at y = 0.
DecompositionMesh Tray();
// The quad (0, 0, 0) .. (1, 0, 1) in y = 0.
DecompositionMesh FlatQuad();

// Every vertex behind every face plane, within tolerance.
bool IsConvex(const ConvexHullData& hull, float tolerance = 1e-5f);
// The volume of the union of the hulls by sampling the box lo..hi.
double UnionVolume(const std::vector<ConvexHullData>& hulls, const glm::vec3& lo, const glm::vec3& hi, int samples);


namespace Detail {

struct Plane {
    glm::dvec3 Normal;
    double Offset;
};

inline std::vector<Plane> FacePlanes(const ConvexHullData& hull)
{
    std::vector<Detail::Plane> planes;
    for (size_t t = 0; t + 2 < hull.Indices.size(); t += 3) {
        const glm::dvec3 a(hull.Vertices[hull.Indices[t]]), b(hull.Vertices[hull.Indices[t + 1]]),
            c(hull.Vertices[hull.Indices[t + 2]]);
        const glm::dvec3 n = glm::cross(b - a, c - a);
        const double length = glm::length(n);
        if (length <= 0.0)
            continue;
        planes.push_back({n / length, glm::dot(n / length, a)});
    }
    return planes;
}

} // namespace Detail

inline DecompositionMesh CellSurface(const std::vector<glm::ivec3>& cells, float cell, int steps)
{
    std::set<std::tuple<int, int, int>> filled;
    for (const glm::ivec3& c : cells)
        filled.insert({c.x, c.y, c.z});
    DecompositionMesh mesh;
    std::map<std::tuple<int, int, int>, uint32_t> lattice; // in units of cell / steps
    auto vertex = [&](glm::ivec3 p) {
        auto [it, added] = lattice.try_emplace({p.x, p.y, p.z}, uint32_t(mesh.Vertices.size()));
        if (added)
            mesh.Vertices.push_back(glm::vec3(p) * (cell / float(steps)));
        return it->second;
    };
    for (const glm::ivec3& c : cells) {
        for (int axis = 0; axis < 3; ++axis) {
            for (int side = -1; side <= 1; side += 2) {
                glm::ivec3 n = c;
                n[axis] += side;
                if (filled.contains({n.x, n.y, n.z}))
                    continue;
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                for (int i = 0; i < steps; ++i) {
                    for (int j = 0; j < steps; ++j) {
                        glm::ivec3 base = c * steps;
                        base[axis] += side > 0 ? steps : 0;
                        glm::ivec3 p00 = base, p10 = base, p11 = base, p01 = base;
                        p00[u] += i, p00[v] += j;
                        p10[u] += i + 1, p10[v] += j;
                        p11[u] += i + 1, p11[v] += j + 1;
                        p01[u] += i, p01[v] += j + 1;
                        const uint32_t a = vertex(p00), b = vertex(p10), q = vertex(p11), d = vertex(p01);
                        // (u, v, axis) is right-handed: counter-clockwise seen from +axis.
                        if (side > 0) {
                            mesh.Triangles.push_back({a, b, q});
                            mesh.Triangles.push_back({a, q, d});
                        } else {
                            mesh.Triangles.push_back({a, q, b});
                            mesh.Triangles.push_back({a, d, q});
                        }
                    }
                }
            }
        }
    }
    return mesh;
}

inline DecompositionMesh LPrism() { return CellSurface({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, 1.0f, 3); }

inline DecompositionMesh UnitCube() { return CellSurface({{0, 0, 0}}, 1.0f, 1); }

inline DecompositionMesh Tray()
{
    DecompositionMesh mesh;
    // Outer box corners and the inner cavity's, as a closed surface of 28 triangles.
    const float o = 0.6f, w = 0.05f, h = 0.2f;
    mesh.Vertices = {
        {0, 0, 0}, {o, 0, 0}, {o, 0, o}, {0, 0, o},                 // 0-3 outer bottom
        {0, h, 0}, {o, h, 0}, {o, h, o}, {0, h, o},                 // 4-7 outer rim
        {w, h, w}, {o - w, h, w}, {o - w, h, o - w}, {w, h, o - w}, // 8-11 inner rim
        {w, w, w}, {o - w, w, w}, {o - w, w, o - w}, {w, w, o - w}, // 12-15 cavity floor
    };
    auto quad = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        mesh.Triangles.push_back({a, b, c});
        mesh.Triangles.push_back({a, c, d});
    };
    quad(0, 1, 2, 3);                                                  // bottom, facing -y
    quad(0, 4, 5, 1), quad(1, 5, 6, 2), quad(2, 6, 7, 3), quad(3, 7, 4, 0); // outer walls
    quad(4, 8, 9, 5), quad(5, 9, 10, 6), quad(6, 10, 11, 7), quad(7, 11, 8, 4); // rim
    quad(8, 12, 13, 9), quad(9, 13, 14, 10), quad(10, 14, 15, 11), quad(11, 15, 12, 8); // inner walls
    quad(12, 15, 14, 13);                                              // cavity floor, facing +y
    return mesh;
}

inline DecompositionMesh FlatQuad()
{
    DecompositionMesh mesh;
    mesh.Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    mesh.Triangles = {{0, 2, 1}, {0, 3, 2}};
    return mesh;
}

inline bool IsConvex(const ConvexHullData& hull, float tolerance)
{
    for (const Detail::Plane& plane : Detail::FacePlanes(hull)) {
        for (const glm::vec3& v : hull.Vertices) {
            if (glm::dot(plane.Normal, glm::dvec3(v)) - plane.Offset > tolerance)
                return false;
        }
    }
    return true;
}

inline double UnionVolume(const std::vector<ConvexHullData>& hulls, const glm::vec3& lo, const glm::vec3& hi, int samples)
{
    std::vector<std::vector<Detail::Plane>> planes;
    for (const ConvexHullData& hull : hulls)
        planes.push_back(Detail::FacePlanes(hull));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int inside = 0;
    for (int s = 0; s < samples; ++s) {
        const glm::dvec3 p = glm::dvec3(lo) + glm::dvec3(unit(random), unit(random), unit(random)) * glm::dvec3(hi - lo);
        for (const std::vector<Detail::Plane>& hull : planes) {
            bool in = !hull.empty();
            for (const Detail::Plane& plane : hull) {
                if (glm::dot(plane.Normal, p) > plane.Offset) {
                    in = false;
                    break;
                }
            }
            if (in) {
                ++inside;
                break;
            }
        }
    }
    const glm::dvec3 e = glm::dvec3(hi - lo);
    return double(inside) / samples * e.x * e.y * e.z;
}

} // namespace Tovin::Testing

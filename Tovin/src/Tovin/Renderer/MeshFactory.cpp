/*
 * Generates vertices and triangles for simple shapes centred on the origin and registers each as a
 * memory-only static mesh. Every shape ends in the same step, which registers a mesh source and
 * then a mesh that refers to it by handle, so callers get one handle back, or 0 when the source
 * could not be registered. Capsules and cylinders stack rings of vertices along Y and turn the
 * finished result onto the requested axis. Solid shapes wind their triangles counter-clockwise
 * seen from outside.
 */
#include "Tovin/Renderer/MeshFactory.h"

#include <algorithm>
#include <cmath>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/Mesh.h"

namespace Tovin {

namespace {

constexpr float Pi = 3.1415927f;
constexpr float HalfPi = 1.5707964f;
constexpr float TwoPi = 6.2831855f;

AssetHandle Register(const std::vector<Vertex>& vertices, const std::vector<Index>& indices)
{
    Ref<MeshSource> source = Ref<MeshSource>::Create(vertices, indices, glm::mat4(1.0f));
    // The source has to be registered before the mesh is created, because the StaticMesh
    // constructor fetches it through the asset manager by this handle.
    const AssetHandle sourceHandle = AssetManager::AddMemoryOnlyAsset(source);
    if (sourceHandle == 0)
        return 0;
    return AssetManager::AddMemoryOnlyAsset(Ref<StaticMesh>::Create(sourceHandle));
}

// Capsules and cylinders are built along Y, then turned onto their axis.
glm::vec3 OntoAxis(const glm::vec3& v, uint32_t axis)
{
    // Both turns are pure rotations, so triangle winding survives them. +Y ends up at -X for axis
    // 0 and at -Z for axis 2; any other value leaves the shape along Y.
    if (axis == 0)
        return {-v.y, v.x, v.z};
    if (axis == 2)
        return {v.x, v.z, -v.y};
    return v;
}

Vertex MakeVertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& texCoord)
{
    Vertex vertex;
    vertex.Position = position;
    vertex.Normal = normal;
    vertex.TexCoord = texCoord;
    return vertex;
}

// S vertices around Y at height y; the first and last coincide. centreY names the hemisphere centre the
// normals point away from, or none for a side ring.
void AddRing(std::vector<Vertex>& vertices, uint32_t segments, float y, float radius, float v, const float* centreY)
{
    // Needs at least 2 segments, or this divides by zero. With 5 segments the vertices sit at 0,
    // 90, 180, 270 and 360 degrees; the doubled seam lets the texture run from u = 0 to u = 1
    // without wrapping back.
    const float step = 1.0f / float(segments - 1);
    for (uint32_t j = 0; j < segments; j++) {
        const float theta = (float(j) * TwoPi) * step;
        const glm::vec3 position(radius * std::cos(theta), y, radius * std::sin(theta));
        glm::vec3 normal = centreY ? glm::vec3(position.x, y - *centreY, position.z)
                                   : glm::vec3(std::cos(theta), 0.0f, std::sin(theta));
        normal = glm::normalize(normal);
        vertices.push_back(MakeVertex(position, normal, {float(j) * step, v}));
    }
}

} // namespace

AssetHandle MeshFactory::CreateBox(const glm::vec3& size)
{
    const glm::vec3 h = 0.5f * size;
    struct Face {
        glm::vec3 Corners[4];
        glm::vec3 Normal;
    };
    // Corners run counter-clockwise seen from outside the box. Each face has its own 4 vertices,
    // because a corner shared by three faces needs three different normals.
    const Face faces[6] = {
        {{{-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}}, {0, 0, 1}},
        {{{h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}}, {0, 0, -1}},
        {{{h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}}, {1, 0, 0}},
        {{{-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}}, {-1, 0, 0}},
        {{{-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}}, {0, 1, 0}},
        {{{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}}, {0, -1, 0}},
    };
    const glm::vec2 texCoords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<Vertex> vertices;
    std::vector<Index> indices;
    vertices.reserve(24);
    indices.reserve(12);
    for (uint32_t f = 0; f < 6; f++) {
        for (uint32_t i = 0; i < 4; i++)
            vertices.push_back(MakeVertex(faces[f].Corners[i], faces[f].Normal, texCoords[i]));
        // Face 1 uses vertices 4 to 7 and gives the triangles {4, 5, 6} and {6, 7, 4}.
        indices.push_back({4 * f, 4 * f + 1, 4 * f + 2});
        indices.push_back({4 * f + 2, 4 * f + 3, 4 * f});
    }
    return Register(vertices, indices);
}

AssetHandle MeshFactory::CreatePlane(const glm::vec2& size)
{
    const float w = 0.5f * size.x, d = 0.5f * size.y;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    std::vector<Vertex> vertices = {
        MakeVertex({-w, 0, -d}, up, {0, 0}), MakeVertex({w, 0, -d}, up, {1, 0}),
        MakeVertex({w, 0, d}, up, {1, 1}), MakeVertex({-w, 0, d}, up, {0, 1})};
    std::vector<Index> indices = {{0, 2, 1}, {2, 0, 3}}; // counter-clockwise seen from +Y
    return Register(vertices, indices);
}

// Each edge is a triangle whose last two indices are equal. It has no area, so it shows as a line
// when triangles are drawn in wireframe and covers nothing when they are filled. The normals are
// zero, so the mesh is not suited to lighting.
AssetHandle MeshFactory::CreateWireframeBox(const glm::vec3& size)
{
    const glm::vec3 h = 0.5f * size;
    const glm::vec3 none(0.0f);
    std::vector<Vertex> vertices;
    vertices.reserve(8);
    for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
        vertices.push_back(MakeVertex({corner.x * h.x, corner.y * h.y, -h.z}, none, {0, 0}));
    // Vertices 4 to 7 repeat 0 to 3 at +Z, so corner i and corner 4 + i are joined by an edge
    // along Z.
    for (size_t i = 0; i < 4; i++) {
        Vertex back = vertices[i];
        back.Position.z = h.z;
        vertices.push_back(back);
    }
    std::vector<Index> indices;
    indices.reserve(12);
    // The modulo closes the loop: the last edge runs from corner 3 back to corner 0.
    for (uint32_t i = 0; i < 4; i++)
        indices.push_back({i, (i + 1) % 4, (i + 1) % 4});
    for (uint32_t i = 0; i < 4; i++)
        indices.push_back({4 + i, 4 + (i + 1) % 4, 4 + (i + 1) % 4});
    for (uint32_t i = 0; i < 4; i++)
        indices.push_back({i, 4 + i, 4 + i});
    return Register(vertices, indices);
}

// A zero segment count would divide by zero: it makes an empty mesh instead.
AssetHandle MeshFactory::CreateSphere(float radius, uint32_t segments)
{
    const uint32_t n = segments;
    std::vector<Vertex> vertices;
    std::vector<Index> indices;
    if (n == 0)
        return Register(vertices, indices);
    vertices.reserve(size_t(n + 1) * (n + 1));
    indices.reserve(size_t(2) * n * n);
    // Rows run from the +Y pole (v = 1) to the -Y pole (v = 0). Each has n + 1 vertices, the last
    // repeating the first position with u = 1, and a pole row gathers all of its vertices at one
    // point.
    for (uint32_t r = 0; r <= n; r++) {
        const float phi = (float(r) * Pi) / float(n);
        const float y = radius * std::cos(phi);
        const float v = 1.0f - float(r) / float(n);
        for (uint32_t i = 0; i <= n; i++) {
            const float theta = (float(2 * i) * Pi) / float(n);
            const glm::vec3 normal(std::cos(theta) * std::sin(phi), std::cos(phi), std::sin(theta) * std::sin(phi));
            vertices.push_back(MakeVertex({radius * normal.x, y, radius * normal.z}, normal, {float(i) / float(n), v}));
        }
    }
    for (uint32_t r = 0; r < n; r++) {
        for (uint32_t j = 0; j < n; j++) {
            // With n = 4, r = 1 and j = 2, a is 7 and b, one row further down, is 12; the
            // triangles are {7, 8, 12} and {12, 8, 13}.
            const uint32_t a = r * (n + 1) + j;
            const uint32_t b = a + n + 1;
            // Counter-clockwise seen from outside.
            indices.push_back({a, a + 1, b});
            indices.push_back({b, a + 1, b + 1});
        }
    }
    return Register(vertices, indices);
}

// The height covers just the straight part: radius 0.5 and height 2 reach from -1.5 to 1.5. A
// negative height counts as 0, which leaves two hemispheres meeting at the centre. The segment
// count sets both the vertices per ring and the rings per hemisphere.
AssetHandle MeshFactory::CreateCapsule(float radius, float height, uint32_t axis, uint32_t segments)
{
    const uint32_t s = std::max(segments, 2u);
    const float h = std::max(0.0f, height / 2.0f);
    // There are 2s + 2 rings, so dividing by one less takes v from 0 on the first ring to 1 on the
    // last.
    const float ringCount = float(2 * s + 1);
    std::vector<Vertex> vertices;
    std::vector<Index> indices;
    vertices.reserve(size_t(s) * (2 * s + 2));
    indices.reserve(size_t(2) * (s - 1) * (2 * s + 1));
    const float bottom = -h, top = h;
    uint32_t ring = 0;
    for (uint32_t r = 0; r < s; r++, ring++) {
        // Climbs from -90 degrees and stops short of 0, because the side ring added after the loop
        // forms the rim. For s = 2 the angles are -90 and -45 here, then 45 and 90 in the upper
        // hemisphere.
        const float alpha = (float(r) / float(s)) * HalfPi - HalfPi;
        AddRing(vertices, s, radius * std::sin(alpha) - h, radius * std::cos(alpha), float(ring) / ringCount, &bottom);
    }
    AddRing(vertices, s, -h, radius, float(ring++) / ringCount, nullptr);
    AddRing(vertices, s, h, radius, float(ring++) / ringCount, nullptr);
    for (uint32_t k = 0; k < s; k++, ring++) {
        const float alpha = (float(k + 1) / float(s)) * HalfPi;
        AddRing(vertices, s, radius * std::sin(alpha) + h, radius * std::cos(alpha), float(ring) / ringCount, &top);
    }
    for (uint32_t r = 0; r <= 2 * s; r++) {
        // Stops one short of s, since the last vertex of a ring coincides with the first and the
        // strip is already closed.
        for (uint32_t j = 0; j + 1 < s; j++) {
            const uint32_t a = r * s + j;
            const uint32_t b = a + s;
            indices.push_back({a + 1, a, b + 1});
            indices.push_back({a, b, b + 1});
        }
    }
    for (Vertex& vertex : vertices) {
        vertex.Position = OntoAxis(vertex.Position, axis);
        vertex.Normal = OntoAxis(vertex.Normal, axis);
    }
    return Register(vertices, indices);
}

AssetHandle MeshFactory::CreateCylinder(float radius, float height, uint32_t axis, uint32_t segments)
{
    const uint32_t s = std::max(segments, 2u);
    const float h = height / 2.0f;
    std::vector<Vertex> vertices;
    std::vector<Index> indices;
    vertices.reserve(4 * s + 2);
    indices.reserve(6 * (s - 1));
    // The side has its own two rings with outward normals; the caps add their rims again with
    // normals along Y, which keeps the edge sharp in lighting. That makes 2s + 2(s + 1) = 4s + 2
    // vertices.
    AddRing(vertices, s, -h, radius, 0.0f, nullptr);
    AddRing(vertices, s, h, radius, 1.0f, nullptr);
    for (uint32_t j = 0; j + 1 < s; j++) {
        indices.push_back({j + 1, j, s + j + 1});
        indices.push_back({j, s + j, s + j + 1});
    }
    const float step = 1.0f / float(s - 1);
    auto addCap = [&](float y, const glm::vec3& normal, bool top) {
        // The rim follows the centre directly, at centre + 1 to centre + s. With s = 5 the side
        // takes 0 to 9, the bottom centre is 10 with its rim at 11 to 15, and the top centre is
        // 16.
        const uint32_t centre = uint32_t(vertices.size());
        vertices.push_back(MakeVertex({0.0f, y, 0.0f}, normal, {0.5f, 0.5f}));
        for (uint32_t j = 0; j < s; j++) {
            const float theta = (float(j) * TwoPi) * step;
            const float c = std::cos(theta), sn = std::sin(theta);
            vertices.push_back(MakeVertex({radius * c, y, radius * sn}, normal, {c * 0.5f + 0.5f, sn * 0.5f + 0.5f}));
        }
        for (uint32_t k = 1; k < s; k++) {
            // Rim angles grow from +X towards +Z, which is clockwise seen from above, so the top
            // cap swaps its last two indices to face +Y.
            if (top)
                indices.push_back({centre, centre + k + 1, centre + k});
            else
                indices.push_back({centre, centre + k, centre + k + 1});
        }
    };
    addCap(-h, {0.0f, -1.0f, 0.0f}, false);
    addCap(h, {0.0f, 1.0f, 0.0f}, true);
    // Turned last, so the rings and caps above can be written for Y alone; normals must turn with
    // the positions to stay perpendicular to the surface.
    for (Vertex& vertex : vertices) {
        vertex.Position = OntoAxis(vertex.Position, axis);
        vertex.Normal = OntoAxis(vertex.Normal, axis);
    }
    return Register(vertices, indices);
}

} // namespace Tovin

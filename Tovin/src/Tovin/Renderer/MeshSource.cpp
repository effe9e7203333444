/*
 * Builds a whole mesh source in one constructor call from vertices, triangles and a transform. The
 * triangles are filtered first, and the submesh's index count, the index buffer and the triangle
 * cache are all taken from what is left. The bounds come last, from the vertex positions alone,
 * without the transform.
 */
#include "Tovin/Renderer/MeshSource.h"

#include <algorithm>
#include <limits>

#include "Tovin/Core/Log.h"

namespace Tovin {

MeshSource::MeshSource(const std::vector<Vertex>& vertices, const std::vector<Index>& indices, const glm::mat4& transform)
    : m_Vertices(vertices)
{
    // Drawn first because the error below names the source by it.
    Handle = UUID();
    // The triangle cache and the GPU read the vertices each index names, so a triangle past the list is
    // left out.
    const uint32_t vertexCount = uint32_t(vertices.size());
    m_Indices.reserve(indices.size());
    size_t dropped = 0, firstBad = 0;
    uint32_t firstBadIndex = 0;
    for (size_t i = 0; i < indices.size(); i++) {
        const Index& triangle = indices[i];
        // One comparison covers all three corners: with 4 vertices, (0, 2, 3) has largest 3 and
        // stays, (1, 2, 4) has largest 4 and goes.
        const uint32_t largest = std::max({triangle.V1, triangle.V2, triangle.V3});
        if (largest < vertexCount) {
            m_Indices.push_back(triangle);
        } else if (dropped++ == 0) {
            firstBad = i;
            firstBadIndex = largest;
        }
    }
    if (dropped > 0)
        TV_CORE_ERROR_TAG("Mesh", "Mesh source {0}: triangle {1} names vertex {2}, past its {3} vertices; {4} such "
                          "triangle(s) dropped", uint64_t(Handle), firstBad, firstBadIndex, vertexCount, dropped);

    Submesh& submesh = m_Submeshes.emplace_back();
    submesh.IndexCount = uint32_t(m_Indices.size() * 3);
    submesh.VertexCount = vertexCount;
    submesh.Transform = transform;

    std::vector<RenderVertex> renderVertices(m_Vertices.size());
    for (size_t i = 0; i < m_Vertices.size(); i++)
        renderVertices[i] = BuildRenderVertex(m_Vertices[i]);
    m_VertexBuffer = Ref<VertexBuffer>::Create(Buffer(renderVertices.data(), renderVertices.size() * sizeof(RenderVertex)));
    m_IndexBuffer = Ref<IndexBuffer>::Create(Buffer(m_Indices.data(), m_Indices.size() * sizeof(Index)));

    // The one submesh is number 0 with BaseVertex 0, so its triangle indices address m_Vertices
    // directly.
    std::vector<Triangle>& triangles = m_TriangleCache[0];
    triangles.reserve(m_Indices.size());
    for (const Index& triangle : m_Indices)
        triangles.push_back({m_Vertices[triangle.V1], m_Vertices[triangle.V2], m_Vertices[triangle.V3]});

    constexpr float Largest = std::numeric_limits<float>::max();
    // Inverted limits let the first vertex set both corners; with no vertices they stay inverted.
    m_BoundingBox.Min = glm::vec3(Largest);
    m_BoundingBox.Max = glm::vec3(-Largest);
    for (const Vertex& vertex : m_Vertices) {
        m_BoundingBox.Min = glm::min(m_BoundingBox.Min, vertex.Position);
        m_BoundingBox.Max = glm::max(m_BoundingBox.Max, vertex.Position);
    }
    submesh.BoundingBox = m_BoundingBox;
}

} // namespace Tovin

/*
 * Copies the vertices a Renderer2D has staged on the CPU into plain vectors, so tests can check
 * what was drawn without reading back an image. The typed helpers pair each vertex type with its
 * batch kind and go through StagedVertices.
 */
#pragma once

#include <vector>

#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Renderer2D.h"

namespace Tovin::Testing {

// The vertices of one kind written into a Renderer2D's staging blocks since its BeginScene, batch by batch.
template <typename Vertex>
std::vector<Vertex> StagedVertices(const Renderer2D& renderer, Renderer2DBatchKind kind)
{
    // Vertex must be the type this kind's batches hold: the cast below reinterprets raw bytes and
    // checks nothing.
    const Renderer2DBatchSet& set = renderer.GetBatchSet(kind);
    const uint32_t frame = Renderer::GetCurrentFrameIndex();
    std::vector<Vertex> vertices;
    for (uint32_t i = 0; i < set.GetBatches().size(); i++) {
        const auto* first = reinterpret_cast<const Vertex*>(set.GetBatches()[i].Staging[frame].Data);
        // Bytes become a vertex count: 96 written bytes of a 32-byte vertex give 3. A batch with
        // nothing written adds nothing.
        vertices.insert(vertices.end(), first, first + set.WrittenBytes(i, frame) / sizeof(Vertex));
    }
    return vertices;
}

inline std::vector<QuadVertex> StagedQuads(const Renderer2D& renderer)
{
    return StagedVertices<QuadVertex>(renderer, Renderer2DBatchKind::Quad);
}
inline std::vector<TextVertex> StagedGlyphs(const Renderer2D& renderer)
{
    return StagedVertices<TextVertex>(renderer, Renderer2DBatchKind::Text);
}
inline std::vector<LineVertex> StagedLines(const Renderer2D& renderer, bool onTop = false)
{
    return StagedVertices<LineVertex>(renderer, onTop ? Renderer2DBatchKind::OnTopLine : Renderer2DBatchKind::Line);
}

} // namespace Tovin::Testing

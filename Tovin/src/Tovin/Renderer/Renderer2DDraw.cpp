/*
 * Turns 2D shapes into vertices written into the current batch of the matching kind. The quad and
 * line draws share one path: get a batch with room, write the vertices, then count the primitive,
 * which is what moves the selection on once the batch is full. Circles and rectangles have no
 * batch kind of their own; they are built from DrawLine calls and so show up in the line
 * statistics.
 */
#include "Tovin/Renderer/Renderer2D.h"

#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/Renderer.h"

namespace Tovin {

namespace {
    constexpr glm::vec4 kQuadVertexPositions[4] = { { -0.5f, -0.5f, 0.0f, 1.0f }, { -0.5f, 0.5f, 0.0f, 1.0f },
                                                    { 0.5f, 0.5f, 0.0f, 1.0f }, { 0.5f, -0.5f, 0.0f, 1.0f } };
    constexpr glm::vec2 kQuadTexCoords[4] = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f } };

    // The quad's four vertices at transform x kQuadVertexPositions[i], without the full products: the corners
    // are the translation plus or minus half the x and y axes, summed in the product's order (the z term adds
    // 0), so the results are the same. Each vertex is written whole from registers.
    [[gnu::always_inline]] inline void WriteQuad(QuadVertex* vertices, const glm::mat4& transform,
                                                 const glm::vec4& color, const glm::vec2 (&texCoords)[4],
                                                 float texIndex, float tilingFactor)
    {
        // Only the xyz of the columns is read, so the transform has to be affine. A scale of 2 at
        // (5, 0, 0) gives half axes of length 1 and puts vertex 0 at (4, -1, 0).
        const glm::vec3 x = glm::vec3(transform[0]) * 0.5f, y = glm::vec3(transform[1]) * 0.5f;
        const glm::vec3 t = glm::vec3(transform[3]);
        vertices[0] = { (-x - y) + t, color, texCoords[0], texIndex, tilingFactor };
        vertices[1] = { (-x + y) + t, color, texCoords[1], texIndex, tilingFactor };
        vertices[2] = { (x + y) + t, color, texCoords[2], texIndex, tilingFactor };
        vertices[3] = { (x - y) + t, color, texCoords[3], texIndex, tilingFactor };
    }
}

Renderer2DBatch& Renderer2D::WriteBatch(Renderer2DBatchKind kind)
{
    Renderer2DBatchSet& set = Set(kind);
    // Null after a reset or once the batch is full; the selection below may then add a batch,
    // whose GPU bytes go into the running total.
    if (Renderer2DBatch* batch = set.CurrentWriteBatch())
        return *batch;
    return set.SelectWriteBatch(m_FramesInFlight, m_SceneFrame, &m_GpuBufferBytes);
}

void Renderer2D::DrawQuad(const glm::mat4& transform, const glm::vec4& color)
{
    // A plain quad uses slot 0, which every quad batch has filled from the start, so it needs no
    // slot search and cannot meet a full table.
    QuadVertex* vertices = WriteVertices<QuadVertex>(WriteBatch(Renderer2DBatchKind::Quad), 4);
    WriteQuad(vertices, transform, color, kQuadTexCoords, 0.0f, 1.0f);
    Set(Renderer2DBatchKind::Quad).CountPrimitive();
    m_Statistics.QuadCount++;
}

void Renderer2D::DrawTexturedQuad(const glm::mat4& transform, const Ref<Texture2D>& texture, float tilingFactor,
                                  const glm::vec4& tintColor, const glm::vec2& uv0, const glm::vec2& uv1)
{
    // A texture is the same as a slot's when it draws the same GPU image.
    const auto sameImage = [](const Ref<Texture2D>& slot, const Ref<Texture2D>& candidate) {
        // A null on either side matches nothing, which also keeps GetImage from being called on
        // null.
        return slot && candidate && slot->GetImage() == candidate->GetImage();
    };
    Renderer2DBatchSet& set = Set(Renderer2DBatchKind::Quad);
    Renderer2DBatch* batch = &WriteBatch(Renderer2DBatchKind::Quad);
    // The search starts at the set's first slot, so the reserved one is never matched or replaced.
    // With a first slot of 1, a batch takes 31 different images and the next one returns -1.
    int32_t slot = Renderer2DBatchSet::FindOrTakeSlot(*batch, texture, set.GetFirstSlot(), sameImage);
    if (slot < 0) {
        // The batch's slot table is full: the quad opens the next batch, which has a table of its own.
        set.SkipToNextBatch();
        // The batch must be fetched again: the skip changed the selection, and adding a batch can
        // move the others in memory.
        batch = &WriteBatch(Renderer2DBatchKind::Quad);
        slot = Renderer2DBatchSet::FindOrTakeSlot(*batch, texture, set.GetFirstSlot(), sameImage);
    }
    // Same corner order as kQuadTexCoords: uv0 = (0, 0) and uv1 = (1, 1) give exactly that table.
    const glm::vec2 texCoords[4] = { { uv0.x, uv0.y }, { uv1.x, uv0.y }, { uv1.x, uv1.y }, { uv0.x, uv1.y } };
    WriteQuad(WriteVertices<QuadVertex>(*batch, 4), transform, tintColor, texCoords, float(slot), tilingFactor);
    set.CountPrimitive();
    m_Statistics.QuadCount++;
}

void Renderer2D::DrawQuadBillboard(const glm::vec3& position, const glm::vec2& size, const glm::vec4& color)
{
    // The rows of the view rotation are the camera's axes in world space, because the inverse of a
    // rotation is its transpose. This holds while the view matrix carries no scale.
    const glm::vec3 right(m_View[0][0], m_View[1][0], m_View[2][0]);
    const glm::vec3 up(m_View[0][1], m_View[1][1], m_View[2][1]);
    QuadVertex* vertices = WriteVertices<QuadVertex>(WriteBatch(Renderer2DBatchKind::Quad), 4);
    for (int i = 0; i < 4; i++) {
        // For a size of (2, 1), corner 2 lies at position + right * 1 + up * 0.5.
        const glm::vec3 corner = position + right * (kQuadVertexPositions[i].x * size.x) + up * (kQuadVertexPositions[i].y * size.y);
        vertices[i] = { corner, color, kQuadTexCoords[i], 0.0f, 1.0f };
    }
    Set(Renderer2DBatchKind::Quad).CountPrimitive();
    m_Statistics.QuadCount++;
}

void Renderer2D::DrawLine(const glm::vec3& p0, const glm::vec3& p1, const glm::vec4& color, bool onTop)
{
    const Renderer2DBatchKind kind = onTop ? Renderer2DBatchKind::OnTopLine : Renderer2DBatchKind::Line;
    LineVertex* vertices = WriteVertices<LineVertex>(WriteBatch(kind), 2);
    vertices[0] = { p0, color };
    vertices[1] = { p1, color };
    Set(kind).CountPrimitive();
    m_Statistics.LineCount++;
}

void Renderer2D::DrawCircleWithTransform(const glm::mat4& transform, const glm::vec4& color, bool onTop)
{
    constexpr int kSegments = 32;
    const auto point = [&](int k) {
        // A full turn times k / 32, so k = 8 is a quarter turn. The points lie on a unit circle in
        // the XY plane, and the transform supplies radius and placement.
        const float angle = float(k) * 6.2831855f * 0.03125f;
        return glm::vec3(transform * glm::vec4(std::cos(angle), std::sin(angle), 0.0f, 1.0f));
    };
    // The modulo joins point 31 back to point 0 itself rather than to an angle of a full turn, so
    // the loop closes without a rounding gap.
    for (int i = 0; i < kSegments; i++)
        DrawLine(point(i), point((i + 1) % kSegments), color, onTop);
}

void Renderer2D::DrawCircle(const glm::vec3& position, const glm::vec3& rotation, float radius, const glm::vec4& color, bool onTop)
{
    // Applied to a point from right to left: scale, then the rotations about z, y and x, then the
    // translation. The angles are in radians.
    const glm::mat4 transform = glm::translate(glm::mat4(1.0f), position) *
                                glm::rotate(glm::mat4(1.0f), rotation.x, { 1.0f, 0.0f, 0.0f }) *
                                glm::rotate(glm::mat4(1.0f), rotation.y, { 0.0f, 1.0f, 0.0f }) *
                                glm::rotate(glm::mat4(1.0f), rotation.z, { 0.0f, 0.0f, 1.0f }) *
                                glm::scale(glm::mat4(1.0f), glm::vec3(radius));
    DrawCircleWithTransform(transform, color, onTop);
}

void Renderer2D::DrawRect(const glm::vec3& position, const glm::vec2& size, float rotation, const glm::vec4& color, bool onTop)
{
    const glm::mat4 transform = glm::translate(glm::mat4(1.0f), position) *
                                glm::rotate(glm::mat4(1.0f), rotation, { 0.0f, 0.0f, 1.0f }) *
                                glm::scale(glm::mat4(1.0f), { size.x, size.y, 1.0f });
    glm::vec3 corners[4];
    for (int i = 0; i < 4; i++)
        corners[i] = glm::vec3(transform * kQuadVertexPositions[i]);
    // The corners run around the outline, so each joins the next and the modulo closes the last
    // edge from corner 3 to corner 0.
    for (int i = 0; i < 4; i++)
        DrawLine(corners[i], corners[(i + 1) % 4], color, onTop);
}

void Renderer2D::DrawRect(const glm::vec2& position, const glm::vec2& size, float rotation, const glm::vec4& color, bool onTop)
{
    DrawRect(glm::vec3(position, 0.0f), size, rotation, color, onTop);
}

} // namespace Tovin

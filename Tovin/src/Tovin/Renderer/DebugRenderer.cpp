/*
 * Records debug drawing as closures instead of drawing at once; a Renderer2D is supplied only when
 * the queue is replayed.
 */
#include "Tovin/Renderer/DebugRenderer.h"

#include "Tovin/Renderer/Renderer2D.h"

namespace Tovin {

void DebugRenderer::DrawLine(const glm::vec3& p0, const glm::vec3& p1, const glm::vec4& color, bool onTop)
{
    m_RenderQueue.emplace_back([p0, p1, color, onTop](const Ref<Renderer2D>& renderer) { renderer->DrawLine(p0, p1, color, onTop); });
}

void DebugRenderer::DrawCircle(const glm::vec3& position, const glm::vec3& rotation, float radius, const glm::vec4& color, bool onTop)
{
    m_RenderQueue.emplace_back([position, rotation, radius, color, onTop](const Ref<Renderer2D>& renderer) {
        renderer->DrawCircle(position, rotation, radius, color, onTop);
    });
}

void DebugRenderer::DrawQuadBillboard(const glm::vec3& position, const glm::vec2& size, const glm::vec4& color)
{
    m_RenderQueue.emplace_back(
        [position, size, color](const Ref<Renderer2D>& renderer) { renderer->DrawQuadBillboard(position, size, color); });
}

void DebugRenderer::SetLineWidth(float width)
{
    // The width change takes its place in the queue among the draws, so lines asked for earlier
    // are replayed before it.
    m_RenderQueue.emplace_back([width](const Ref<Renderer2D>& renderer) { renderer->SetLineWidth(width); });
}

} // namespace Tovin

/*
 * Queues each line as a command holding copies of its arguments, to run on whichever Renderer2D it
 * is given.
 */
#include "Tovin/Renderer/DebugRenderer.h"

#include "Tovin/Renderer/Renderer2D.h"

namespace Tovin {

void DebugRenderer::DrawLine(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color)
{
    m_Commands.push_back([from, to, color](const Ref<Renderer2D>& renderer2D) { renderer2D->DrawLine(from, to, color); });
}

} // namespace Tovin

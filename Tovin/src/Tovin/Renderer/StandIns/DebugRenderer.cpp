#include "Tovin/Renderer/DebugRenderer.h"

namespace Tovin {

// Nothing is drawn yet: the lines stay queued until the next ClearCommands.
void DebugRenderer::DrawLine(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color)
{
    m_Lines.push_back({from, to, color});
}

void DebugRenderer::ClearCommands() { m_Lines.clear(); }

} // namespace Tovin

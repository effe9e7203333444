#include "Tovin/Renderer/Renderer2D.h"

namespace Tovin {

void Renderer2D::DrawRect(const glm::vec3& position, const glm::vec2& size, float rotation, const glm::vec4& color, bool)
{
    m_Recorded.push_back({RecordedShape::Kind::Rect, position, {0.0f, 0.0f, rotation}, size, color});
}

void Renderer2D::DrawRect(const glm::vec2& position, const glm::vec2& size, float rotation, const glm::vec4& color,
                          bool onTop)
{
    DrawRect(glm::vec3(position, 0.0f), size, rotation, color, onTop);
}

void Renderer2D::DrawCircle(const glm::vec3& position, const glm::vec3& rotation, float radius, const glm::vec4& color,
                            bool)
{
    m_Recorded.push_back({RecordedShape::Kind::Circle, position, rotation, {radius, radius}, color});
}

} // namespace Tovin

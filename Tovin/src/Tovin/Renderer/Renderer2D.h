#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"

namespace Tovin {

// Batched 2D drawing of a scene renderer. Until the 2D batches are built, the drawing calls are
// recorded by a temporary body so callers can be checked.
class Renderer2D : public RefCounted {
public:
    // Rotated rectangle outline of `size` (full extents) about `position`, rotated about Z.
    void DrawRect(const glm::vec3& position, const glm::vec2& size, float rotation, const glm::vec4& color,
                  bool onTop = false);
    void DrawRect(const glm::vec2& position, const glm::vec2& size, float rotation, const glm::vec4& color,
                  bool onTop = false);
    // Circle outline placed by position, Euler rotation and radius.
    void DrawCircle(const glm::vec3& position, const glm::vec3& rotation, float radius, const glm::vec4& color,
                    bool onTop = false);

    struct RecordedShape {
        enum class Kind { Rect, Circle } Shape;
        glm::vec3 Position;
        glm::vec3 Rotation; // Rect: z only
        glm::vec2 Size;     // Rect: full size; Circle: (radius, radius)
        glm::vec4 Color;
    };
    const std::vector<RecordedShape>& GetRecordedShapes() const { return m_Recorded; }

private:
    std::vector<RecordedShape> m_Recorded;
};

} // namespace Tovin

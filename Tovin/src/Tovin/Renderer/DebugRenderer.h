#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace Tovin {

// The scene renderer's queue of debug shapes, drawn with the next frame.
class DebugRenderer {
public:
    struct Line {
        glm::vec3 From;
        glm::vec3 To;
        glm::vec4 Color;
    };

    void DrawLine(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color);
    // The lines queued since the last ClearCommands, in order.
    const std::vector<Line>& GetLines() const { return m_Lines; }
    void ClearCommands();

private:
    std::vector<Line> m_Lines;
};

} // namespace Tovin

#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"

// Stand-ins for the scene renderer and its debug renderer, only as far as the scene's debug drawing
// uses them: drawn lines are recorded.
namespace Tovin::SceneStandIns {

class DebugRenderer {
public:
    struct Line {
        glm::vec3 From;
        glm::vec3 To;
        glm::vec4 Color;
    };

    void DrawLine(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color) { m_Lines.push_back({from, to, color}); }
    const std::vector<Line>& GetLines() const { return m_Lines; }
    void ClearCommands() { m_Lines.clear(); }

private:
    std::vector<Line> m_Lines;
};

class SceneRenderer : public RefCounted {
public:
    struct Options {
        bool ShowGrid = true;
        bool ShowPhysicsColliders = false;
        uint32_t PhysicsCollidersView = 0; // 0: selected entities only, else all
        bool ShowMujocoColliders = false;
        uint32_t MujocoCollidersView = 1;
        bool ShowSelectionSkeleton = false;
    };

    Options& GetOptions() { return m_Options; }
    DebugRenderer& GetDebugRenderer() { return m_DebugRenderer; }

private:
    Options m_Options;
    DebugRenderer m_DebugRenderer;
};

} // namespace Tovin::SceneStandIns

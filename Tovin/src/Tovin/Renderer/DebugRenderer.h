#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"

namespace Tovin {

class Renderer2D;

// The scene renderer's queue of debug draw commands, replayed in order through a Renderer2D by the scene
// that draws the next frame. Main thread.
class DebugRenderer {
public:
    using Command = std::function<void(const Ref<Renderer2D>&)>;

    void DrawLine(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color);
    void Submit(Command command) { m_Commands.push_back(std::move(command)); }

    // The commands queued since the last ClearCommands, in order.
    const std::vector<Command>& GetCommands() const { return m_Commands; }
    // Destroys the queued commands.
    void ClearCommands() { m_Commands.clear(); }

private:
    std::vector<Command> m_Commands;
};

} // namespace Tovin

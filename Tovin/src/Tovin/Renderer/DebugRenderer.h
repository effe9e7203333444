#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"

namespace Tovin {

class Renderer2D;

// A queue of debug draw requests, each a callable with its own copy of the arguments, replayed in
// request order through a Renderer2D by the scene that draws the next frame. Main thread; no lock.
class DebugRenderer : public RefCounted {
public:
    using RenderQueue = std::vector<std::function<void(const Ref<Renderer2D>&)>>;

    void DrawLine(const glm::vec3& p0, const glm::vec3& p1, const glm::vec4& color, bool onTop = false);
    void DrawCircle(const glm::vec3& position, const glm::vec3& rotation, float radius, const glm::vec4& color,
                    bool onTop = false);
    void DrawQuadBillboard(const glm::vec3& position, const glm::vec2& size, const glm::vec4& color);
    void SetLineWidth(float width);

    // The requests since the last ClearRenderQueue, in order.
    const RenderQueue& GetRenderQueue() const { return m_RenderQueue; }
    // Destroys the queued requests; the queue keeps its capacity.
    void ClearRenderQueue() { m_RenderQueue.clear(); }

private:
    RenderQueue m_RenderQueue;
};

} // namespace Tovin

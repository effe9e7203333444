#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

class Scene;

// One fixture a 2D segment crosses: its entity, where the segment enters it, the surface normal there
// and the distance from the segment's start.
struct Raycast2DResult {
    Entity HitEntity;
    glm::vec2 Point = {0.0f, 0.0f};
    glm::vec2 Normal = {0.0f, 0.0f};
    float Distance = 0.0f;
};

// Queries of a playing scene's Box2D world. Main thread.
class Physics2D {
public:
    // Every fixture the segment from point1 to point2 crosses, in Box2D's report order (not by distance);
    // empty when the scene has no Box2D world.
    static std::vector<Raycast2DResult> Raycast(const Ref<Scene>& scene, const glm::vec2& point1, const glm::vec2& point2);
};

} // namespace Tovin

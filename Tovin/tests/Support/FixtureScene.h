#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {

// The renderer's fixture scene, built in memory: a green ground slab, a grey crate on it, the sample's sun and a
// red point light, no sky light, seen by a camera at (0, 3, 6) looking at (0, 0.5, 0) over a 256 x 144 viewport.
// Its materials are memory-only assets, so an active asset manager is needed while it is built.
struct FixtureScene {
    static constexpr uint32_t Width = 256, Height = 144;

    Ref<Tovin::Scene> Scene;
    Entity Camera;
    Entity Sun;
    glm::mat4 View = glm::mat4(1.0f);

    // The pixel a world point lands on through the fixture camera, rows from the top.
    glm::ivec2 Project(const glm::vec3& point) const;
};

FixtureScene CreateFixtureScene();

// Mean colour of the 5 x 5 pixels around a pixel of a Width x Height picture of 8-bit channels, rows from the top,
// `channels` bytes per pixel (the first three are read).
glm::vec3 FixtureRegion(const uint8_t* picture, uint32_t channels, glm::ivec2 centre);

} // namespace Tovin::Testing

#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace Tovin {

// Global physics settings, read from the project file before any physics scene exists.
struct PhysicsSettings {
    float FixedTimestep = 1.0f / 60.0f;                // seconds
    glm::vec3 Gravity = { 0.0f, -9.81f, 0.0f };        // m/s^2; the 2D world uses y
    uint32_t PositionSolverIterations = 2;             // per physics-scene step
    uint32_t VelocitySolverIterations = 10;
    uint32_t Reserved = 5700;                          // carried by the project file, read by nothing

    static PhysicsSettings& Get(); // main thread while the project is read; physics scenes read it later
};

} // namespace Tovin

#pragma once

#include <glm/vec3.hpp>

#include "Tovin/Core/UUID.h"
#include "Tovin/Math/JPLPosition.h"

namespace Tovin {

// One audio object's transform as the scene's audio pass sends it, a batch per frame.
struct SoundSourcePositionUpdate {
    UUID ObjectID = 0;
    JPL::Position Position;
    glm::vec3 Velocity { 0.0f }; // metres per second
};

// One audio object's multipliers, sent for every audio object every frame.
struct SoundSourceParametersUpdate {
    UUID ObjectID = 0;
    float Volume = 1.0f;
    float Pitch = 1.0f;
};

} // namespace Tovin

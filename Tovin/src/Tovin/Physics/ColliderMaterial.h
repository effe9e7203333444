#pragma once

namespace Tovin {

// The surface of a collision shape (8 bytes; scripts pass it as is).
struct ColliderMaterial {
    float Friction = 0.5f;
    float Restitution = 0.15f;
};

} // namespace Tovin

#pragma once

#include <glm/vec3.hpp>

namespace JPL {

// The transform the spatial audio layer places listeners and sources with: nine floats, in this order.
struct Position {
    glm::vec3 Location{0.0f, 0.0f, 0.0f};
    glm::vec3 Up{0.0f, 1.0f, 0.0f};
    glm::vec3 Forward{0.0f, 0.0f, -1.0f};
};

// Exact comparison, value by value: a NaN makes two transforms differ.
inline bool operator==(const Position& a, const Position& b)
{
    return a.Location == b.Location && a.Up == b.Up && a.Forward == b.Forward;
}

} // namespace JPL

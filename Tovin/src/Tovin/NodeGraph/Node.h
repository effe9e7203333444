#pragma once

#include <glm/vec4.hpp>

#include "Tovin/Core/UUID.h"

namespace Tovin {

// A design-time node of a graph document. Graph assets own their nodes and destroy them through this base;
// the node model itself (pins, kinds, positions) comes with the graph documents.
class Node {
public:
    UUID ID = 0;

    virtual ~Node() = default;
};

// A link from an output pin to an input pin, held by value in a graph's link list.
struct Link {
    UUID ID;
    UUID StartPinID = 0;
    UUID EndPinID = 0;
    glm::vec4 Color { 1.0f, 1.0f, 1.0f, 1.0f };

    Link(UUID startPinID, UUID endPinID) : StartPinID(startPinID), EndPinID(endPinID) {}
};

} // namespace Tovin

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "Tovin/Core/UUID.h"

namespace Tovin {

class Pin;

// How a node is drawn and stored; stored by name ("Blueprint", "Simple", "Comment", "Subroutine").
enum class NodeType : int32_t { Blueprint = 0, Simple = 1, Comment = 2, Subroutine = 3 };

// A design-time node of a graph document. A node owns its pins; graph assets own their nodes and destroy
// them through this base.
class Node {
public:
    UUID ID;                     // also the ID of the sub-graph the node owns, if any
    std::string Category;        // the catalogue category it was made from
    std::string Name;            // the node type's display name (a comment's text)
    std::string Description;
    std::vector<Pin*> Inputs;    // owned
    std::vector<Pin*> Outputs;   // owned
    glm::vec4 Color { 1.0f };
    NodeType Type = NodeType::Blueprint;
    glm::vec2 Size { 0.0f };     // comment nodes only
    int32_t ExecutionOrder = -1; // -1 while not numbered

    Node(std::string_view name, const glm::vec4& color) : Name(name), Color(color) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node();

    virtual int32_t GetNodeKind() const { return m_NodeKind; }

protected:
    int32_t m_NodeKind = -1;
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

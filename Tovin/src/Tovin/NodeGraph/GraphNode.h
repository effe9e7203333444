#pragma once

#include "Tovin/NodeGraph/Node.h"

namespace Tovin::Nodes {

// The node of animation and motion graphs: the base record plus the blend-space settings and the state a
// state machine starts in. Its kind follows from Category and Name:
// 1 state machine, 2 state, 3 quick state, 4 transition, 5 blend space, 6 conditional blend, 7 one shot,
// 0 any other; -1 for an unknown name in the "StateMachine" category (worked out again on every call).
class GraphNode : public Node {
public:
    bool IsEntryState = false;
    glm::vec2 Offset { 0.0f };                  // position of a blend-space vertex
    glm::vec2 Scale { 0.0f };                   // blend space
    glm::vec2 LerpSecondsPerUnit { 0.2f, 0.2f }; // blend space, x and y axis
    bool ShowDetails = false;                   // blend space

    using Node::Node;

    int32_t GetNodeKind() const override;

private:
    mutable int32_t m_CachedKind = -1;
};

} // namespace Tovin::Nodes

namespace Tovin::AnimationGraph::Types {
class Node : public Nodes::GraphNode {
public:
    using GraphNode::GraphNode;
};
} // namespace Tovin::AnimationGraph::Types

namespace Tovin::MotionGraph::Types {
class Node : public Nodes::GraphNode {
public:
    using GraphNode::GraphNode;
};
} // namespace Tovin::MotionGraph::Types

namespace Tovin::SoundGraph::SGTypes {
class SGNode : public Tovin::Node {
public:
    using Tovin::Node::Node;
    int32_t GetNodeKind() const override { return 0; }
};
} // namespace Tovin::SoundGraph::SGTypes

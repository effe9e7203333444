/*
 * Derives a node's kind from its category and name on first request and caches it in the node.
 */
#include "Tovin/NodeGraph/GraphNode.h"

namespace Tovin::Nodes {

namespace {
    int32_t ClassifyNode(const std::string& category, const std::string& name)
    {
        // The category decides first: "Blend Space" gives -1 in here but 5 outside, and "State"
        // gives 2 in here but 0 outside.
        if (category == "StateMachine") {
            if (name == "State Machine")
                return 1;
            if (name == "State")
                return 2;
            if (name == "Quick State")
                return 3;
            if (name == "Transition")
                return 4;
            return -1;
        }
        if (name == "State Machine")
            return 1;
        if (name == "Blend Space")
            return 5;
        if (name == "Conditional Blend")
            return 6;
        if (name == "One Shot")
            return 7;
        return 0;
    }
}

int32_t GraphNode::GetNodeKind() const
{
    // Any other kind, 0 included, stays cached even if Name or Category changes later.
    if (m_CachedKind != -1)
        return m_CachedKind;
    // The -1 of an unknown state-machine name is not kept, so a renamed node is classified afresh.
    m_CachedKind = ClassifyNode(Category, Name);
    return m_CachedKind;
}

} // namespace Tovin::Nodes

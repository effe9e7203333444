#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Tovin/NodeGraph/GraphAsset.h"
#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/PropertyNodes.h"

namespace Tovin {

// Where animation and motion graph documents differ: the registry, the pin types and the older forms only
// motion files have.
struct GraphDocumentKind {
    bool IsMotion;
    const char* TargetKey; // "Mesh" / "Model"
    std::array<std::string_view, 10> PinTypeNames;
    const Nodes::NodeCatalogue& (*Main)();
    const Nodes::NodeCatalogue& (*StateMachine)();
    const Nodes::NodeCatalogue& (*Transition)();
    const Nodes::NodeCatalogue& (*BlendSpace)();
    Pin* (*CreatePin)(int pinType, std::string_view name);
    Node* (*CreateStateTransitionNode)();
    // The asset is the kind's own asset class.
    Node* (*SpawnPropertyNode)(const GraphAssetBase& asset, std::string_view name, PropertyKind kind, std::optional<bool> isGetter);
};

const GraphDocumentKind& AnimationDocumentKind();
const GraphDocumentKind& MotionDocumentKind();

} // namespace Tovin

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <glm/vec4.hpp>

#include "Tovin/GraphValue/Value.h"
#include "Tovin/NodeGraph/Node.h"

namespace Tovin {

class AnimationGraphAsset;
class MotionGraphAsset;
class Pin;
class PropertySet;

enum class PropertyKind : uint8_t { Invalid = 0, Input = 1, Output = 2, LocalVariable = 3 };

namespace Nodes {
    // What a graph kind gives a property node: its node class, pin factory, pin-type rule and colours.
    struct PropertyNodeKind {
        Node* (*MakeNode)(std::string_view name, const glm::vec4& colour);
        Pin* (*CreatePin)(int pinType, std::string_view name);
        int (*PinTypeOf)(const GraphValue::ValueView& value);
        uint32_t (*ColourOf)(int pinType);
        bool RefusesVoid; // the sound graph refuses an empty value unless for a local-variable getter or setter
        bool FlaglessLocalReads = false; // a local-variable node made without the getter flag reads the variable
    };

    // The node that stands for one entry of `set` (the set of `kind`): an output pin for an input and for a
    // local-variable getter, an input pin otherwise. Null for a kind outside 1 to 3 (silently) and, after an
    // error on the core log, for a name the set lacks.
    Node* SpawnPropertyNode(const PropertyNodeKind& nodeKind, const PropertySet* set, std::string_view name, PropertyKind kind,
                            std::optional<bool> isGetter);
}

namespace AnimationGraph {
    // The getter flag only for local variables: true for a getter, false for a setter.
    Node* SpawnGraphPropertyNode(const AnimationGraphAsset& asset, std::string_view name, PropertyKind kind,
                                 std::optional<bool> isGetter = std::nullopt);
}

namespace MotionGraph {
    Node* SpawnGraphPropertyNode(const MotionGraphAsset& asset, std::string_view name, PropertyKind kind,
                                 std::optional<bool> isGetter = std::nullopt);
}

} // namespace Tovin

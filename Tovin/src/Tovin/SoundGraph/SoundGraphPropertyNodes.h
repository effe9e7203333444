#pragma once

#include <optional>
#include <string_view>

#include "Tovin/GraphValue/Value.h"
#include "Tovin/NodeGraph/PropertyNodes.h"

namespace Tovin {
class SoundGraphAsset;
}

namespace Tovin::SoundGraph {

// The node for an entry of the asset's inputs, outputs or local variables, its one pin typed and coloured after
// the value: an output pin for an input and for a local variable read (the getter flag true, or absent), an
// input pin otherwise. A local variable with the flag is named after the variable and accepts an empty value.
// Null, after an error on the core log, for a missing entry, an empty value or a value no pin can carry (an
// array of mixed elements, a custom type whose "Type" is no string); null silently for another kind.
Node* SpawnGraphPropertyNode(const SoundGraphAsset& asset, std::string_view name, PropertyKind kind,
                             std::optional<bool> isGetter = std::nullopt);

// The pin type that carries a value (an array's: its elements'): Float, Int, AudioAsset for an int64 or an
// "AudioAsset" / "UUID" object, Bool, String, else Flow, with a warning for an object naming a custom "Type".
// Throws the graph value kit's error for an array of no single element type and for a "Type" that is no string.
int GetPinTypeForValue(const GraphValue::ValueView& value);

// A new pin of the type carrying that name as given (not split into words); null for a type outside 0 to 7.
Pin* CreateNamedPin(int pinType, std::string_view name);

} // namespace Tovin::SoundGraph

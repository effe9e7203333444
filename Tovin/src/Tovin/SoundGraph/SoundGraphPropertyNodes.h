#pragma once

#include <optional>
#include <string_view>

#include "Tovin/NodeGraph/PropertyNodes.h"

namespace Tovin {
class SoundGraphAsset;
}

namespace Tovin::SoundGraph {

// The node for an entry of the asset's inputs, outputs or local variables (getter flag for local variables
// only), its pin typed and coloured after the value. Null, after an error on the core log, for a missing
// entry or an empty value (allowed for a local variable with the flag); null silently for another kind.
Node* SpawnGraphPropertyNode(const SoundGraphAsset& asset, std::string_view name, PropertyKind kind,
                             std::optional<bool> isGetter = std::nullopt);

} // namespace Tovin::SoundGraph

#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/SoundGraph/NodeProcessor.h"

namespace Tovin::SoundGraph::Factory {

// The processor of that type (the Identifier of its registry name, "Add (Audio)", "Sine"), named by the
// registry name; null, with an error line, for a type the registry lacks. Any thread: the registry is built
// before main and never changed.
std::unique_ptr<NodeProcessor> Create(Identifier type, UUID id);

// The 49 registry names, in registration order.
const std::vector<std::string_view>& GetRegistryNames();

} // namespace Tovin::SoundGraph::Factory

#pragma once

#include <optional>
#include <string_view>

#include "Tovin/Scene/Components/EntityDomain.h"

namespace Tovin {

// "Client", "Server" or "Both"; fatal for any other value.
std::string_view EntityDomainToString(EntityDomain domain);
// The exact names only; any other text (another letter case too) names no domain.
std::optional<EntityDomain> EntityDomainFromString(std::string_view text);

// Whether this process loads entities of the domain: Client and Both unless it is a server process,
// Server only in one. Fatal for a value outside the enumeration.
bool IsEntityDomainLoaded(EntityDomain domain);

namespace SceneProcess {
    // The process-wide server flag; nothing in the player sets it.
    bool IsServer();
    void SetIsServer(bool server);
} // namespace SceneProcess

} // namespace Tovin

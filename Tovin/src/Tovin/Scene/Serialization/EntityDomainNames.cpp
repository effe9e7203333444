/*
 * Converts entity domains to and from their text names, and decides from one process-wide flag
 * which domains load. The flag starts false, so Client loads and Server does not until
 * SetIsServer(true) runs; it has to be set before entities are filtered by it.
 */
#include "Tovin/Scene/Serialization/EntityDomainNames.h"

#include "Tovin/Core/Verify.h"

namespace Tovin {

namespace {
bool s_IsServer = false;
} // namespace

std::string_view EntityDomainToString(EntityDomain domain)
{
    switch (domain) {
    case EntityDomain::Client: return "Client";
    case EntityDomain::Server: return "Server";
    case EntityDomain::Both: return "Both";
    }
    // A value matching no case ends up here; the return below only completes that path.
    TV_CORE_VERIFY(false);
    return {};
}

std::optional<EntityDomain> EntityDomainFromString(std::string_view text)
{
    if (text == "Client")
        return EntityDomain::Client;
    if (text == "Server")
        return EntityDomain::Server;
    if (text == "Both")
        return EntityDomain::Both;
    return std::nullopt;
}

bool IsEntityDomainLoaded(EntityDomain domain)
{
    switch (domain) {
    case EntityDomain::Client: return !s_IsServer;
    case EntityDomain::Server: return s_IsServer;
    case EntityDomain::Both: return true;
    }
    TV_CORE_VERIFY(false);
    return false;
}

namespace SceneProcess {
bool IsServer() { return s_IsServer; }
void SetIsServer(bool server) { s_IsServer = server; }
} // namespace SceneProcess

} // namespace Tovin

#pragma once

#include <cstdint>

namespace Tovin {

// Which script assembly slot an entity's scripts come from: "Client", "Server" or "Both".
enum class EntityDomain : uint8_t { Client = 0, Server = 1, Both = 2 };

struct DomainComponent {
    EntityDomain Domain = EntityDomain::Client;
};

} // namespace Tovin

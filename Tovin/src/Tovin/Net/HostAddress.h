#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/Net/Transport/Address.h"

namespace Tovin::Net {

// True for a numeric IPv4 or IPv6 address, with or without a port ("1.2.3.4:80", "[::1]:80", "::1").
bool IsValidIPAddress(std::string_view text);

// "host:port" or "host" to the last address the resolver gives for the host, written "1.2.3.4:port" or
// "[::1]:port" (the port as given); empty when the text has more than one colon, starts with one, or the
// host does not resolve. A host of digits and dots only is no name: it comes back as given, unresolved.
std::string ResolveDomainName(std::string_view text);

// The name lookup behind ResolveDomainName: 0 and the host's addresses in the resolver's order, or the
// lookup's error code. The default asks getaddrinfo for TCP addresses of either family.
using HostResolver = std::function<int(const std::string& host, std::vector<IPAddress>& addresses)>;
// Tests: null puts the default back.
void SetHostResolver(HostResolver resolver);

} // namespace Tovin::Net

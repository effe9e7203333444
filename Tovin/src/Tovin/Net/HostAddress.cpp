/*
 * Turns a host text into a numeric address text: the port is split off, the name is looked up
 * through the installed resolver or getaddrinfo, and the last address found is written with the
 * port put back. The resolver is shared under a mutex but called on a copy outside it, so a slow
 * lookup does not hold up SetHostResolver.
 */
#include "Tovin/Net/HostAddress.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "Tovin/Core/StringUtils.h"

namespace Tovin::Net {

namespace {

int LookUp(const std::string& host, std::vector<IPAddress>& addresses)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a fixed socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (result != 0)
        return result;
    for (addrinfo* entry = list; entry; entry = entry->ai_next) {
        IPAddress address;
        if (entry->ai_family == AF_INET) {
            // The socket structures hold addresses in network byte order, so the bytes are copied
            // as they stand; IPv4 fills only the first four.
            std::memcpy(address.Bytes.data(), &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr, 4);
        } else if (entry->ai_family == AF_INET6) {
            address.IPv6 = true;
            std::memcpy(address.Bytes.data(), &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr, 16);
        } else {
            continue;
        }
        addresses.push_back(address);
    }
    freeaddrinfo(list);
    return 0;
}

std::mutex s_ResolverMutex;
HostResolver s_Resolver;

bool DigitsAndDots(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos;
}

} // namespace

bool IsValidIPAddress(std::string_view text) { return IPAddress::Parse(text).has_value(); }

void SetHostResolver(HostResolver resolver)
{
    std::lock_guard lock(s_ResolverMutex);
    s_Resolver = std::move(resolver);
}

std::string ResolveDomainName(std::string_view text)
{
    std::string host(text);
    std::string port;
    const bool hasPort = text.find(':') != std::string_view::npos;
    if (hasPort) {
        const std::vector<std::string> pieces = Utils::SplitStringByChar(text, ':');
        if (pieces.size() != 2)
            return {};
        host = pieces[0];
        port = pieces[1];
    }
    if (DigitsAndDots(host))
        return std::string(text);
    HostResolver resolver;
    {
        std::lock_guard lock(s_ResolverMutex);
        resolver = s_Resolver;
    }
    std::vector<IPAddress> addresses;
    const int result = resolver ? resolver(host, addresses) : LookUp(host, addresses);
    if (result != 0) {
        std::printf("getaddrinfo failed with error: %d\n", result);
        std::fflush(stdout);
        return {};
    }
    if (addresses.empty())
        return {};
    IPAddress last = addresses.back();
    std::string written = last.ToString(); // "a.b.c.d:0" or "[v6]:0"
    // Cuts at the last colon, the one before the port, so the colons inside an IPv6 address stay:
    // "[::1]:0" becomes "[::1]".
    written.resize(written.rfind(':'));
    // Brackets are needed only to set off a port: from "[::1]", five characters, substr(1, 3)
    // leaves "::1".
    if (!hasPort)
        return last.IPv6 ? written.substr(1, written.size() - 2) : written;
    return written + ":" + port;
}

} // namespace Tovin::Net

/*
 * Turns numeric address text into an IPAddress and back, keeping the port beside the raw address
 * bytes. Parse picks the form from the brackets and colons, then leaves the host to ParseHost and
 * the port to ParsePort. A part that fails makes the whole parse answer nullopt, so a half-filled
 * address never reaches the caller.
 */
#include "Tovin/Net/Transport/Address.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace Tovin::Net {

namespace {

std::optional<uint16_t> ParsePort(std::string_view text)
{
    // 65535 has five digits, so longer text is refused even when it is only zero-padded; "00080"
    // still parses as 80.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    uint32_t port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars stops at the first non-digit, so "80x" leaves end short of the text and is
    // refused.
    if (error != std::errc() || end != text.data() + text.size() || port > 65535)
        return std::nullopt;
    return uint16_t(port);
}

bool ParseHost(std::string_view host, bool ipv6, IPAddress& address)
{
    if (host.empty() || host.size() >= 64)
        return false;
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string text(host);
    address.IPv6 = ipv6;
    return inet_pton(ipv6 ? AF_INET6 : AF_INET, text.c_str(), address.Bytes.data()) == 1;
}

} // namespace

std::optional<IPAddress> IPAddress::Parse(std::string_view text)
{
    IPAddress address;
    if (text.starts_with('[')) {
        const size_t close = text.find(']');
        if (close == std::string_view::npos || !ParseHost(text.substr(1, close - 1), true, address))
            return std::nullopt;
        // For "[::1]:80" close is 4, the host is "::1" and rest is ":80".
        const std::string_view rest = text.substr(close + 1);
        if (rest.empty())
            return address;
        if (rest[0] != ':')
            return std::nullopt;
        const auto port = ParsePort(rest.substr(1));
        if (!port)
            return std::nullopt;
        address.Port = *port;
        return address;
    }
    const size_t firstColon = text.find(':');
    if (firstColon != std::string_view::npos && text.find(':', firstColon + 1) != std::string_view::npos)
        return ParseHost(text, true, address) ? std::optional(address) : std::nullopt; // bare IPv6, no port
    if (!ParseHost(text.substr(0, firstColon), false, address))
        return std::nullopt;
    if (firstColon != std::string_view::npos) {
        const auto port = ParsePort(text.substr(firstColon + 1));
        if (!port)
            return std::nullopt;
        address.Port = *port;
    }
    return address;
}

IPAddress IPAddress::Loopback(uint16_t port)
{
    IPAddress address;
    address.Bytes[0] = 127;
    address.Bytes[3] = 1;
    address.Port = port;
    return address;
}

std::string IPAddress::ToString() const
{
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(IPv6 ? AF_INET6 : AF_INET, Bytes.data(), text, sizeof(text));
    return IPv6 ? "[" + std::string(text) + "]:" + std::to_string(Port) : std::string(text) + ":" + std::to_string(Port);
}

} // namespace Tovin::Net

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tovin::Net {

// A numeric IPv4 or IPv6 address with a port (0 when the text gave none).
struct IPAddress {
    bool IPv6 = false;
    std::array<uint8_t, 16> Bytes{}; // IPv4 in the first four
    uint16_t Port = 0;

    // "1.2.3.4", "1.2.3.4:80", "::1", "[::1]", "[::1]:80"; nothing else (no names, no zone ids).
    static std::optional<IPAddress> Parse(std::string_view text);
    static IPAddress Loopback(uint16_t port);

    // "1.2.3.4:80" or "[::1]:80".
    std::string ToString() const;
};

} // namespace Tovin::Net

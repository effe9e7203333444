#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The standard base64 alphabet, padded with '=' to a multiple of four characters, without line breaks.
namespace Tovin::Base64 {

std::string Encode(std::span<const uint8_t> bytes);
// Nothing for a text that is not such a form (wrong length, a character outside the alphabet, misplaced
// padding).
std::optional<std::vector<uint8_t>> Decode(std::string_view text);

} // namespace Tovin::Base64

#pragma once

#include <string>
#include <string_view>

namespace Tovin::Data {

// Text made valid UTF-8: each byte that does not begin a well-formed sequence becomes U+FFFD.
std::string ToValidUtf8(std::string_view text);

// The text of a JSON string's contents: valid UTF-8 (as above) with '"', '\\', \b, \f, \n, \r and \t
// escaped and every other byte below 0x20 written as \u00XX.
std::string EscapeJsonString(std::string_view text);

// A JSON number as the standard stream writes it (six significant digits: 30, 29.97); null when the
// value is not finite.
std::string JsonNumber(double value);

} // namespace Tovin::Data

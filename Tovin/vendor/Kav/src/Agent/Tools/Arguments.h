#pragma once

#include <map>
#include <string>

namespace Kav::MCP {

using Arguments = std::map<std::string, std::string>;

// A call's arguments arrive as texts; an argument is present when its name is a key, whatever its value.
bool HasArgument(const Arguments& arguments, const char* key);
// The value, or "" when absent.
std::string ArgumentText(const Arguments& arguments, const char* key);
// The value's leading decimal number; an absent, empty or unreadable value keeps `fallback`.
float ArgumentDecimal(const Arguments& arguments, const char* key, float fallback);

} // namespace Kav::MCP

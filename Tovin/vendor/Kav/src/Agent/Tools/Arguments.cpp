/*
 * Looks up a tool call's text arguments, answering a missing key or a bad number with a default
 * instead of an exception.
 */
#include "Agent/Tools/Arguments.h"

#include <stdexcept>

namespace Kav::MCP {

bool HasArgument(const Arguments& arguments, const char* key) { return arguments.count(key) != 0; }

std::string ArgumentText(const Arguments& arguments, const char* key)
{
    const auto found = arguments.find(key);
    return found == arguments.end() ? std::string() : found->second;
}

float ArgumentDecimal(const Arguments& arguments, const char* key, float fallback)
{
    const auto found = arguments.find(key);
    if (found == arguments.end() || found->second.empty())
        return fallback;
    try {
        // "px" throws invalid_argument and "1e99" out_of_range; both are logic_errors, so the one
        // handler covers them.
        return std::stof(found->second);
    } catch (const std::logic_error&) {
        return fallback;
    }
}

} // namespace Kav::MCP

#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace Tovin::PolicyRegistry {

// The descriptor path of a requested policy: nothing for an empty name; the name itself when it already
// names a ".json" file, when the project has no "PolicyRegistry.yaml" or when its "PolicyRegistry" map has
// no non-empty scalar under the name; else that scalar. The registry is read anew on every call, from the
// active project's own directory; a file that does not parse is logged and passed over.
std::optional<std::filesystem::path> ResolvePolicyName(std::string_view name);
// The same against the registry file at that path (the fuzz target reads its inputs through it).
std::optional<std::filesystem::path> ResolvePolicyName(std::string_view name, const std::filesystem::path& registry);

} // namespace Tovin::PolicyRegistry

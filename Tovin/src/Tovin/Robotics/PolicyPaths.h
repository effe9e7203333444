#pragma once

#include <filesystem>
#include <optional>

namespace Tovin::Robotics {

// A policy file path (a descriptor, its model configuration or its model), relative to the asset directory,
// made canonical below it. A path that leaves the directory (an absolute path, "..", a link out) is refused
// with an error and gives nothing.
std::optional<std::filesystem::path> ConfinePolicyPath(const std::filesystem::path& assetDirectory,
                                                       const std::filesystem::path& relative);

} // namespace Tovin::Robotics

/*
 * Maps a policy name to a path through the project's PolicyRegistry.yaml. Whatever the registry
 * cannot answer falls back to the name itself taken as a path, so only an empty name gives
 * nothing.
 */
#include "Tovin/Robotics/PolicyRegistry.h"

#include <exception>
#include <string>
#include <system_error>

#include <yaml-cpp/yaml.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Robotics/PolicyInferenceNode.h"

namespace Tovin::PolicyRegistry {

std::optional<std::filesystem::path> ResolvePolicyName(std::string_view name)
{
    const Ref<Project> project = Project::GetActive();
    // Without an active project the directory is empty, and the registry is then looked up
    // relative to the working directory.
    const std::filesystem::path directory = project ? project->Config.ProjectDirectory : std::filesystem::path();
    return ResolvePolicyName(name, directory / "PolicyRegistry.yaml");
}

std::optional<std::filesystem::path> ResolvePolicyName(std::string_view name, const std::filesystem::path& registry)
{
    if (name.empty())
        return std::nullopt;
    const std::filesystem::path asPath{std::string(name)};
    // A name with a JSON extension is already a path, so a registry entry under such a name is
    // never consulted.
    if (MotionGraph::HasJsonExtension(asPath))
        return asPath;
    std::error_code error;
    if (!std::filesystem::is_regular_file(registry, error))
        return asPath;
    try {
        const YAML::Node root = YAML::LoadFile(registry.string());
        const YAML::Node entries = root.IsMap() ? root["PolicyRegistry"] : YAML::Node();
        if (entries && entries.IsMap()) {
            const YAML::Node entry = entries[std::string(name)];
            // Missing, non-scalar and empty entries fall through to the name; a found entry is
            // returned as written, without checking that the file exists.
            if (entry && entry.IsScalar() && !entry.Scalar().empty()) {
                TV_CORE_INFO("PolicyInferenceNode: resolved policy name '{}' -> '{}'", name, entry.Scalar());
                return std::filesystem::path(entry.Scalar());
            }
        }
    } catch (const std::exception& e) {
        TV_CORE_ERROR("PolicyInferenceNode: failed to parse PolicyRegistry.yaml at '{}': {}", registry.string(), e.what());
    }
    return asPath;
}

} // namespace Tovin::PolicyRegistry

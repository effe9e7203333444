#pragma once

#include <stdexcept>
#include <string>

namespace Tovin::ShaderBuild {

// Stops the build: "tvshaderpack: {source}: {what}" and no pack.
struct BuildError : std::runtime_error {
    BuildError(const std::string& source, const std::string& what) : std::runtime_error(what), Source(source) {}
    std::string Source;
};

} // namespace Tovin::ShaderBuild

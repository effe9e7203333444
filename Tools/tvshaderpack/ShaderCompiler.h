#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Manifest.h"

namespace Tovin::ShaderBuild {

struct CompiledStage {
    uint16_t Stage = 0; // the Vulkan shader-stage bit
    std::vector<uint32_t> Words;
};

// Compiles every stage of the entry's source for Vulkan 1.3. The source holds all stages, each section opened
// by "#pragma stage vertex|fragment|compute"; the lines before the first section belong to every stage, and
// each stage sees the other sections as blank lines, so errors give the file's own line numbers. "#include"
// resolves next to the including file, then in includeRoot. Throws BuildError with the compiler's text.
std::vector<CompiledStage> CompileProgram(const ManifestEntry& entry, const std::filesystem::path& includeRoot);

} // namespace Tovin::ShaderBuild

#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Tovin::ShaderBuild {

enum class SourceLanguage { GLSL, HLSL };

// One program: the key path the renderer loads it by, its source file and the source's language.
struct ManifestEntry {
    std::string KeyPath;
    std::filesystem::path Source;
    SourceLanguage Language = SourceLanguage::GLSL;
};

// A line per program, "<key path> <source> <language>" (glsl or hlsl), the source relative to the manifest;
// blank lines and lines starting with '#' are skipped. Every built-in shader's path must be named exactly
// once; anything else throws BuildError naming the manifest.
std::vector<ManifestEntry> ReadManifest(const std::filesystem::path& path);

} // namespace Tovin::ShaderBuild

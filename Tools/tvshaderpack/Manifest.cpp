/*
 * Parses the text manifest into the list of programs to build, in file order. Lines are checked
 * one by one, and the first bad one ends the parse with its number. The check against the built-in
 * shaders comes last, because it needs the full set of names.
 */
#include "Manifest.h"

#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "BuildError.h"
#include "Tovin/Renderer/BuiltInShaders.h"

namespace Tovin::ShaderBuild {

std::vector<ManifestEntry> ReadManifest(const std::filesystem::path& path)
{
    const std::string shown = path.string();
    std::ifstream file(path);
    if (!file)
        throw BuildError(shown, "the manifest cannot be read");
    std::vector<ManifestEntry> entries;
    std::set<std::string> named;
    std::string line;
    for (int number = 1; std::getline(file, line); number++) {
        std::istringstream words(line);
        std::string key, source, language, extra;
        // Also true for a line of nothing but white space, where no first word can be read.
        if (!(words >> key) || key[0] == '#')
            continue;
        // A fourth word is an error too, so neither a path with spaces nor a trailing comment fits
        // on a line.
        if (!(words >> source >> language) || (words >> extra))
            throw BuildError(shown, fmt::format("line {}: expected '<key path> <source> <language>'", number));
        ManifestEntry entry { key, path.parent_path() / source, SourceLanguage::GLSL };
        if (language == "hlsl")
            entry.Language = SourceLanguage::HLSL;
        else if (language != "glsl")
            throw BuildError(shown, fmt::format("line {}: unknown language '{}'", number, language));
        // insert reports false when the key is already in the set.
        if (!named.insert(key).second)
            throw BuildError(shown, fmt::format("line {}: '{}' is named twice", number, key));
        entries.push_back(std::move(entry));
    }
    for (const char* builtIn : kBuiltInShaders)
        if (!named.contains(builtIn))
            throw BuildError(shown, fmt::format("the built-in shader '{}' is missing", builtIn));
    return entries;
}

} // namespace Tovin::ShaderBuild

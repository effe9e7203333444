#pragma once

#include <string>
#include <vector>

namespace Kav {

class Settings;

// One served language: the extensions of its files (with the dot, lower case), the server executables to
// try in order and the server's arguments.
struct LanguageServerConfig {
    std::string language;
    std::vector<std::string> extensions;
    std::vector<std::string> candidatePaths;
    std::vector<std::string> arguments;
};

// The records of the settings' "lsp_servers" array, each {"language", "extensions", "paths", "arguments"
// (may be left out)}; a malformed record is skipped with a warning. Without the key: clangd for C and C++
// and pylsp for Python, at their Debian paths.
std::vector<LanguageServerConfig> readServerConfigs(const Settings& settings);

} // namespace Kav

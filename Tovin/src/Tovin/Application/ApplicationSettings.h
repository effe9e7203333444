#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace Tovin {

// Named settings a project ships beside the program ("App.tsettings", YAML, root key
// "Tovin Application Settings"), for the project's scripts. Changes are never written back.
// Main thread only.
class ApplicationSettings {
public:
    // The path is kept as given, so a relative one resolves against the current directory of each read.
    explicit ApplicationSettings(const std::filesystem::path& filepath);

    // False when the file cannot be opened, is not valid YAML or has no settings map; on false the
    // settings keep what they held.
    bool Deserialize();

    bool Has(const std::string& name) const;
    std::string Get(const std::string& name, const std::string& defaultValue = "") const;
    // A stored text without a number at its front, or out of range, gives the default and a warning.
    float GetFloat(const std::string& name, float defaultValue = 0.0f) const;
    int GetInt(const std::string& name, int defaultValue = 0) const;

    // Stored as printf's "%f" text (0.5 becomes "0.500000").
    void SetFloat(const std::string& name, float value);

private:
    std::filesystem::path m_FilePath;
    std::map<std::string, std::string> m_Settings;
};

} // namespace Tovin

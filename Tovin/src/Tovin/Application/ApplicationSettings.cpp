/*
 * Loads a YAML map of names to texts, keeps it in memory as strings and converts to numbers at
 * each read. Loading fills a temporary map and merges it once the whole file has been read. The
 * numeric getters share one helper that turns a failed conversion into a warning and the default.
 */
#include "Tovin/Application/ApplicationSettings.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <yaml-cpp/yaml.h>

#include "Tovin/Core/Log.h"

namespace Tovin {

namespace {
    constexpr const char* RootKey = "Tovin Application Settings";

    template <typename T, typename Convert>
    T ConvertSetting(const std::filesystem::path& file, const std::string& name, const std::string& text, T defaultValue, Convert convert)
    {
        try {
            return convert(text);
        } catch (const std::logic_error&) { // invalid_argument and out_of_range
            TV_CORE_WARN_TAG("Core", "Setting '{}' in '{}' has the value '{}', which is not a number in range; using {}",
                             name, file.string(), text, defaultValue);
            return defaultValue;
        }
    }
}

ApplicationSettings::ApplicationSettings(const std::filesystem::path& filepath) : m_FilePath(filepath) { Deserialize(); }

bool ApplicationSettings::Deserialize()
{
    std::ifstream stream(m_FilePath);
    if (!stream.is_open())
        return false;
    std::stringstream text;
    text << stream.rdbuf();

    std::map<std::string, std::string> loaded;
    try {
        YAML::Node data = YAML::Load(text.str());
        // A top-level list or lone scalar is not indexed; it gives a null node and ends in false
        // below.
        YAML::Node settings = data.IsMap() ? data[RootKey] : YAML::Node();
        if (!settings || settings.IsNull())
            return false;
        // A nested list or map as a value makes the conversion to string throw, so one such entry
        // rejects the whole file.
        for (auto it = settings.begin(); it != settings.end(); ++it)
            loaded[it->first.as<std::string>()] = it->second.as<std::string>();
    } catch (const YAML::Exception& e) {
        TV_CORE_ERROR_TAG("Core", "Cannot read application settings '{}': {}", m_FilePath.string(), e.what());
        return false;
    }

    // Merges rather than replaces: names in the file overwrite, while others, such as those added
    // by SetFloat, stay.
    for (auto& [name, value] : loaded)
        m_Settings[name] = std::move(value);
    return true;
}

bool ApplicationSettings::Has(const std::string& name) const { return m_Settings.find(name) != m_Settings.end(); }

std::string ApplicationSettings::Get(const std::string& name, const std::string& defaultValue) const
{
    auto it = m_Settings.find(name);
    return it == m_Settings.end() ? defaultValue : it->second;
}

float ApplicationSettings::GetFloat(const std::string& name, float defaultValue) const
{
    auto it = m_Settings.find(name);
    if (it == m_Settings.end())
        return defaultValue;
    return ConvertSetting(m_FilePath, name, it->second, defaultValue, [](const std::string& text) { return std::stof(text); });
}

int ApplicationSettings::GetInt(const std::string& name, int defaultValue) const
{
    auto it = m_Settings.find(name);
    if (it == m_Settings.end())
        return defaultValue;
    // Parsing stops at the first character that does not fit base 10: "12px" gives 12, "0.75"
    // gives 0 and "0x10" gives 0, all without a warning.
    return ConvertSetting(m_FilePath, name, it->second, defaultValue, [](const std::string& text) { return std::stoi(text, nullptr, 10); });
}

void ApplicationSettings::SetFloat(const std::string& name, float value)
{
    // The largest float needs 48 characters here: sign, 39 digits, point, 6 decimals and
    // terminator. Small values lose precision, as 0.0000001 is stored as "0.000000".
    char text[64];
    std::snprintf(text, sizeof(text), "%f", value);
    m_Settings[name] = text;
}

} // namespace Tovin

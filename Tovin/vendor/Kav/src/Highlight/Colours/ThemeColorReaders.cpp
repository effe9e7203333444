/*
 * Finds the active theme in the settings' JSON and turns its entries into colours. currentTheme
 * yields a pointer into the settings document; each reader takes such a pointer and a key and
 * looks the key up through one helper that accepts null. The readers differ in how many elements
 * they accept and in their answer to a bad value: a fallback, with or without a message, an
 * exception, or the built-in table. No colour is cached here, so a later call sees the theme as it
 * is then.
 */
#include "Highlight/Colours/ThemeColorReaders.h"

#include <iostream>
#include <stdexcept>

#include "Core/KavLog.h"
#include "Highlight/Colours/ColorSlots.h"
#include "Settings/Settings.h"

namespace Kav {

namespace {

    // Booleans count because get<float> converts them too: true becomes 1.0 and false 0.0.
    bool isNumeric(const nlohmann::json& value) { return value.is_number() || value.is_boolean(); }

    // The key's value when the theme holds it.
    const nlohmann::json* member(const nlohmann::json* theme, const std::string& key)
    {
        // A null theme acts like a theme without the key, so the readers can pass on
        // currentTheme's result unchecked.
        if (!theme || !theme->is_object())
            return nullptr;
        auto found = theme->find(key);
        return found == theme->end() ? nullptr : &*found;
    }

    // The caller must have checked for an array of at least four elements, since indexing a const
    // array past its end is undefined. An element that is neither number nor boolean makes
    // get<float> throw.
    HighlightColor firstFour(const nlohmann::json& value)
    {
        return { value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), value[3].get<float>() };
    }

} // namespace

// The result points into settings.document and is owned by it, so it must not be kept across a
// change to that document.
const nlohmann::json* currentTheme(const Settings& settings)
{
    const nlohmann::json& document = settings.document;
    if (!document.is_object())
        return nullptr;
    auto themes = document.find("themes");
    if (themes == document.end() || !themes->is_object())
        return nullptr;
    auto theme = themes->find(settings.getTheme());
    if (theme == themes->end() || !theme->is_object())
        return nullptr;
    return &*theme;
}

bool readFourNumbers(const nlohmann::json& value, HighlightColor& out)
{
    if (!value.is_array() || value.size() < 4)
        return false;
    // Checking all four types before converting keeps firstFour from throwing, and `out` stays
    // untouched on failure. [1, true, 0, 1] gives 1, 1, 0, 1; a fifth element is ignored.
    for (size_t i = 0; i < 4; ++i)
        if (!isNumeric(value[i]))
            return false;
    out = firstFour(value);
    return true;
}

HighlightColor themeColorOrDefault(const nlohmann::json* theme, const std::string& key, HighlightColor fallback)
{
    const nlohmann::json* value = member(theme, key);
    // A missing key or wrong length falls back silently; only a failed conversion, as with ["1",
    // 0, 0, 1], reaches the message below. Five elements are refused here, while themeColorQuiet
    // would use the first four.
    if (!value || !value->is_array() || value->size() != 4)
        return fallback;
    try {
        return firstFour(*value);
    } catch (const std::exception& error) {
        std::cerr << "Theme Error '" << key << "': " << error.what() << ". Defaulting." << std::endl;
        return fallback;
    }
}

HighlightColor themeColorOrFallback(const nlohmann::json* theme, const std::string& key, HighlightColor fallback)
{
    const nlohmann::json* value = member(theme, key);
    if (!value || !value->is_array() || value->size() != 4)
        return fallback;
    try {
        // The JSON exception derives from std::exception, so its handler has to come first or its
        // message would never be written. Both handlers run on to the fallback at the end.
        return firstFour(*value);
    } catch (const nlohmann::json::exception& error) {
        std::cerr << "Error loading theme color '" << key << "' (JSON error): " << error.what() << ". Using default."
                  << std::endl;
    } catch (const std::exception& error) {
        std::cerr << "Error loading theme color '" << key << "': " << error.what() << ". Using default." << std::endl;
    }
    return fallback;
}

HighlightColor themeColorQuiet(const nlohmann::json* theme, const std::string& key, HighlightColor fallback)
{
    const nlohmann::json* value = member(theme, key);
    if (!value || !value->is_array() || value->size() < 4)
        return fallback;
    try {
        return firstFour(*value);
    } catch (const std::exception&) {
        return fallback;
    }
}

HighlightColor themeColorStrict(const nlohmann::json* theme, const std::string& key)
{
    const nlohmann::json* value = member(theme, key);
    HighlightColor color;
    if (!value)
        throw std::runtime_error("theme has no colour '" + key + "'");
    if (!readFourNumbers(*value, color))
        throw std::runtime_error("theme colour '" + key + "' is not four numbers");
    return color;
}

HighlightColor themeColorOrBuiltIn(const nlohmann::json* theme, const std::string& themeName, const std::string& key,
                                   std::set<std::pair<std::string, std::string>>& reported)
{
    const nlohmann::json* value = member(theme, key);
    HighlightColor color;
    if (value && readFourNumbers(*value, color))
        return color;
    // The order matters: with logging off the pair is not recorded, so the warning can still
    // appear once logging is on. emplace reports true only for a new pair, so a key read a hundred
    // times logs once.
    if (KavLog::isEnabled() && reported.emplace(themeName, key).second) {
        const std::string what = value ? "colour '" + key + "' is not four numbers" : "has no colour '" + key + "'";
        KavLog::write(2, "Editor", "Highlight: theme '" + themeName + "' " + what + "; built-in colour used");
    }
    return builtInThemeColor(key);
}

HighlightColor builtInThemeColor(const std::string& key)
{
    static const std::pair<const char*, HighlightColor> BuiltIn[] = {
        { "keyword", { 0.5f, 0.8f, 1.0f, 1.0f } }, { "string", { 0.8f, 1.0f, 0.5f, 1.0f } },
        { "number", { 1.0f, 0.8f, 0.5f, 1.0f } },  { "comment", { 0.6f, 0.6f, 0.6f, 1.0f } },
        { "text", { 1.0f, 1.0f, 1.0f, 1.0f } },    { "function", { 1.0f, 1.0f, 0.5f, 1.0f } },
        { "type", { 0.8f, 0.5f, 1.0f, 1.0f } },    { "variable", { 0.9f, 0.9f, 0.9f, 1.0f } },
    };
    // The comparison is by content and case-sensitive, so "Keyword" matches no entry and gets
    // opaque white.
    for (const auto& [name, color] : BuiltIn)
        if (key == name)
            return color;
    return OpaqueWhite;
}

} // namespace Kav

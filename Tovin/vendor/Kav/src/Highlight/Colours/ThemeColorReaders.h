#pragma once

#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "Core/HighlightColor.h"

namespace Kav {

class Settings;

// The current theme object: settings "themes", then the member named by Settings::getTheme; null when the
// document, "themes" or the theme is missing or not an object.
const nlohmann::json* currentTheme(const Settings& settings);

// The four readers of the language colour slots. Each takes the theme (null for none), a key and, but the
// strict one, the fallback.
// An array of exactly four numbers, else the fallback; an error while converting writes "Theme Error ..."
// to standard error (C#, CSS).
HighlightColor themeColorOrDefault(const nlohmann::json* theme, const std::string& key, HighlightColor fallback);
// The same, with the "Error loading theme color ..." messages (Java, TSX).
HighlightColor themeColorOrFallback(const nlohmann::json* theme, const std::string& key, HighlightColor fallback);
// An array of four or more elements, the first four used; reports nothing (JSX).
HighlightColor themeColorQuiet(const nlohmann::json* theme, const std::string& key, HighlightColor fallback);
// An array of at least four numbers, else a std::runtime_error naming the key.
HighlightColor themeColorStrict(const nlohmann::json* theme, const std::string& key);

// The read of the languages without fallbacks of their own (C++, Python, HTML): the strict read, and where it
// refuses, the key's built-in colour with one warning per theme and key in `reported` ("Highlight: theme
// '{name}' has no colour '{key}'; built-in colour used", or "... colour '{key}' is not four numbers; ...").
HighlightColor themeColorOrBuiltIn(const nlohmann::json* theme, const std::string& themeName, const std::string& key,
                                   std::set<std::pair<std::string, std::string>>& reported);

// The built-in colour of a shared theme key ("keyword", "string", "number", "comment", "text", "function",
// "type", "variable"); opaque white for any other.
HighlightColor builtInThemeColor(const std::string& key);

// The first four elements of `value` as floats when it is an array of at least four numbers (booleans count).
bool readFourNumbers(const nlohmann::json& value, HighlightColor& out);

} // namespace Kav

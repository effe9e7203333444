/*
 * Keeps one process-wide table of eight colours, filled from the current theme, or from the
 * built-in colours where the theme gives none. A load builds the new table aside and holds the
 * mutex just for the copy, so a reader gets the old colours or the new ones, not a mixture.
 */
#include "Highlight/Colours/SharedThemeColors.h"

#include <mutex>

#include "Highlight/Colours/ThemeColorReaders.h"

namespace Kav {

namespace {

    std::mutex s_TableMutex;
    SharedThemeColors::Table s_Table {};
    std::atomic<bool> s_SharedColorsDirty { true };

    constexpr const char* Keys[SharedThemeColors::SlotCount] = {
        "keyword", "string", "number", "comment", "text", "function", "type", "variable",
    };

} // namespace

HighlightColor readThemeColor(const nlohmann::json* theme, const std::string& key, HighlightColor fallback)
{
    if (!theme || !theme->is_object())
        return fallback;
    auto found = theme->find(key);
    HighlightColor color;
    return found != theme->end() && readFourNumbers(*found, color) ? color : fallback;
}

void SharedThemeColors::load(const Settings& settings)
{
    // Test and clear are one step, so one caller reloads; a markStale during the read raises the
    // flag again for the next load.
    if (!s_SharedColorsDirty.exchange(false))
        return;
    const nlohmann::json* theme = currentTheme(settings);
    Table loaded;
    for (size_t slot = 0; slot < SlotCount; ++slot)
        loaded[slot] = readThemeColor(theme, Keys[slot], builtInThemeColor(Keys[slot]));
    std::lock_guard lock(s_TableMutex);
    s_Table = loaded;
}

void SharedThemeColors::markStale() { s_SharedColorsDirty = true; }
bool SharedThemeColors::isStale() { return s_SharedColorsDirty; }

SharedThemeColors::Table SharedThemeColors::table()
{
    std::lock_guard lock(s_TableMutex);
    return s_Table;
}

HighlightColor SharedThemeColors::get(Slot slot)
{
    std::lock_guard lock(s_TableMutex);
    return s_Table[slot];
}

} // namespace Kav

#pragma once

#include <array>
#include <atomic>
#include <string>

#include <nlohmann/json.hpp>

#include "Core/HighlightColor.h"

namespace Kav {

class Settings;

// The process-wide colour table that the tree-sitter highlighter paints with and whose text colour fills every
// colour buffer before it is coloured. Any thread; the table is copied out under its own lock.
class SharedThemeColors {
public:
    enum Slot { Keyword, String, Number, Comment, Text, Function, Type, Variable, SlotCount };
    using Table = std::array<HighlightColor, SlotCount>;

    // Re-reads the eight colours from the current theme when they are stale (at start and after
    // markStale); otherwise does nothing.
    static void load(const Settings& settings);
    static void markStale();
    static bool isStale();
    static Table table();
    static HighlightColor get(Slot slot);
};

// The first four elements of the key's array (at least four, all numbers), else the fallback; logs nothing.
HighlightColor readThemeColor(const nlohmann::json* theme, const std::string& key, HighlightColor fallback);

} // namespace Kav

/*
 * Prepares the byte colours of an edit's diff in two steps: ColourOldText paints the old text,
 * then ColourDiff spreads those colours over the diff lines, which must follow the old text's
 * order.
 */
#include "Agent/Tools/DiffColours.h"

#include <algorithm>
#include <filesystem>

#include "Highlight/Colours/SharedThemeColors.h"
#include "Highlight/TreeSitter/TreeSitterHighlighter.h"
#include "Settings/Settings.h"

namespace Kav::MCP {

std::vector<HighlightColor> ColourOldText(const std::string& oldText, const Settings& settings, const std::string& path)
{
    // Must come before get reads the Text colour from the theme.
    SharedThemeColors::load(settings);
    std::vector<HighlightColor> colours(oldText.size(), SharedThemeColors::get(SharedThemeColors::Text));
    if (settings.isTreesitterEnabled() && !oldText.empty()) {
        const std::string extension = std::filesystem::path(path).extension().string();
        TreeSitterHighlighter::highlight(oldText, colours, extension, settings, path, false);
    }
    return colours;
}

std::vector<HighlightColor> ColourDiff(const std::vector<DiffLine>& lines, const std::vector<HighlightColor>& oldColours)
{
    constexpr HighlightColor Grey { 0.7f, 0.7f, 0.7f, 1.0f };
    size_t total = 0;
    for (const DiffLine& line : lines)
        total += line.text.size();
    std::vector<HighlightColor> colours;
    colours.reserve(total);
    // Offset into the old text. Added lines leave it alone: for lines of 4, +3 and 6 bytes the
    // colours are old bytes 0-3, three greys, old bytes 4-9.
    size_t position = 0;
    for (const DiffLine& line : lines) {
        if (line.type == 1) {
            colours.insert(colours.end(), line.text.size(), Grey);
            continue;
        }
        const size_t shown =
            position < oldColours.size() ? std::min(line.text.size(), oldColours.size() - position) : 0;
        colours.insert(colours.end(), oldColours.begin() + std::ptrdiff_t(position),
                       oldColours.begin() + std::ptrdiff_t(position + shown));
        // Pads with grey so that the result keeps one colour per byte.
        colours.insert(colours.end(), line.text.size() - shown, Grey);
        position += line.text.size();
    }
    return colours;
}

} // namespace Kav::MCP

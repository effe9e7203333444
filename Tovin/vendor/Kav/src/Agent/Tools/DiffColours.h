#pragma once

#include <string>
#include <vector>

#include "Agent/Edits.h"
#include "Core/HighlightColor.h"

namespace Kav {

class Settings;

namespace MCP {

// The old text of an edit coloured as the editor colours its documents with tree-sitter: one colour per byte,
// the theme's text colour where no capture paints (everywhere when "treesitter" is off or the extension of
// `path` has no grammar).
std::vector<HighlightColor> ColourOldText(const std::string& oldText, const Settings& settings, const std::string& path);

// One colour per byte of the diff's text: added lines grey, unchanged and deleted lines the colour of the
// old text's bytes they show (`oldColours`, one per byte of the old text; grey past its end).
std::vector<HighlightColor> ColourDiff(const std::vector<DiffLine>& lines, const std::vector<HighlightColor>& oldColours);

} // namespace MCP
} // namespace Kav

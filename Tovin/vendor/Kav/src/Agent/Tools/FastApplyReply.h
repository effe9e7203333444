#pragma once

#include <string>
#include <vector>

#include "Agent/Edits.h"
#include "Core/HighlightColor.h"

namespace Kav {

class Settings;

namespace MCP {

// The merged file of a fast-apply reply body: choice 0's message content, taken only when that choice
// finished with "stop" (a reply cut at its token limit would truncate the file). "" with `error` set otherwise.
std::string ReadFastApplyReply(const std::string& body, std::string& error);

// One colour per byte of the diff's text: added lines grey, unchanged and deleted lines the colour of the
// old text's bytes they show.
std::vector<HighlightColor> ColourDiff(const std::vector<DiffLine>& lines, const std::string& oldText,
                                       const Settings& settings, const std::string& path);

} // namespace MCP
} // namespace Kav

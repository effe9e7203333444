#include "Agent/Tools/FileTools.h"

namespace Kav::MCP {

std::string FileTools::editFile(const std::string& targetFile, const std::string&, const std::string&, CursorState&,
                                DocumentState&, EditorSignals&, ScrollState&)
{
    std::string error;
    if (resolvePath(targetFile, error).empty())
        return error;
    return "ERROR: file edits are not available in this build.";
}

} // namespace Kav::MCP

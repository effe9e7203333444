#include <filesystem>

#include "Agent/Tools/Arguments.h"
#include "Agent/Tools/FileTools.h"
#include "Agent/Tools/ToolTable.h"
#include "Core/KavLog.h"
#include "Files/FileExplorer.h"
#include "Shell/KavCallbacks.h"

namespace Kav::MCP {

constexpr auto Decimal = ArgumentDecimal;

std::string Manager::generateModel(FileTools& files, const Arguments& args)
{
    const auto prompt = args.find("prompt");
    const auto imagePath = args.find("image_path");
    Decimal(args, "x", 0);
    Decimal(args, "y", 0);
    Decimal(args, "z", 0);
    Decimal(args, "height_meters", 1.0f);
    const std::string project = explorer ? explorer->getWorkspaceRoot() : std::string();
    if (project.empty())
        return "ERROR: No project loaded. Cannot determine output directory.";
    if (!callbacks.spawnModel)
        return "ERROR: Required callbacks not available";
    if (imagePath != args.end() && !imagePath->second.empty()) {
        std::string error;
        if (files.resolvePath(imagePath->second, error).empty())
            return error;
        return "ERROR: model generation is not available in this build.";
    }
    if (prompt == args.end())
        return "Error: prompt parameter is required (unless image_path is provided)";
    if (!callbacks.spawnPointCloud)
        return "ERROR: Required callbacks not available";
    return "ERROR: model generation is not available in this build.";
}

std::string Manager::editImage(FileTools& files, const std::string& imagePath, const std::string&)
{
    std::string error;
    if (files.resolvePath(imagePath, error).empty())
        return error;
    return "ERROR: image editing is not available in this build.";
}

} // namespace Kav::MCP

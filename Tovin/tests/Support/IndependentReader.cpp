#include "Support/IndependentReader.h"

#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "Tovin/Core/ProcessHelper.h"

namespace Tovin::Testing {

namespace {
const std::filesystem::path& ReaderDirectory()
{
    static const std::filesystem::path s_Directory = TV_INDEPENDENT_READER_DIR;
    return s_Directory;
}

bool NodeOnPath()
{
    const char* path = std::getenv("PATH");
    std::string_view entries = path ? path : "";
    while (!entries.empty()) {
        size_t end = entries.find(':');
        std::string_view entry = entries.substr(0, end);
        entries = end == std::string_view::npos ? std::string_view() : entries.substr(end + 1);
        if (!entry.empty() && ::access((std::filesystem::path(entry) / "node").c_str(), X_OK) == 0)
            return true;
    }
    return false;
}
} // namespace

bool IndependentReader::IsAvailable()
{
    static const bool s_Available = NodeOnPath() && std::filesystem::exists(ReaderDirectory() / "query.mjs") &&
                                    std::filesystem::exists(ReaderDirectory() / "node_modules" / "@duckdb" / "node-api");
    return s_Available;
}

nlohmann::json IndependentReader::Query(const std::string& sql)
{
    ProcessInfo info;
    info.FilePath = "node";
    info.Arguments = {(ReaderDirectory() / "query.mjs").string(), sql};
    info.WorkingDirectory = std::filesystem::current_path();
    info.RedirectOutput = true;
    UUID id = ProcessHelper::StartProcess(info);
    if (id == 0)
        throw std::runtime_error("could not start node for: " + sql);
    ProcessResult result = ProcessHelper::WaitForProcess(id);
    if (result.ExitCode != 0)
        throw std::runtime_error("query failed (" + std::to_string(result.ExitCode) + "): " + sql + "\n" + result.Output);
    return nlohmann::json::parse(result.Output);
}

std::string IndependentReader::Literal(const std::filesystem::path& path)
{
    std::string text = "'";
    for (char c : path.string()) {
        text += c;
        if (c == '\'')
            text += '\'';
    }
    return text + "'";
}

} // namespace Tovin::Testing

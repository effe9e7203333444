/*
 * Runs node scripts as child processes to query SQL and to write Parquet files, turning their
 * output into JSON or exceptions. Availability is worked out from PATH and the reader's directory;
 * the query and write calls do not check it themselves, so a caller has to ask first.
 */
#include "Support/IndependentReader.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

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
        // With "/a:/b" the first pass takes "/a" and leaves "/b"; the second finds no colon, takes
        // the rest and empties the view, which ends the loop.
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
    // Evaluated on the first call and then kept, so later changes to PATH or to the installed
    // package go unnoticed in this process.
    static const bool s_Available = NodeOnPath() && std::filesystem::exists(ReaderDirectory() / "query.mjs") &&
                                    std::filesystem::exists(ReaderDirectory() / "node_modules" / "@duckdb" / "node-api");
    return s_Available;
}

namespace {
// The output of one of the reader's node scripts; throws with it when the script fails.
std::string RunScript(const char* script, const std::vector<std::string>& arguments, const std::string& what)
{
    ProcessInfo info;
    info.FilePath = "node";
    info.Arguments = {(ReaderDirectory() / script).string()};
    info.Arguments.insert(info.Arguments.end(), arguments.begin(), arguments.end());
    info.WorkingDirectory = std::filesystem::current_path();
    info.RedirectOutput = true;
    UUID id = ProcessHelper::StartProcess(info);
    if (id == 0)
        throw std::runtime_error("could not start node for: " + what);
    ProcessResult result = ProcessHelper::WaitForProcess(id);
    if (result.ExitCode != 0)
        throw std::runtime_error(std::string(script) + " failed (" + std::to_string(result.ExitCode) + "): " + what + "\n" + result.Output);
    return result.Output;
}
} // namespace

// The script must print exactly one JSON document, because parse throws on other text around it.
nlohmann::json IndependentReader::Query(const std::string& sql) { return nlohmann::json::parse(RunScript("query.mjs", {sql}, sql)); }

void IndependentReader::WriteVersionTwo(const std::filesystem::path& path, const std::string& codec, int rows)
{
    RunScript("write-v2.mjs", {path.string(), codec, std::to_string(rows)}, path.string());
}

std::string IndependentReader::Literal(const std::filesystem::path& path)
{
    std::string text = "'";
    // A quote in the path is written twice: it's becomes 'it''s'.
    for (char c : path.string()) {
        text += c;
        if (c == '\'')
            text += '\'';
    }
    return text + "'";
}

} // namespace Tovin::Testing

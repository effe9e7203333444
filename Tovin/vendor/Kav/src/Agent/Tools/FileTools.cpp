/*
 * Turns paths named by the agent's model into absolute paths checked against the project, then
 * creates, lists or reads what stands there. Each of these operations starts with resolvePath, and
 * an empty result ends it at once. Failures come back as false or as text, because the filesystem
 * calls are given an error_code to fill instead of being left to throw. No call changes the
 * object, so calls do not depend on each other's order.
 */
#include "Agent/Tools/FileTools.h"

#include <array>
#include <fstream>
#include <system_error>

#include "Settings/KeyFiles.h"

namespace Kav::MCP {

namespace fs = std::filesystem;

namespace {

// Compared with the last component of the resolved path, in whatever folder of the project it
// lies.
constexpr std::array CredentialFiles { "open_router_key.json", "tripo_key.json", "hub-token.json" };

// Compares whole components, where a string prefix would mislead: /p/Game2/a is not within
// /p/Game, since Game2 differs from Game. An empty root contains every path, so callers rule that
// out first.
bool IsWithin(const fs::path& path, const fs::path& root)
{
    auto pathPart = path.begin();
    for (auto rootPart = root.begin(); rootPart != root.end(); ++rootPart, ++pathPart) {
        if (rootPart->empty() && std::next(rootPart) == root.end())
            return true; // a root given with a trailing separator
        if (pathPart == path.end() || *pathPart != *rootPart)
            return false;
    }
    return true;
}

// weakly_canonical accepts a path whose tail does not exist yet, so a new file can be checked
// before it is made. A failure gives an empty path.
fs::path Canonical(const fs::path& path)
{
    std::error_code error;
    fs::path result = fs::weakly_canonical(path, error);
    return error ? fs::path() : result.lexically_normal();
}

// The per-user configuration directory of the editor, which holds the key directory.
fs::path ConfigDirectory()
{
    const fs::path keys = fs::path(KeyFiles::directory()).lexically_normal();
    // A trailing separator leaves no filename and costs one more step up: /c/Kav/keys and
    // /c/Kav/keys/ both give /c/Kav.
    return Canonical(keys.has_filename() ? keys.parent_path() : keys.parent_path().parent_path());
}

// Whether anything stands at `path`; `code` is set only by a failure other than "not found".
bool Exists(const fs::path& path, std::error_code& code)
{
    // symlink_status looks at a link itself, so a link whose target is missing still counts as
    // standing there and nothing is created through it.
    const fs::file_status status = fs::symlink_status(path, code);
    if (code == std::errc::no_such_file_or_directory)
        code.clear();
    return !code && fs::exists(status);
}

} // namespace

FileTools::FileTools(Settings& settings, FileServices& fileServices, AIAgent& agent, EditorEvents& events,
                     std::string projectRoot)
    : settings(settings), fileServices(fileServices), agent(agent), events(events), projectRoot(std::move(projectRoot))
{
}

fs::path FileTools::resolvePath(const std::string& path, std::string& error) const
{
    const fs::path root = projectRoot.empty() ? fs::path() : Canonical(projectRoot);
    const std::string outside = "ERROR: '" + path + "' is outside the project directory; the agent may use only files inside '" +
                                root.string() + "'.";
    // "~" names the user's home, which is never inside the project: it is refused, not expanded.
    if (root.empty() || path.empty() || path.front() == '~' || path.find('\0') != std::string::npos) {
        error = outside;
        return {};
    }
    const fs::path given(path);
    // With root /p/Game, the relative path ../x becomes /p/x and fails the next test; an absolute
    // path skips the join but not the test.
    const fs::path resolved = Canonical(given.is_absolute() ? given : root / given);
    if (resolved.empty() || !IsWithin(resolved, root)) {
        error = outside;
        return {};
    }
    const std::string name = resolved.filename().string();
    const fs::path config = ConfigDirectory();
    for (const char* credential : CredentialFiles)
        if (name == credential) {
            error = "ERROR: '" + path + "' holds credentials; the agent may not read it.";
            return {};
        }
    // An empty `config` must skip this test, since IsWithin would then hold for every path and
    // refuse them all.
    if (!config.empty() && IsWithin(resolved, config)) {
        error = "ERROR: '" + path + "' holds credentials; the agent may not read it.";
        return {};
    }
    error.clear();
    return resolved;
}

bool FileTools::createFile(const std::string& path)
{
    std::string error;
    const fs::path resolved = resolvePath(path, error);
    if (resolved.empty())
        return false;
    std::error_code code;
    // A remaining code means the state of the path is unknown, which also refuses; opening the
    // stream below would truncate an existing file.
    if (Exists(resolved, code) || code)
        return false;
    const fs::path parent = resolved.parent_path();
    if (!parent.empty() && !fs::exists(parent, code)) {
        fs::create_directories(parent, code);
        if (code)
            return false;
    }
    std::ofstream file(resolved, std::ios::binary);
    return static_cast<bool>(file);
}

bool FileTools::createDirectory(const std::string& path)
{
    std::string error;
    const fs::path resolved = resolvePath(path, error);
    if (resolved.empty())
        return false;
    std::error_code code;
    if (Exists(resolved, code) || code)
        return false;
    const bool created = fs::create_directories(resolved, code);
    return !code && created;
}

std::vector<std::string> FileTools::listFiles(const std::string& path)
{
    std::string error;
    const fs::path resolved = resolvePath(path, error);
    if (resolved.empty())
        return { error };
    std::vector<std::string> entries;
    std::error_code code;
    const fs::file_status status = fs::status(resolved, code);
    if (code && code != std::errc::no_such_file_or_directory)
        return { "ERROR: " + code.message() };
    if (!fs::exists(status))
        return { "DIRECTORY_NOT_FOUND" };
    if (!fs::is_directory(status))
        return { "NOT_A_DIRECTORY" };
    fs::directory_iterator it(resolved, code);
    // A failing increment ends the loop with `code` set, so the names gathered so far are kept and
    // the error follows them as the last entry.
    for (; !code && it != fs::directory_iterator(); it.increment(code))
        entries.push_back(it->path().filename().string());
    if (code) {
        entries.push_back("ERROR: " + code.message());
        return entries;
    }
    if (entries.empty())
        return { "DIRECTORY_EMPTY" };
    return entries;
}

std::string FileTools::readFile(const std::string& path, int32_t startLine, int32_t lineCount)
{
    std::string error;
    const fs::path resolved = resolvePath(path, error);
    if (resolved.empty())
        return error;
    std::error_code code;
    const fs::file_status status = fs::status(resolved, code);
    if (!fs::exists(status))
        return "ERROR: File '" + path + "' does not exist.";
    if (!fs::is_regular_file(status))
        return "ERROR: '" + path + "' is not a regular file.";
    if (startLine < 1)
        return "ERROR: start_line must be >= 1";
    if (lineCount < 1)
        return "ERROR: line_count must be >= 1";
    std::ifstream file(resolved, std::ios::binary);
    if (!file)
        return "ERROR: Cannot open file '" + path + "' for reading.";

    std::string line;
    int64_t skipped = 0;
    while (skipped < startLine - 1 && std::getline(file, line))
        ++skipped;
    if (skipped < startLine - 1)
        return "ERROR: File only has " + std::to_string(skipped) + " lines, cannot start at line " + std::to_string(startLine);

    std::string result;
    int64_t read = 0;
    while (read < lineCount && std::getline(file, line)) {
        // Binary mode keeps the '\r' of a CRLF ending; dropping it before the length test keeps it
        // from counting towards LineLimit.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > LineLimit) {
            line.resize(LineLimit);
            line += "... [truncated]";
        }
        result += line;
        result += '\n';
        ++read;
    }
    if (file.bad())
        return "ERROR: Cannot read file '" + path + "'.";
    if (read < lineCount)
        result += "... [end of file reached at line " + std::to_string(startLine + read - 1) + "]";
    else
        result += "... [read lines " + std::to_string(startLine) + "-" + std::to_string(int64_t(startLine) + lineCount - 1) + "]";
    return result;
}

} // namespace Kav::MCP

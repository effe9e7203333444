/*
 * Finds, checks and starts the language server when the first recognised file is opened. The
 * file's extension selects a language, the language a configuration record, and the record's
 * candidate paths are expanded and tested in order until one is accepted. startServer then builds
 * process, connection and handler on top of each other, sends the initialize request and starts
 * the message thread. Failures reach the caller as false, with details in the log, the last error
 * or a status message.
 */
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "Lsp/LSPClient.h"
#include "Lsp/LspLog.h"
#include "Settings/Settings.h"

namespace Kav {

namespace {
    std::string CurrentDirectory()
    {
        std::error_code error;
        // With the error code passed in, a failure gives an empty path instead of an exception.
        return std::filesystem::current_path(error).string();
    }

    bool WritableByOthers(const std::filesystem::path& path)
    {
        struct stat info {};
        // stat follows links, so a link is judged by its target's mode. Mode 0775 has the group
        // write bit and gives true; 0755 gives false.
        return stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    }

    // Why a server path that exists is not run, or "" when it may be: only an absolute path to an
    // executable regular file that neither the file nor its directory lets others change.
    std::string RefusalOf(const std::string& path)
    {
        const std::filesystem::path file(path);
        if (!file.is_absolute())
            return "LSP server path '" + path + "' is not absolute; refused";
        struct stat info {};
        // Two different tests: the mode must show a regular file with some execute bit, and access
        // asks whether this process's user may execute it.
        if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0 ||
            access(file.c_str(), X_OK) != 0)
            return "LSP server path '" + path + "' is not an executable file; refused";
        std::error_code error;
        // Resolves links, so that for /opt/ls pointing to /usr/lib/kit/ls both files and both
        // directories are tested. On an error the target is empty, and the loop skips empty paths.
        const std::filesystem::path target = std::filesystem::canonical(file, error);
        for (const std::filesystem::path& checked : { file, file.parent_path(), target, target.parent_path() }) {
            if (!checked.empty() && WritableByOthers(checked))
                return "LSP server path '" + path + "' is writable by others; refused";
        }
        return "";
    }
}

bool LSPClient::initializeForFile(const std::string& path)
{
    deliverStatusMessages();
    // The first recognised file decides the language; later files of other languages also get true
    // and start nothing. True means started, not ready: isServerReady tells when the handshake is
    // over.
    if (serverStarted)
        return true;
    if (workspacePath.empty()) {
        LspLog(2, "No workspace set, cannot initialize");
        return false;
    }
    const std::string language = getLanguageId(path);
    if (language.empty())
        return false;
    LspLog(1, "First recognized file: " + path + " (language: " + language + ")");
    if (startServer(language, "")) {
        // Set after startServer has succeeded. shutdown returns early without it, so a failed
        // start is left for the next attempt or the destructor to clear.
        serverStarted = true;
        LspLog(1, "Successfully initialized for " + language);
        return true;
    }
    LspLog(3, "Failed to start server for " + language);
    return false;
}

bool LSPClient::startServer(const std::string& language, const std::string& serverPathOverride)
{
    if (serverStarted) {
        LspLog(1, "Server already initialized for language: " + language);
        return true;
    }
    languageId = language;
    // A given override replaces the search through the candidates. An empty one asks for the
    // search.
    std::string serverPath = serverPathOverride.empty() ? findServerForLanguage(language) : serverPathOverride;
    LspLog(1, "Looking for server for language: " + language);
    LspLog(1, "Server path: " + (serverPath.empty() ? std::string("not found") : serverPath));
    if (serverPath.empty()) {
        LspLog(3, getLastError());
        postStatus("LSP Server Not Found (" + language + ")\nCheck LSP Dashboard for paths tried.", 6.0f);
        return false;
    }

    std::vector<std::string> arguments;
    for (const LanguageServerConfig& config : serverConfigs) {
        if (config.language == language) {
            // A copy, so the arguments added below do not pile up in the configuration from one
            // start to the next.
            arguments = config.arguments;
            break;
        }
    }
    // Adds the first solution file directly in the workspace folder, not in subfolders: a
    // configured list of "--stdio" becomes "--stdio", "-s", "/w/App.sln". With several solutions
    // the choice follows directory order, which is unspecified.
    if (language == "csharp" && !workspacePath.empty()) {
        try {
            for (const auto& entry : std::filesystem::directory_iterator(workspacePath)) {
                if (entry.path().extension() == ".sln") {
                    arguments.push_back("-s");
                    arguments.push_back(entry.path().string());
                    LspLog(1, "Found solution file: " + entry.path().string());
                    break;
                }
            }
        } catch (const std::exception&) {
            // Failing to read the folder costs this argument, not the start.
            LspLog(2, "Could not search for solution file in workspace");
        }
    }
    // Goes last, after the configured and the solution arguments.
    if (!extraServerArgument.empty())
        arguments.push_back(extraServerArgument);

    try {
        const std::string currentDirectory = CurrentDirectory();
        LspLog(1, "Creating server process for " + language);
        LspLog(0, "Server executable (original): " + serverPath);
        LspLog(0, "Current working directory: " + currentDirectory);
        LspLog(0, "Workspace path: " + workspacePath);
        // Tested apart from RefusalOf so that the message can name the current directory.
        if (!std::filesystem::exists(serverPath)) {
            setLastError("LSP server executable does not exist: " + serverPath + "\nCurrent working directory: " + currentDirectory);
            LspLog(3, getLastError());
            postStatus("LSP Error: Executable not found\nPath: " + serverPath + "\nCWD: " + currentDirectory, 7.0f);
            return false;
        }
        // An override is held to the same rule as a configured path.
        if (const std::string refusal = RefusalOf(serverPath); !refusal.empty()) {
            setLastError(refusal);
            LspLog(3, refusal);
            postStatus("LSP Error: " + refusal, 7.0f);
            return false;
        }

        // AngelScript's server expects to run in the workspace; the editor's own directory never changes.
        const std::string workingDirectory = language == "angelscript" ? workspacePath : currentDirectory;
        LspLog(0, "Starting process with " + std::to_string(arguments.size()) + " arguments");
        // A waiter from an earlier attempt uses the messageHandler that is reset below, and
        // sendInitialize needs the thread member free to assign a new one.
        stopInitializeWaiter();
        // Built in a local first: if the constructor throws, the members are untouched and the
        // catch below reports the error.
        auto started = std::make_unique<lsp::Process>(serverPath, arguments, workingDirectory, waits.release);
        // What an earlier failed attempt left goes now, the process last (the others use it).
        messageHandler.reset();
        connection.reset();
        process.reset();
        process = std::move(started);
        LspLog(1, "Process created successfully");

        connection = std::make_unique<lsp::Connection>(*process);
        messageHandler = std::make_unique<lsp::MessageHandler>(*connection);
        // Must precede startMessageThread, so that the first message the server sends already
        // finds its handler.
        registerHandlers();
        // The request goes out before anyone reads; its answer waits in the server's output until
        // the message thread starts. On failure the new objects stay until the next attempt or the
        // destructor.
        if (sendInitialize()) {
            startMessageThread();
            return true;
        }
        LspLog(3, "Failed to send initialize request");
        return false;
    } catch (const std::exception& error) {
        setLastError("Failed to start LSP server for " + language + ": " + error.what() + "\nServer path: " + serverPath +
                     "\nWorkspace: " + workspacePath);
        LspLog(3, getLastError());
        LspLog(3, "Server executable: " + serverPath);
        LspLog(3, "Workspace: " + workspacePath);
        postStatus("LSP Failed (" + language + "): " + error.what() + "\nPath: " + serverPath, 8.0f);
        return false;
    }
}

std::string LSPClient::findServerForLanguage(const std::string& language)
{
    const LanguageServerConfig* record = nullptr;
    for (const LanguageServerConfig& config : serverConfigs) {
        if (config.language == language) {
            // Points into serverConfigs, which must not change while the search runs. The first
            // record for the language is used.
            record = &config;
            break;
        }
    }
    if (!record) {
        LspLog(2, "No server configuration found for " + language);
        return "";
    }

    std::vector<std::string> tried;
    // Remembers why the first refused candidate was refused, for the error text at the end.
    std::string firstRefusal;
    for (const std::string& candidate : record->candidatePaths) {
        const std::string resolved = resolveServerPath(candidate);
        tried.push_back(resolved);
        std::string refusal;
        if (!std::filesystem::path(resolved).is_absolute()) {
            // A relative path is refused by RefusalOf's first test, before any disk access.
            refusal = RefusalOf(resolved);
        } else {
            const std::filesystem::file_status status = std::filesystem::status(resolved);
            if (!std::filesystem::exists(status)) {
                LspLog(0, "Server path not found: " + resolved);
                continue;
            }
            if (!std::filesystem::is_regular_file(status)) {
                LspLog(2, "Server path exists but not a file: " + resolved);
                // A missing path or a directory counts as not found and leaves firstRefusal alone.
                continue;
            }
            refusal = RefusalOf(resolved);
        }
        if (!refusal.empty()) {
            LspLog(2, refusal);
            if (firstRefusal.empty())
                firstRefusal = refusal;
            // A refusal does not end the search; a later candidate may still be accepted.
            continue;
        }
        LspLog(1, "Server found: " + resolved);
        return resolved;
    }

    std::string text = "LSP server not found for " + language + ". Checked paths:\n";
    for (size_t i = 0; i < tried.size(); ++i)
        text += "  " + std::to_string(i + 1) + ") " + tried[i] + "\n";
    // A refusal takes precedence over the list of paths. With one candidate missing and one
    // writable by others, the error names the writable one.
    setLastError(firstRefusal.empty() ? text : firstRefusal);
    LspLog(2, "No server found for " + language);
    return "";
}

// Replaces each %NAME% by the environment variable's value. With KIT set to "/opt", "%KIT%/bin/ls"
// has its percent signs at 0 and 4, five characters are replaced, and the result is "/opt/bin/ls".
std::string LSPClient::resolveServerPath(const std::string& configuredPath)
{
    std::string path = configuredPath;
    size_t scan = 0;
    while (true) {
        const size_t open = path.find('%', scan);
        if (open == std::string::npos)
            break;
        const size_t close = path.find('%', open + 1);
        // A percent sign without a partner stays in the path as ordinary text.
        if (close == std::string::npos)
            break;
        const std::string name = path.substr(open + 1, close - open - 1);
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value) {
            path.replace(open, close - open + 1, value);
            // Continues behind the inserted value, at 4 in the example, so percent signs inside a
            // value are not expanded again and the loop must end.
            scan = open + std::char_traits<char>::length(value);
        } else {
            // An unset variable or an empty name, as in "%%", is left as written, and the scan
            // moves past its closing sign.
            scan = close + 1;
        }
    }
    // A relative path is not looked up anywhere: it would run whatever a writable directory holds.
    if (!std::filesystem::path(path).is_absolute())
        LspLog(0, "Relative server path '" + configuredPath + "' is not looked up (program directory: " +
                      getExecutableDirectory() + ", server base: " + serverBaseDirectory + ")");
    return path;
}

std::string LSPClient::getExecutableDirectory()
{
    std::error_code error;
    // On Linux this link names the running program's file. If it cannot be read, the result is
    // empty; resolveServerPath uses it for its log line.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : executable.parent_path().string();
}

} // namespace Kav

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Kav {

class AIAgent;
struct CursorState;
struct DocumentState;
struct EditorSignals;
struct ScrollState;
struct EditorEvents;
class FileServices;
class Settings;

namespace MCP {

// The agent's file access, made for one tool call. Every path the model names is confined to the project
// directory: made absolute against it, its links resolved, and refused when it ends up outside it or names a
// credentials file. Nothing throws: every outcome is a return value.
class FileTools {
public:
    FileTools(Settings& settings, FileServices& fileServices, AIAgent& agent, EditorEvents& events,
              std::string projectRoot);

    // The absolute, link-resolved path of `path` inside the project, or "" with `error` holding the refusal.
    std::filesystem::path resolvePath(const std::string& path, std::string& error) const;

    bool createFile(const std::string& path);
    bool createDirectory(const std::string& path);
    // Entry names, or one marker: "DIRECTORY_NOT_FOUND", "NOT_A_DIRECTORY", "DIRECTORY_EMPTY", "ERROR: ...".
    std::vector<std::string> listFiles(const std::string& path);
    // Lines startLine .. startLine + lineCount - 1, each cut to LineLimit bytes, and an end marker.
    std::string readFile(const std::string& path, int32_t startLine, int32_t lineCount);

    // The model's edit of an existing file, merged by the fast-apply model; written at once with
    // "agent_autoaccept", else kept for the user's approval ("PENDING_APPROVAL:<id>:<path>").
    std::string editFile(const std::string& targetFile, const std::string& instructions, const std::string& codeEdit,
                         CursorState& cursor, DocumentState& document, EditorSignals& signals, ScrollState& scroll);

    std::string getApiKey(std::string& error);
    std::string applyFastEdit(const std::string& oldText, const std::string& instructions, const std::string& codeEdit,
                              const std::string& apiKey, std::string& error);
    bool validateEditTarget(const std::string& path, std::string& error);
    bool writeFileContent(const std::string& path, const std::string& content, std::string& error);
    std::string writeEditDirectly(const std::string& targetFile, const std::string& path, const std::string& oldText,
                                  const std::string& merged, const std::string& instructions, CursorState& cursor,
                                  DocumentState& document);
    std::string handlePendingApprovalEdit(const std::string& path, const std::string& oldText, const std::string& merged,
                                          const std::string& instructions);

    static constexpr size_t LineLimit = 500;

    Settings& settings;
    FileServices& fileServices;
    AIAgent& agent;
    EditorEvents& events;
    std::string projectRoot;
};

} // namespace MCP
} // namespace Kav

#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "Agent/ChatConfig.h"
#include "Agent/Conversation.h"
#include "Agent/Stream.h"
#include "Agent/Tools/DiffColours.h"
#include "Agent/Tools/FastApplyReply.h"
#include "Agent/Tools/FileTools.h"
#include "Core/EditorEvents.h"
#include "Core/KavLog.h"
#include "Files/DocumentState.h"
#include "Files/FileExplorer.h"
#include "Settings/Settings.h"
#include "Shell/Services.h"

namespace Kav::MCP {

namespace fs = std::filesystem;

namespace {

constexpr const char* Tag = "MCP";
constexpr const char* WaitingText =
    "WAITING: Previous edit pending approval. Please wait for user to accept/reject before making another edit.";

void Info(const std::string& text)
{
    if (KavLog::isEnabled())
        KavLog::write(1, Tag, text);
}

std::string NextEditId()
{
    static std::mutex mutex;
    static std::mt19937 generator { std::random_device {}() };
    std::lock_guard lock(mutex);
    std::uniform_int_distribution<int> number(10000, 99999);
    return "edit_" + std::to_string(number(generator));
}

size_t CollectBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

std::string ReadWhole(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

std::string FileTools::editFile(const std::string& targetFile, const std::string& instructions, const std::string& codeEdit,
                                CursorState& cursor, DocumentState& document, EditorSignals&, ScrollState&)
{
    try {
        if (agent.editTracker.hasPendingEdits())
            return WaitingText;
        std::string error;
        const fs::path resolved = resolvePath(targetFile, error);
        if (resolved.empty())
            return error;
        const std::string path = resolved.string();
        Info("editFile: " + path);
        if (!validateEditTarget(path, error))
            return error;

        std::string oldText;
        FileExplorer* explorer = agent.editTracker.explorer();
        if (explorer && explorer->getCurrentFilePath() == path) {
            std::lock_guard lock(document.mutex);
            oldText = document.content;
        }
        if (oldText.empty())
            oldText = ReadWhole(resolved);

        const std::string key = getApiKey(error);
        if (!error.empty())
            return error;
        const std::string merged = applyFastEdit(oldText, instructions, codeEdit, key, error);
        if (!error.empty())
            return error;
        if (settings.getAgentAutoAccept())
            return writeEditDirectly(targetFile, path, oldText, merged, instructions, cursor, document);
        return handlePendingApprovalEdit(path, oldText, merged, instructions);
    } catch (const std::exception& exception) {
        return std::string("ERROR: ") + exception.what();
    } catch (...) {
        return "ERROR: Unknown error occurred while editing file.";
    }
}

std::string FileTools::getApiKey(std::string& error)
{
    error.clear();
    try {
        const ChatApiConfig config = getChatApiConfig();
        if (config.valid)
            return config.apiKey;
        std::string key = Settings::loadOpenRouterKey();
        if (!key.empty())
            return key;
        error = "ERROR: No API key found. Please sign in to Mirel Hub or set an OpenRouter API key in settings.";
    } catch (const std::exception& exception) {
        error = std::string("ERROR: Failed to retrieve auth credentials: ") + exception.what();
    }
    return {};
}

std::string FileTools::applyFastEdit(const std::string& oldText, const std::string& instructions,
                                     const std::string& codeEdit, const std::string& apiKey, std::string& error)
{
    error.clear();
    if (!OpenRouter::ensureCurlInitialized()) {
        error = "ERROR: Failed to initialize CURL for HTTP requests.";
        return {};
    }
    const nlohmann::json body = {
        { "model", "morph/morph-v3-fast" },
        { "stream", false },
        { "messages", nlohmann::json::array({ { { "role", "user" },
                                                { "content", "<instruction>" + instructions + "</instruction>\n<code>" +
                                                                 oldText + "</code>\n<update>" + codeEdit + "</update>" } } }) },
        { "temperature", 0.0 },
        { "max_tokens", 4000 },
    };
    const std::string payload = body.dump();
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "ERROR: Failed to initialize CURL handle.";
        return {};
    }
    const ChatApiConfig config = getChatApiConfig();
    const std::string endpoint = config.valid ? config.endpoint : getOwnKeyEndpoint(settings);
    curl_slist* headers = OpenRouter::buildHeaders(apiKey);
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_URL, endpoint.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(payload.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    OpenRouter::configureSsl(curl);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        error = std::string("ERROR: CURL request failed: ") + curl_easy_strerror(code);
        return {};
    }
    if (status < 200 || status > 299) {
        error = "ERROR: HTTP request failed with status " + std::to_string(status) + ": " + reply;
        return {};
    }
    return ReadFastApplyReply(reply, error);
}

bool FileTools::validateEditTarget(const std::string& path, std::string& error)
{
    const fs::file_status status = fs::status(path); // a failure other than "not found" throws
    if (!fs::exists(status)) {
        error = "ERROR: File '" + path + "' does not exist.";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = "ERROR: '" + path + "' is not a regular file.";
        return false;
    }
    return true;
}

bool FileTools::writeFileContent(const std::string& path, const std::string& content, std::string& error)
{
    return WriteEditedFile(path, content, error);
}

std::string FileTools::writeEditDirectly(const std::string& targetFile, const std::string& path, const std::string& oldText,
                                         const std::string& merged, const std::string& instructions, CursorState& cursor,
                                         DocumentState& document)
{
    std::string error;
    if (!writeFileContent(path, merged, error))
        return error;
    if (FileExplorer* explorer = agent.editTracker.explorer())
        ApplyWrittenEdit(*explorer, events, path, oldText, merged, cursor, document);
    return "SUCCESS: Successfully applied edit to " + targetFile + ": " + instructions;
}

std::string FileTools::handlePendingApprovalEdit(const std::string& path, const std::string& oldText,
                                                 const std::string& merged, const std::string& instructions)
{
    PendingEdit edit;
    edit.filePath = path;
    edit.oldContent = oldText;
    edit.newContent = merged;
    edit.instructions = instructions;
    edit.editId = NextEditId();
    edit.diffLines = generateDiffFromStrings(oldText, merged, path, &edit.fullReplacement);
    for (const DiffLine& line : edit.diffLines)
        edit.diffText += line.text;
    const std::string editId = edit.editId;
    const std::vector<DiffLine> diffLines = edit.diffLines;
    {
        std::lock_guard lock(agent.editTracker.pendingEditsMutex);
        agent.editTracker.pendingEdits[editId] = std::move(edit);
    }
    // Coloured outside the lock: the user may accept or reject the edit meanwhile, and then no colours are kept.
    std::vector<HighlightColor> colours = ColourDiff(diffLines, ColourOldText(oldText, settings, path));
    {
        std::lock_guard lock(agent.editTracker.pendingEditsMutex);
        if (auto found = agent.editTracker.pendingEdits.find(editId); found != agent.editTracker.pendingEdits.end())
            found->second.diffColours = std::move(colours);
    }
    Info("handlePendingApprovalEdit: signaling render thread for: " + path);
    agent.editTracker.setPendingApprovalPath(path);
    return "PENDING_APPROVAL:" + editId + ":" + path;
}

} // namespace Kav::MCP

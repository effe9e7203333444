/*
 * Keeps a project's agent conversations in one JSON file in the workspace root and loads them
 * back. A save reads the whole file again, replaces or appends the current conversation, writes a
 * temporary file and renames it over the old one, so a reader finds either the old or the new
 * content. A file that cannot be understood is renamed aside rather than overwritten, and a notice
 * is left for takeNotice. The current conversation is known by the id behind currentIdPtr, which
 * links a save to its stored entry; an empty id makes the next save begin a new one. Messages come
 * and go through callbacks.
 */
#include "Agent/History.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Core/KavLog.h"
#include "Files/FileExplorer.h"
#include "Shell/Services.h"

namespace Kav {

namespace {
    using json = nlohmann::json;
    namespace fs = std::filesystem;

    void Log(int level, const std::string& text)
    {
        if (KavLog::isEnabled())
            KavLog::write(level, "AI", text);
    }

    // The buffer must hold the whole result, as strftime gives no usable text when it does not
    // fit. The two formats used here need 19 and 15 characters for a four-digit year.
    std::string FormatLocal(std::chrono::system_clock::time_point time, const char* format)
    {
        const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
        std::tm local {};
        localtime_r(&seconds, &local);
        char text[64] = {};
        std::strftime(text, sizeof(text), format, &local);
        return text;
    }

    json MessageToJson(const Message& message)
    {
        return json { { "hide_message", message.hide_message },
                      { "isStreaming", message.isStreaming },
                      { "role", message.role },
                      { "text", message.text },
                      { "timestamp", AgentHistory::formatTime(message.timestamp) },
                      { "tool_call_id", message.tool_call_id },
                      { "tool_calls", message.tool_calls },
                      { "undo_state_id", message.undo_state_id } };
    }

    // An integer member that fits 32 bits; a number of another kind or size is refused.
    int32_t ReadInt32(const json& object, const char* key, int32_t fallback)
    {
        auto it = object.find(key);
        if (it == object.end())
            return fallback;
        // The parser stores a number without a minus sign as unsigned and a negative one as
        // signed, and is_number_integer is true for both. So -1 is checked here and 7 in the
        // branch below, while 2147483648 and 1.0 reach the throw.
        if (it->is_number_integer() && !it->is_number_unsigned()) {
            const int64_t value = it->get<int64_t>();
            if (value >= INT32_MIN && value <= INT32_MAX)
                return int32_t(value);
        } else if (it->is_number_unsigned() && it->get<uint64_t>() <= uint64_t(INT32_MAX)) {
            return int32_t(it->get<uint64_t>());
        }
        throw std::runtime_error(std::string("\"") + key + "\" is not a 32-bit integer");
    }

    // A missing member takes its default, but one of the wrong type makes value() throw, which
    // ends the load in the caller's catch. A missing timestamp becomes the current time through
    // parseTime.
    Message MessageFromJson(const json& value)
    {
        if (!value.is_object())
            throw std::runtime_error("a message is not an object");
        Message message;
        message.hide_message = value.value("hide_message", false);
        message.isStreaming = value.value("isStreaming", false);
        message.role = value.value("role", std::string("user"));
        message.text = value.value("text", std::string());
        message.timestamp = AgentHistory::parseTime(value.value("timestamp", std::string()));
        message.tool_call_id = value.value("tool_call_id", std::string());
        message.tool_calls = value.value("tool_calls", json());
        message.undo_state_id = ReadInt32(value, "undo_state_id", -1);
        return message;
    }

    // The whole text to `path`, made 0600 before anything is written.
    std::string WritePrivateFile(const fs::path& path, const std::string& text)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return std::strerror(errno);
        // The mode given to open counts only when the file is created, so a leftover file would
        // keep its old permissions without this call.
        if (::fchmod(fd, 0600) != 0) {
            // The reason is taken before close, which may change errno.
            const std::string reason = std::strerror(errno);
            ::close(fd);
            return reason;
        }
        size_t written = 0;
        // One write may take only part of the text: if 6 of 10 bytes went out, the next round
        // offers the remaining 4. An interrupted call is repeated, and a count of zero is an
        // error, so the loop cannot spin without progress.
        while (written < text.size()) {
            const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                const std::string reason = count < 0 ? std::strerror(errno) : "nothing written";
                ::close(fd);
                return reason;
            }
            written += size_t(count);
        }
        // Some file systems report a failed write only on close, so its result counts as well. An
        // empty return string means success.
        if (::close(fd) != 0)
            return std::strerror(errno);
        return {};
    }
}

AgentHistory::AgentHistory(Settings& settingsRef, FileServices& fileServicesRef)
    : settings(settingsRef), fileServices(fileServicesRef)
{
}

AgentHistory::~AgentHistory() = default;

std::string AgentHistory::formatTime(std::chrono::system_clock::time_point time)
{
    return FormatLocal(time, "%Y-%m-%d %H:%M:%S");
}

std::chrono::system_clock::time_point AgentHistory::parseTime(const std::string& text)
{
    std::tm local {};
    const char* end = text.empty() ? nullptr : strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &local);
    // The whole text must match: an id with a suffix, such as "2025-01-02 03:04:05-2", is no time
    // and gives the current time, as does empty text.
    if (!end || *end != '\0')
        return std::chrono::system_clock::now();
    local.tm_isdst = 0;
    const std::time_t seconds = std::mktime(&local);
    // The clock's time points span about 292 years around 1970; a time beyond them is not a time of this file.
    constexpr int64_t Limit = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::time_point::max().time_since_epoch())
                                  .count();
    // mktime reports failure as -1. The bounds come before from_time_t, whose conversion to the
    // clock's finer unit could overflow.
    if (seconds == std::time_t(-1) || int64_t(seconds) >= Limit || int64_t(seconds) <= -Limit)
        return std::chrono::system_clock::now();
    return std::chrono::system_clock::from_time_t(seconds);
}

// Never splits a character. With the bytes 61 C3 A9 and a limit of 2, the byte at the cut is the
// continuation A9, so the cut moves back to 1 and only "a" is returned. Text within the limit is
// returned whole.
std::string AgentHistory::cutUtf8(const std::string& text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    size_t cut = bytes;
    // A continuation byte at the cut means the sequence it belongs to started before it.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

// The explorer is looked up on first need and asked for again while there is none. An empty result
// means no project, on which saving and loading do nothing.
std::string AgentHistory::projectDirectory()
{
    if (!fileExplorer)
        fileExplorer = fileServices.getFileExplorer();
    return fileExplorer ? fileExplorer->getWorkspaceRoot() : std::string();
}

fs::path AgentHistory::getHistoryFilePath() { return fs::path(projectDirectory()) / FileName; }

std::string AgentHistory::takeNotice()
{
    std::lock_guard lock(noticeMutex);
    return std::exchange(notice, std::string());
}

// True means the path is free and a new file may be written there; false means the unreadable file
// is still in place and must not be overwritten. A name already taken gets a number:
// ".bad-20250102-030405", then the same with "-2". The notice is set only after a successful
// rename.
bool AgentHistory::setAside(const fs::path& path, const std::string& reason)
{
    const std::string stem = path.filename().string() + ".bad-" + FormatLocal(std::chrono::system_clock::now(), "%Y%m%d-%H%M%S");
    fs::path target = path.parent_path() / stem;
    std::error_code error;
    for (int n = 2; fs::exists(target, error) && n < 1000; ++n)
        target = path.parent_path() / (stem + "-" + std::to_string(n));
    fs::rename(path, target, error);
    if (error) {
        Log(3, "Agent history '" + path.string() + "' could not be read (" + reason + ") nor renamed aside (" +
                   error.message() + "); left as it is");
        return false;
    }
    const std::string text = "Agent history '" + path.string() + "' could not be read (" + reason + "); kept as '" +
                             target.filename().string() + "'";
    Log(2, text);
    std::lock_guard lock(noticeMutex);
    notice = text;
    return true;
}

// Has three outcomes: true with an object is a usable file, true with null means there is none
// (absent or just set aside), and false means an unreadable file could not be moved, so the caller
// has to stop. An empty file fails the parse and is set aside too.
bool AgentHistory::readExisting(const fs::path& path, json& document)
{
    document = nullptr;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Tested before the error code, because a missing file can set that as well and is the normal
    // case for a new project.
    if (status.type() == fs::file_type::not_found)
        return true;
    if (error)
        return setAside(path, error.message());
    if (status.type() != fs::file_type::regular)
        return setAside(path, "not a regular file");
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return setAside(path, std::strerror(errno));
    std::stringstream bytes;
    bytes << stream.rdbuf();
    if (stream.bad())
        return setAside(path, "read failed");
    json parsed;
    try {
        parsed = json::parse(bytes.str());
    } catch (const json::parse_error& parseError) {
        return setAside(path, parseError.what());
    }
    if (!parsed.is_object())
        return setAside(path, "the top level is not an object");
    if (parsed.contains("conversations") && !parsed["conversations"].is_array())
        return setAside(path, "\"conversations\" is not an array");
    document = std::move(parsed);
    return true;
}

void AgentHistory::saveConversation()
{
    const std::string directory = projectDirectory();
    if (directory.empty())
        return;
    if (!getMessages) {
        Log(3, "Messages callback not set");
        return;
    }
    // Fetched before saveMutex is taken, so the callback does not run under it. An empty
    // conversation is not stored.
    const std::vector<Message> messages = getMessages();
    if (messages.empty())
        return;

    std::lock_guard lock(saveMutex);
    const fs::path path = fs::path(directory) / FileName;
    try {
        json document;
        if (!readExisting(path, document))
            return;
        if (document.is_null())
            document = json::object();
        if (!document.contains("conversations"))
            document["conversations"] = json::array();
        json& stored = document["conversations"];

        const std::string currentId = currentIdPtr ? *currentIdPtr : std::string();
        auto sameId = [](const json& element, const std::string& id) {
            return element.is_object() && element.value("timestamp", std::string()) == id;
        };
        // Stays null for a new conversation, and also when the id is no longer in the file, for
        // instance after it was set aside; the conversation is then stored under a fresh id.
        json* existing = nullptr;
        if (!currentId.empty()) {
            for (json& element : stored) {
                if (sameId(element, currentId)) {
                    existing = &element;
                    break;
                }
            }
        }
        std::string id = currentId;
        if (!existing) {
            // Two conversations begun in one second keep ids of their own.
            const std::string base = formatTime(std::chrono::system_clock::now());
            id = base;
            auto taken = [&](const std::string& candidate) {
                for (const json& element : stored)
                    if (sameId(element, candidate))
                        return true;
                return false;
            };
            // If "2025-01-02 03:04:05" is taken, the next candidates end in "-2" and "-3".
            for (int n = 2; taken(id); ++n)
                id = base + "-" + std::to_string(n);
        }

        json conversation = json::object();
        conversation["timestamp"] = id;
        conversation["firstMessage"] = cutUtf8(messages.front().text, FirstMessageBytes);
        conversation["messageCount"] = messages.size();
        json& list = conversation["messages"] = json::array();
        for (const Message& message : messages)
            list.push_back(MessageToJson(message));

        if (existing)
            *existing = std::move(conversation);
        else
            stored.push_back(std::move(conversation));

        // The strict handler throws on invalid UTF-8. That happens before any file is opened, so
        // the stored history stays as it was.
        const std::string text = document.dump(2, ' ', false, json::error_handler_t::strict);
        // Placed in the same directory, since a rename replaces the target in one step only within
        // one file system.
        const fs::path temporary = fs::path(path.string() + ".tmp");
        if (std::string reason = WritePrivateFile(temporary, text); !reason.empty()) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            Log(3, "Error saving agent conversation history: " + temporary.string() + ": " + reason);
            return;
        }
        std::error_code error;
        fs::rename(temporary, path, error);
        if (error) {
            fs::remove(temporary, error);
            Log(3, "Error saving agent conversation history: " + path.string() + ": " + error.message());
            return;
        }
        // Set only once the file is in place. After a failed first save the id is unchanged, and
        // the next save tries again as a new entry.
        if (!existing && currentIdPtr)
            *currentIdPtr = id;
    } catch (const std::exception& error) {
        Log(3, std::string("Error saving agent conversation history: ") + error.what());
    }
}

void AgentHistory::loadLatestConversation()
{
    const std::string directory = projectDirectory();
    if (directory.empty())
        return;
    std::lock_guard lock(saveMutex);
    try {
        json document;
        if (!readExisting(fs::path(directory) / FileName, document) || document.is_null())
            return;
        if (!document.contains("conversations") || document["conversations"].empty())
            return;
        // New conversations are appended and saved ones replaced where they stand, so the last
        // element is the one begun last, not necessarily the one changed last.
        const json& latest = document["conversations"].back();
        if (!latest.is_object() || !latest.contains("messages") || !latest["messages"].is_array())
            return;
        // Every message is converted before setMessages is called, so one malformed message leaves
        // the shown conversation untouched.
        std::vector<Message> messages;
        for (const json& element : latest["messages"])
            messages.push_back(MessageFromJson(element));
        const std::string id = latest.value("timestamp", std::string());
        if (setMessages)
            setMessages(messages);
        if (onMessagesChanged)
            onMessagesChanged();
        // Later saves now replace this entry instead of appending a copy.
        if (currentIdPtr)
            *currentIdPtr = id;
        Log(1, "Loaded " + std::to_string(messages.size()) + " messages from agent conversation history");
    } catch (const std::exception& error) {
        Log(3, std::string("Error loading agent conversation history: ") + error.what());
    }
}

// Reads the file directly, without setting a bad one aside and without saveMutex. When the file is
// missing or fails to parse, the lists from the last successful load stay.
void AgentHistory::loadConversationList()
{
    const std::string directory = projectDirectory();
    if (directory.empty())
        return;
    std::vector<ConversationSummary> summaries;
    try {
        std::ifstream stream(fs::path(directory) / FileName, std::ios::binary);
        if (!stream)
            return;
        const json document = json::parse(stream);
        if (document.is_object() && document.contains("conversations") && document["conversations"].is_array()) {
            for (const json& element : document["conversations"]) {
                ConversationSummary summary;
                summary.timestamp = element.value("timestamp", std::string());
                const json messages = element.value("messages", json());
                // The count comes from the messages themselves, not from the stored messageCount.
                if (messages.is_array() && !messages.empty()) {
                    summary.messageCount = int32_t(messages.size());
                    const json first = element.value("firstMessage", json());
                    if (first.is_string())
                        summary.firstMessage = cutUtf8(first.get<std::string>(), FirstMessageBytes);
                } else {
                    summary.firstMessage = "Empty conversation";
                }
                summaries.push_back(std::move(summary));
            }
        }
    } catch (const std::exception& error) {
        Log(3, std::string("Error loading conversation history: ") + error.what());
        return;
    }
    // The reversed copy has to be made before the summaries are moved away. Stored conversations
    // A, B, C are displayed as C, B, A, newest first.
    std::vector<ConversationSummary> reversed(summaries.rbegin(), summaries.rend());
    std::lock_guard lock(listMutex);
    conversations = std::move(summaries);
    displayConversations = std::move(reversed);
}

void AgentHistory::togglePanel()
{
    panelVisible = !panelVisible;
    if (!panelVisible)
        return;
    // Each opening starts at the top with a list fresh from disk; closing changes nothing but the
    // flag.
    panelSelection = 0;
    panelScrollToTop = true;
    loadConversationList();
}

// Stored conversations stay in the file. Clearing the id is what makes the next save append an
// entry; with the old id kept, it would overwrite the previous conversation.
void AgentHistory::startNewConversation()
{
    if (setMessages)
        setMessages({});
    if (currentIdPtr)
        currentIdPtr->clear();
    if (onMessagesChanged)
        onMessagesChanged();
}

} // namespace Kav

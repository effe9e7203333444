#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Agent/Message.h"

namespace Kav {

class FileExplorer;
class FileServices;
class Settings;

// One stored conversation as the history panel lists it.
struct ConversationSummary {
    // The conversation's id: the local time of its first save.
    std::string timestamp;
    // At most 100 bytes, cut on a UTF-8 boundary.
    std::string firstMessage;
    int32_t messageCount = 0;
};

// The agent's conversations across runs: ".kav-agent-history.json" in the project directory, mode 0600 (it
// holds tool results). It reaches the conversation only through the callbacks the agent installs. A file that
// cannot be read is never overwritten or deleted: it is renamed aside to
// ".kav-agent-history.json.bad-<YYYYmmdd-HHMMSS>" and a notice says so. Saves write a temporary file and
// rename it over the old one.
class AgentHistory {
public:
    static constexpr const char* FileName = ".kav-agent-history.json";
    static constexpr size_t FirstMessageBytes = 100;

    AgentHistory(Settings& settings, FileServices& fileServices);
    ~AgentHistory();
    AgentHistory(const AgentHistory&) = delete;
    AgentHistory& operator=(const AgentHistory&) = delete;

    bool panelVisible = false;
    std::vector<ConversationSummary> conversations;
    // The same, newest first.
    std::vector<ConversationSummary> displayConversations;
    std::mutex listMutex;
    // The history panel's own state; opening the panel resets the selection and raises the scroll flag.
    int32_t panelSelection = 0;
    std::string panelFilter;
    int64_t panelScroll = 0;
    int64_t panelHover = 0;
    bool panelScrollToTop = true;
    std::string panelStatus;

    std::function<void(const std::vector<std::string>& lines, const std::string& id)> onRestoreTranscript;
    std::function<void(const std::vector<Message>& messages, const std::string& id)> onRestoreMessages;
    std::function<std::vector<Message>()> getMessages;
    std::function<void(const std::vector<Message>& messages)> setMessages;
    std::function<void()> onMessagesChanged;
    // The agent's current conversation id; null until the agent installs it.
    std::string* currentIdPtr = nullptr;

    Settings& settings;
    FileServices& fileServices;

    // Set by the agent when it made the file explorer; otherwise asked of the file services on the first use.
    FileExplorer* fileExplorer = nullptr;

    std::filesystem::path getHistoryFilePath();
    void saveConversation();
    void loadLatestConversation();
    void loadConversationList();
    void togglePanel();
    void startNewConversation();

    // The notice of a history file renamed aside, once; "" when there is none.
    std::string takeNotice();

    // The local time "%Y-%m-%d %H:%M:%S" of the file, and its reading (the time of loading when it does not fit).
    static std::string formatTime(std::chrono::system_clock::time_point time);
    static std::chrono::system_clock::time_point parseTime(const std::string& text);
    // At most `bytes` bytes of valid UTF-8 text, never ending inside a sequence.
    static std::string cutUtf8(const std::string& text, size_t bytes);

private:
    std::string projectDirectory();
    // Renames the unreadable file aside and records the notice; false when even that failed.
    bool setAside(const std::filesystem::path& path, const std::string& reason);
    // Reads the file into `document`, an object whose "conversations" (when present) is an array; null when
    // there is no file or it was unreadable and is now set aside. False when it is unreadable and could not be
    // set aside: then nothing may touch it.
    bool readExisting(const std::filesystem::path& path, nlohmann::json& document);

    std::mutex saveMutex;
    std::mutex noticeMutex;
    std::string notice;
};

} // namespace Kav

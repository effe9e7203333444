#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Lsp/LanguageServerConfig.h"
#include "Lsp/Rpc/Connection.h"
#include "Lsp/Rpc/Messages.h"
#include "Lsp/Rpc/MessageHandler.h"
#include "Lsp/Rpc/Process.h"
#include "Shell/LanguageClient.h"

namespace Kav {

class KeyBindings;
class LSPServices;
class Settings;

// One error the server published for a document, its range as received (zero-based).
struct DiagnosticEntry {
    int32_t startLine = 0;
    int32_t startCharacter = 0;
    int32_t endLine = 0;
    int32_t endCharacter = 0;
    std::string message;
    int32_t severity = 1;
};

// Ends nothing: a leftover server of an earlier run is not ours to end by name. Servers this client started
// are ended by its shutdown.
void cleanupOrphanedOmniSharpProcesses();

// The editor's link to one language server for the workspace: the server of the first recognised file,
// started as a child, kept informed of the open documents, its errors stored per document.
//
// States: idle (nothing started), starting (process and message thread run, the handshake is pending),
// ready (serverReady) and broken (started, but the handshake failed or the connection ended; only a
// shutdown leaves it).
class LSPClient : public LanguageClient {
public:
    // The bounded waits of the shutdown: the answer to "shutdown", then the release of the process.
    struct Waits {
        std::chrono::milliseconds shutdownAnswer { 500 };
        lsp::ReleaseWaits release;
    };

    LSPClient(Settings& settings, const std::string& serverBaseDirectory, KeyBindings* keyBindings, LSPServices* services);
    ~LSPClient() override;
    LSPClient(const LSPClient&) = delete;
    LSPClient& operator=(const LSPClient&) = delete;

    // Makes LSPServices::getClient create an LSPClient for its workspace, with the settings' server records.
    static void installFactory();

    // Start (LSPClientStart.cpp).
    bool initializeForFile(const std::string& path) override;
    bool startServer(const std::string& language, const std::string& serverPathOverride);
    std::string findServerForLanguage(const std::string& language);
    std::string resolveServerPath(const std::string& configuredPath);
    static std::string getExecutableDirectory();

    // Handshake, message thread and shutdown (LSPClientSession.cpp).
    bool sendInitialize();
    void startMessageThread();
    void messageProcessingThread();
    void shutdown();

    // Documents (LSPClientDocuments.cpp).
    static std::string pathToUri(const std::string& path);
    std::string getLanguageId(const std::string& path) const;
    void didOpen(const std::string& path, const std::string& text);
    void didChange(const std::string& path, const std::string& text);
    void didClose(const std::string& path) override;
    void notifyProjectChanges() override;
    void didOpen(const std::string& path, DocumentState& document) override;
    void didChange(const std::string& path, DocumentState& document) override;
    bool isServerReady() const override { return serverReady; }

    // What the server sends (LSPClient.cpp).
    nlohmann::json handleWorkspaceConfiguration(const lsp::ConfigurationParams& params);
    void handleLogMessage(const lsp::LogMessageParams& params);
    void handlePublishDiagnostics(const lsp::PublishDiagnosticsParams& params);
    void handleShowMessage(const lsp::ShowMessageParams& params);

    // A copy of the errors stored for a document, by its path as pathToUri gives it.
    std::vector<DiagnosticEntry> getDiagnostics(const std::string& key) const;
    std::string getLastError() const;

    bool serverStarted = false; // the editor's thread only
    std::atomic<bool> serverReady { false };
    std::atomic<bool> messageThreadRunning { false };
    std::string workspacePath;
    std::string languageId;
    std::string extraServerArgument;
    std::vector<LanguageServerConfig> serverConfigs;
    std::unique_ptr<lsp::Process> process;
    std::unique_ptr<lsp::Connection> connection;
    std::unique_ptr<lsp::MessageHandler> messageHandler;
    std::thread messageThread;
    std::unordered_map<std::string, std::vector<DiagnosticEntry>> diagnostics;
    mutable std::mutex diagnosticsMutex;
    std::string lastError; // written through setLastError
    Settings& settings;
    std::string serverBaseDirectory;
    KeyBindings* keyBindings;
    LSPServices* services;
    // The documents, keyed by "file://" + pathToUri (guarded by documentMutex).
    std::unordered_map<std::string, int32_t> documentVersions;
    std::unordered_map<std::string, std::string> documentTexts;
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> lastChangeTimes;
    std::unordered_set<std::string> openDocuments;
    std::string pendingOpenPath;
    std::string pendingOpenText;

    Waits waits;
    // The latest text of a document whose change came too soon after the last one sent; the change timer
    // sends it once the interval has passed.
    std::unordered_map<std::string, std::string> pendingChanges;
    static constexpr std::chrono::milliseconds ChangeInterval { 75 };

private:
    // The initialize waiter's link to the client: shutdown raises the flag and joins the thread.
    struct InitializeWait {
        std::atomic<bool> cancelled { false };
    };

    void onInitializeResponse(std::shared_ptr<InitializeWait> wait, lsp::MessageHandler::FutureRequestResult<nlohmann::json> future);
    void setLastError(const std::string& text);
    // Settings belong to the editor's thread: a status message from another thread waits there until the
    // editor's next call into the client delivers it.
    void postStatus(const std::string& text, float seconds);
    void deliverStatusMessages();
    // The document key of a path ("file://" + pathToUri) and the URI the server gets for a key.
    static std::string keyOf(const std::string& path);
    static std::string serverUriOf(const std::string& key);
    void registerHandlers();
    void stopInitializeWaiter();
    // Joins the message thread once the release ended the server's output; a thread that a process the
    // server started keeps reading is left behind with the objects it uses.
    void endMessageThread();
    void releaseServer();
    void openLocked(const std::string& path, const std::string& text);
    void sendChange(const std::string& key, const std::string& text);
    void changeTimerLoop();
    void stopChangeTimer();

    std::mutex documentMutex;
    std::condition_variable changeTimerWake;
    bool changeTimerStop = false;
    std::thread changeTimer;
    std::shared_ptr<InitializeWait> initializeWait;
    std::thread initializeWaiter;
    std::atomic<bool> messageThreadDone { true };
    // Orders the waiter's "ready" against the end of the message thread.
    std::mutex readyMutex;
    mutable std::mutex lastErrorMutex;
    const std::thread::id editorThread = std::this_thread::get_id();
    std::mutex statusMutex;
    std::vector<std::pair<std::string, float>> statusOutbox;
};

} // namespace Kav

/*
 * Builds the client and its factory, connects the server's messages to their handlers and finishes
 * the handshake that sendInitialize begins. The editor's thread, the message thread and the
 * initialize waiter meet here, so diagnostics, last error, queued document and status outbox are
 * each read and written under a mutex. Text for the user may take a detour: postStatus stores it
 * when called off the editor's thread, and deliverStatusMessages shows it on a later call from the
 * editor.
 */
#include "Lsp/LSPClient.h"

#include "Lsp/LspLog.h"
#include "Lsp/Rpc/Uri.h"
#include "Settings/Settings.h"
#include "Shell/Services.h"

namespace Kav {

namespace {
    std::once_flag s_CleanupOnce;

    const char* MessageTypeName(int32_t type)
    {
        switch (type) {
        case 1: return "Error";
        case 2: return "Warning";
        case 3: return "Info";
        case 4: return "Log";
        default: return "Unknown";
        }
    }
}

void cleanupOrphanedOmniSharpProcesses() {}

LSPClient::LSPClient(Settings& settingsRef, const std::string& baseDirectory, KeyBindings* bindings, LSPServices* owner)
    : settings(settingsRef), serverBaseDirectory(baseDirectory), keyBindings(bindings), services(owner)
{
    std::call_once(s_CleanupOnce, cleanupOrphanedOmniSharpProcesses);
}

// The threads go before the members they use: a client whose start failed half-way still has a waiter,
// a process or both.
LSPClient::~LSPClient()
{
    // Returns early when serverStarted is false, so the calls below do the work for a failed
    // start. After a full shutdown they find nothing left to join or release.
    shutdown();
    stopInitializeWaiter();
    stopChangeTimer();
    if (process)
        process->release();
    endMessageThread();
}

void LSPClient::installFactory()
{
    LanguageClient::setFactory([](Settings& settingsRef, const std::string& workspace, KeyBindings* bindings,
                                  LSPServices& owner) -> std::unique_ptr<LanguageClient> {
        auto client = std::make_unique<LSPClient>(settingsRef, workspace, bindings, &owner);
        client->workspacePath = workspace;
        client->serverConfigs = readServerConfigs(settingsRef);
        return client;
    });
}

// Runs in startServer before the message thread exists, so no message is processed while handlers
// are still being added.
void LSPClient::registerHandlers()
{
    messageHandler->add<lsp::requests::Workspace_Configuration>(
        [this](const lsp::ConfigurationParams& params) { return handleWorkspaceConfiguration(params); });
    messageHandler->add<lsp::notifications::Window_LogMessage>(
        [this](const lsp::LogMessageParams& params) { handleLogMessage(params); });
    messageHandler->add<lsp::notifications::TextDocument_PublishDiagnostics>(
        [this](const lsp::PublishDiagnosticsParams& params) { handlePublishDiagnostics(params); });
    messageHandler->add<lsp::notifications::Window_ShowMessage>(
        [this](const lsp::ShowMessageParams& params) { handleShowMessage(params); });
}

void LSPClient::onInitializeResponse(std::shared_ptr<InitializeWait> wait,
                                     lsp::MessageHandler::FutureRequestResult<nlohmann::json> future)
{
    try {
        // The answer arrives through the message thread; a shutdown stops the wait.
        while (future.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            // Tested after each 10 ms timeout, so stopInitializeWaiter's join takes about that
            // long when no answer comes.
            if (wait->cancelled)
                return;
        }
        (void)future.get();
        LspLog(1, "Initialize response received");
        messageHandler->sendNotification("initialized", nlohmann::json::object());
        {
            // A connection that ended in the meantime leaves the client broken, not ready.
            std::lock_guard lock(readyMutex);
            // The message thread clears both flags under this mutex. Either it clears serverReady
            // after it was set here, or this test finds the thread gone; without the lock,
            // serverReady could be set after the connection ended and stay set.
            if (!messageThreadRunning)
                return;
            serverReady = true;
        }
        LspLog(1, "Initialized notification sent, server is ready");
        std::string path, text;
        {
            // serverReady is already true and openLocked tests it under this mutex, so an open is
            // either queued in time to be taken here or sent directly. The text is moved out
            // because didOpen locks documentMutex itself and would deadlock inside this block.
            std::lock_guard lock(documentMutex);
            path = std::move(pendingOpenPath);
            text = std::move(pendingOpenText);
            pendingOpenPath.clear();
            pendingOpenText.clear();
        }
        if (!path.empty())
            didOpen(path, text);
    } catch (const std::exception& error) {
        // The status first: once lastError reads the failure, its message is there to deliver.
        postStatus(std::string("LSP Error: Initialize failed - ") + error.what(), 5.0f);
        setLastError(std::string("LSP initialize response failed: ") + error.what());
        LspLog(3, getLastError());
    }
}

nlohmann::json LSPClient::handleWorkspaceConfiguration(const lsp::ConfigurationParams&) { return nlohmann::json::array(); }

void LSPClient::handleLogMessage(const lsp::LogMessageParams& params)
{
    if (params.type == 1)
        LspLog(3, "Server Log: " + params.message);
}

void LSPClient::handleShowMessage(const lsp::ShowMessageParams& params)
{
    LspLog(1, std::string("Show Message [") + MessageTypeName(params.type) + "]: " + params.message);
    postStatus(params.message, 5.0f);
}

void LSPClient::handlePublishDiagnostics(const lsp::PublishDiagnosticsParams& params)
{
    // With the setting off, lists stored earlier stay as they are.
    if (!settings.getLspDiagnostics())
        return;
    const std::string key = lsp::PathFromUri(params.uri);
    std::vector<DiagnosticEntry> errors;
    errors.reserve(params.diagnostics.size());
    for (const lsp::Diagnostic& diagnostic : params.diagnostics) {
        if (diagnostic.severity != 1)
            continue;
        errors.push_back({ diagnostic.range.start.line, diagnostic.range.start.character, diagnostic.range.end.line,
                           diagnostic.range.end.character, diagnostic.message, 1 });
    }
    std::lock_guard lock(diagnosticsMutex);
    // Replaces the whole list: one error and two warnings store one entry, and a publish without
    // errors stores an empty list, which clears the earlier ones.
    diagnostics[key] = std::move(errors);
}

std::vector<DiagnosticEntry> LSPClient::getDiagnostics(const std::string& key) const
{
    std::lock_guard lock(diagnosticsMutex);
    auto found = diagnostics.find(key);
    return found == diagnostics.end() ? std::vector<DiagnosticEntry>() : found->second;
}

std::string LSPClient::getLastError() const
{
    std::lock_guard lock(lastErrorMutex);
    return lastError;
}

void LSPClient::postStatus(const std::string& text, float seconds)
{
    // editorThread is the thread that constructed the client.
    if (std::this_thread::get_id() == editorThread) {
        settings.showStatusMessage(text, seconds);
        return;
    }
    std::lock_guard lock(statusMutex);
    statusOutbox.emplace_back(text, seconds);
}

void LSPClient::deliverStatusMessages()
{
    std::vector<std::pair<std::string, float>> messages;
    {
        std::lock_guard lock(statusMutex);
        // Swapping empties the outbox in one step, so the messages are shown without holding
        // statusMutex and a posting thread need not wait for the display.
        messages.swap(statusOutbox);
    }
    for (const auto& [text, seconds] : messages)
        settings.showStatusMessage(text, seconds);
}

void LSPClient::setLastError(const std::string& text)
{
    std::lock_guard lock(lastErrorMutex);
    lastError = text;
}

} // namespace Kav

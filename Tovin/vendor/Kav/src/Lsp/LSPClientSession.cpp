/*
 * Runs a server session from the initialize request to the release of the process. sendInitialize
 * starts a waiter thread for the answer, and the message thread, started next, reads the server's
 * output and so makes that answer arrive. Atomic flags tell the threads when to stop and the
 * client when they have. shutdown takes everything down in order: timer, documents, protocol
 * farewell, waiter, process, message thread, then the objects they used.
 */
#include "Lsp/LSPClient.h"
#include "Lsp/LspLog.h"
#include "Lsp/Rpc/Errors.h"
#include "Lsp/Rpc/Uri.h"
#include "Settings/Settings.h"

namespace Kav {

bool LSPClient::sendInitialize()
{
    if (!messageHandler)
        return false;
    try {
        LspLog(1, "Sending initialize request...");
        nlohmann::json params = {
            { "processId", nullptr },
            { "rootUri", lsp::FileUriFromPath(pathToUri(workspacePath)) },
            { "capabilities",
              { { "workspace", { { "configuration", false } } },
                { "textDocument", { { "hover", { { "dynamicRegistration", false } } } } } } },
        };
        auto [id, future] = messageHandler->sendRequest("initialize", std::move(params));
        auto wait = std::make_shared<InitializeWait>();
        initializeWait = wait;
        // The thread uses this client, so it must be joined before the client or messageHandler
        // goes. initializeWaiter must not be joinable here, since assigning over a running
        // std::thread terminates the program; startServer joins an earlier one first.
        initializeWaiter = std::thread([this, wait, future = std::move(future)]() mutable {
            onInitializeResponse(wait, std::move(future));
        });
        return true;
    } catch (const std::exception& error) {
        setLastError(std::string("LSP initialize request failed: ") + error.what());
        LspLog(3, getLastError());
        postStatus("LSP Error: Initialize request failed", 5.0f);
        return false;
    }
}

void LSPClient::startMessageThread()
{
    if (!messageHandler || messageThreadRunning)
        return;
    // Raised before the thread exists; otherwise the loop could find it false and end at once.
    messageThreadRunning = true;
    messageThreadDone = false;
    try {
        messageThread = std::thread([this] { messageProcessingThread(); });
    } catch (...) {
        messageThreadRunning = false;
        messageThreadDone = true;
        throw;
    }
}

void LSPClient::messageProcessingThread()
{
    LspLog(1, "Message processing thread started");
    try {
        while (messageThreadRunning && messageHandler) {
            try {
                messageHandler->processIncomingMessages();
            } catch (const lsp::ConnectionError& error) {
                // The end of the output is expected once a shutdown has stopped the loop.
                LspLog(messageThreadRunning ? 3 : 0, std::string("Connection error in message processing: ") + error.what());
                break;
            } catch (const std::exception& error) {
                // One failed message is logged and reading goes on, unlike the end of the
                // connection above.
                LspLog(3, std::string("Error processing message: ") + error.what());
            }
        }
    } catch (const std::exception& error) {
        LspLog(3, std::string("Message processing thread fatal error: ") + error.what());
    }
    {
        std::lock_guard lock(readyMutex);
        serverReady = false;
        messageThreadRunning = false;
    }
    LspLog(1, "Message processing thread stopped");
    // Set as the last step, so endMessageThread can join without a noticeable wait.
    messageThreadDone = true;
}

void LSPClient::stopInitializeWaiter()
{
    if (initializeWait)
        initializeWait->cancelled = true;
    if (initializeWaiter.joinable())
        initializeWaiter.join();
    initializeWait.reset();
}

void LSPClient::endMessageThread()
{
    if (!messageThread.joinable())
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    // Polls because std::thread has no timed join.
    while (!messageThreadDone && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (messageThreadDone) {
        messageThread.join();
        return;
    }
    // Still inside a read of an output that something the server started holds open: the thread keeps the
    // kit's objects, which are left to it rather than destroyed under it.
    LspLog(2, "LSP message thread still reading after the server ended; left running");
    messageThread.detach();
    (void)messageHandler.release();
    (void)connection.release();
    (void)process.release();
}

void LSPClient::shutdown()
{
    deliverStatusMessages();
    if (!serverStarted)
        return;
    LspLog(1, "Beginning shutdown sequence...");
    // Stopped before documentMutex is taken, which the timer needs to finish, and before the
    // closes, so no delayed change follows a didClose.
    stopChangeTimer();
    {
        std::lock_guard lock(documentMutex);
        try {
            for (const std::string& key : openDocuments) {
                if (messageHandler)
                    messageHandler->sendNotification(
                        "textDocument/didClose", nlohmann::json { { "textDocument", { { "uri", serverUriOf(key) } } } });
            }
        } catch (const std::exception&) {
        }
        openDocuments.clear();
        pendingChanges.clear();
    }
    // The message thread reads on until the answer to "shutdown" (or its wait) is over, so the answer is
    // not left unread behind a notification the server sent first.
    if (messageHandler) {
        try {
            auto [id, future] = messageHandler->sendRequest("shutdown", std::nullopt);
            try {
                // Waits 500 ms by default. The answer's content is not read, and a timeout does
                // not hold up the exit.
                future.wait_for(waits.shutdownAnswer);
            } catch (const std::exception&) {
            }
            // Lowered before "exit", so the connection error that the server's end causes is
            // logged at level 0 instead of 3.
            messageThreadRunning = false;
            messageHandler->sendNotification("exit", std::nullopt);
        } catch (const std::exception&) {
        }
    }
    // Covers the paths that skipped the line above: no handler, or a "shutdown" request that
    // threw.
    messageThreadRunning = false;
    // The waiter uses messageHandler, so it has to end before the resets below.
    stopInitializeWaiter();
    try {
        // Comes before endMessageThread because the end of the server's output is what frees a
        // blocked read.
        if (process)
            process->release();
    } catch (const std::exception&) {
    }
    endMessageThread();
    // Users go before what they use: the handler refers to the connection, the connection to the
    // process.
    messageHandler.reset();
    connection.reset();
    process.reset();
    languageId.clear();
    // workspacePath and serverConfigs are kept, so a later initializeForFile can start a server
    // again.
    serverStarted = false;
    serverReady = false;
    // Shows what the other threads posted while they were ending.
    deliverStatusMessages();
    LspLog(1, "Shutdown complete");
}

} // namespace Kav

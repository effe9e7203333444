/*
 * Keeps the server's view of the open documents in step with the editor's. An open or change
 * copies the text, turns the path into a key and updates the per-document maps under
 * documentMutex; a change that follows the last one too closely is parked in pendingChanges for
 * the timer thread. Opens that arrive before the server is ready are queued for
 * onInitializeResponse. Closing a document drops its entries, and project changes are reported
 * separately, without touching the maps.
 */
#include <filesystem>

#include "Files/DocumentState.h"
#include "Lsp/LSPClient.h"
#include "Lsp/LspLog.h"
#include "Lsp/Rpc/Uri.h"

namespace Kav {

namespace {
    constexpr std::string_view KeyScheme = "file://";

    // The "languageId" a didOpen carries for a file's language.
    std::string SentLanguageId(const std::string& language)
    {
        // A language outside this list, or an empty one, is sent as "cpp".
        for (const char* sent : { "angelscript", "typescript", "python", "csharp" }) {
            if (language == sent)
                return language;
        }
        return "cpp";
    }

    std::string CopyContent(DocumentState& document)
    {
        // Held just for the copy. The callers take documentMutex afterwards, so the two locks are
        // not held together.
        std::lock_guard lock(document.mutex);
        return document.content;
    }
}

// An absolute path comes back unchanged, dots included, so callers must spell a document the same
// way each time to reach the same key. A relative one is resolved and normalised: "src/../a.py"
// with current directory /w gives "/w/a.py".
std::string LSPClient::pathToUri(const std::string& path)
{
    const std::filesystem::path given(path);
    if (given.is_absolute())
        return path;
    return std::filesystem::absolute(given).lexically_normal().string();
}

std::string LSPClient::keyOf(const std::string& path) { return std::string(KeyScheme) + pathToUri(path); }

std::string LSPClient::serverUriOf(const std::string& key) { return lsp::FileUriFromPath(key.substr(KeyScheme.size())); }

std::string LSPClient::getLanguageId(const std::string& path) const
{
    std::string extension = std::filesystem::path(path).extension().string();
    // Lowers ASCII letters and keeps the leading dot: "Main.PY" is looked up as ".py". Configured
    // extensions must have that form to match, and the first record listing one wins.
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    if (extension.empty())
        return "";
    for (const LanguageServerConfig& config : serverConfigs) {
        for (const std::string& known : config.extensions) {
            if (known == extension)
                return config.language;
        }
    }
    return "";
}

void LSPClient::didOpen(const std::string& path, DocumentState& document)
{
    deliverStatusMessages();
    didOpen(path, CopyContent(document));
}

void LSPClient::didChange(const std::string& path, DocumentState& document)
{
    deliverStatusMessages();
    didChange(path, CopyContent(document));
}

void LSPClient::didOpen(const std::string& path, const std::string& text)
{
    std::lock_guard lock(documentMutex);
    openLocked(path, text);
}

// documentMutex held.
void LSPClient::openLocked(const std::string& path, const std::string& text)
{
    // There is one slot, so the latest queued open replaces an earlier one. A document displaced
    // this way is opened by its next didChange once the server is ready.
    if (!serverReady || !messageHandler) {
        LspLog(1, "Server not ready yet, queuing didOpen for " + path);
        pendingOpenPath = path;
        pendingOpenText = text;
        return;
    }
    std::string uri;
    try {
        LspLog(0, "Sending didOpen for " + path);
        const std::string key = keyOf(path);
        if (openDocuments.count(key))
            return;
        uri = serverUriOf(key);
        documentVersions[key] = 1;
        documentTexts[key] = text;
        // Without a last change time, the first change after the open goes out at once.
        lastChangeTimes.erase(key);
        pendingChanges.erase(key);
        messageHandler->sendNotification(
            "textDocument/didOpen",
            nlohmann::json { { "textDocument",
                               { { "uri", uri }, { "languageId", SentLanguageId(getLanguageId(path)) }, { "version", 1 }, { "text", text } } } });
        // Inserted after the send, so a notification that throws leaves the document closed and
        // the next didChange tries the open again.
        openDocuments.insert(key);
    } catch (const std::exception& error) {
        LspLog(3, std::string("Failed to send didOpen: ") + error.what());
        return;
    }
    // Asked once after the open; the answer is not used.
    try {
        (void)messageHandler->sendRequest(
            "textDocument/hover",
            nlohmann::json { { "textDocument", { { "uri", uri } } }, { "position", { { "line", 0 }, { "character", 0 } } } });
    } catch (const std::exception&) {
    }
}

void LSPClient::didChange(const std::string& path, const std::string& text)
{
    if (!serverReady || !messageHandler)
        return;
    std::lock_guard lock(documentMutex);
    try {
        LspLog(0, "Sending didChange for " + path);
        const std::string key = keyOf(path);
        if (!openDocuments.count(key)) {
            openLocked(path, text);
            // openLocked reports failure by leaving the key out of openDocuments. After a
            // successful open, the text comparison below ends the call, since the open carried
            // this text.
            if (!openDocuments.count(key))
                return;
        }
        // Counts calls, not sends, so the server may see gaps but rising numbers: opened as 1, an
        // unchanged text makes it 2, and the next real change is sent as 3.
        ++documentVersions[key];
        const auto now = std::chrono::steady_clock::now();
        auto sent = documentTexts.find(key);
        if (sent != documentTexts.end() && sent->second == text) {
            pendingChanges.erase(key); // a change back to what the server has
            return;
        }
        auto last = lastChangeTimes.find(key);
        if (last != lastChangeTimes.end() && now - last->second < ChangeInterval) {
            // Too soon after the last one: the change timer sends the latest text once the interval is over.
            pendingChanges[key] = text;
            // Started on first need. The new thread blocks on documentMutex until this call
            // returns.
            if (!changeTimer.joinable())
                changeTimer = std::thread([this] { changeTimerLoop(); });
            changeTimerWake.notify_all();
            return;
        }
        // A text still parked is older than this one and would otherwise be sent after it.
        pendingChanges.erase(key);
        sendChange(key, text);
    } catch (const std::exception& error) {
        LspLog(3, std::string("Failed to send didChange: ") + error.what());
    }
}

// documentMutex held. The whole text replaces the document: the protocol allows a change without a range.
void LSPClient::sendChange(const std::string& key, const std::string& text)
{
    messageHandler->sendNotification(
        "textDocument/didChange",
        nlohmann::json { { "textDocument", { { "uri", serverUriOf(key) }, { "version", documentVersions[key] } } },
                         { "contentChanges", nlohmann::json::array({ { { "text", text } } }) } });
    // Recorded after the send, so a text whose notification threw still counts as different on the
    // next didChange.
    documentTexts[key] = text;
    lastChangeTimes[key] = std::chrono::steady_clock::now();
}

// Holds documentMutex except while waiting. Each wake-up goes back to the top and looks again,
// which covers spurious wake-ups, new entries and the stop flag.
void LSPClient::changeTimerLoop()
{
    std::unique_lock lock(documentMutex);
    while (!changeTimerStop) {
        if (pendingChanges.empty()) {
            changeTimerWake.wait(lock);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        auto due = std::chrono::steady_clock::time_point::max();
        std::string dueKey;
        for (const auto& [key, text] : pendingChanges) {
            auto last = lastChangeTimes.find(key);
            // Finds the entry due first: changes last sent at 0 and 20 ms are due at 75 and 95, so
            // the first is picked. A key without a recorded time is due now.
            const auto at = last == lastChangeTimes.end() ? now : last->second + ChangeInterval;
            if (at < due) {
                due = at;
                dueKey = key;
            }
        }
        if (now < due) {
            changeTimerWake.wait_until(lock, due);
            continue;
        }
        // Taken out before the checks below, so an entry that is dropped or fails to send does not
        // make the loop spin on it.
        const std::string text = std::move(pendingChanges[dueKey]);
        pendingChanges.erase(dueKey);
        auto sent = documentTexts.find(dueKey);
        if (!serverReady || !messageHandler || !openDocuments.count(dueKey) || (sent != documentTexts.end() && sent->second == text))
            continue;
        try {
            sendChange(dueKey, text);
        } catch (const std::exception& error) {
            LspLog(3, std::string("Failed to send didChange: ") + error.what());
        }
    }
}

void LSPClient::stopChangeTimer()
{
    {
        // Setting the flag under the mutex keeps the loop from missing it between its test and its
        // wait. The join must be outside, because the loop needs the mutex to wake up.
        std::lock_guard lock(documentMutex);
        changeTimerStop = true;
    }
    changeTimerWake.notify_all();
    if (changeTimer.joinable())
        changeTimer.join();
    std::lock_guard lock(documentMutex);
    // Lowered again so that a didChange after a restart can start a new timer.
    changeTimerStop = false;
}

void LSPClient::didClose(const std::string& path)
{
    deliverStatusMessages();
    LspLog(0, "Sending didClose for " + path);
    if (!serverReady || !messageHandler) {
        LspLog(0, "didClose skipped - server not ready");
        return;
    }
    std::lock_guard lock(documentMutex);
    try {
        const std::string key = keyOf(path);
        if (!openDocuments.count(key)) {
            LspLog(0, "didClose skipped - document not in openedDocuments: " + key);
            return;
        }
        messageHandler->sendNotification("textDocument/didClose",
                                         nlohmann::json { { "textDocument", { { "uri", serverUriOf(key) } } } });
        // With all entries gone, opening the document again starts afresh at version 1.
        openDocuments.erase(key);
        documentVersions.erase(key);
        documentTexts.erase(key);
        lastChangeTimes.erase(key);
        pendingChanges.erase(key);
    } catch (const std::exception& error) {
        LspLog(3, std::string("didClose failed: ") + error.what());
    }
}

void LSPClient::notifyProjectChanges()
{
    deliverStatusMessages();
    if (!serverReady || !messageHandler) {
        LspLog(2, "Server not ready, cannot notify project change");
        return;
    }
    try {
        LspLog(1, "Notifying server about project changes...");
        std::string project;
        if (!workspacePath.empty()) {
            // Stops at the first project file in directory order, which is unspecified. An error
            // while walking the tree throws and ends in the log below.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(workspacePath)) {
                if (entry.is_regular_file() && entry.path().extension() == ".csproj") {
                    project = entry.path().string();
                    break;
                }
            }
        }
        if (project.empty()) {
            LspLog(2, "No .csproj found in workspace");
            return;
        }
        messageHandler->sendNotification(
            "workspace/didChangeWatchedFiles",
            nlohmann::json { { "changes", nlohmann::json::array({ { { "uri", serverUriOf(keyOf(project)) }, { "type", 2 } } }) } });
        LspLog(1, "Sent didChangeWatchedFiles for: " + project);
    } catch (const std::exception& error) {
        LspLog(3, std::string("Failed to notify project change: ") + error.what());
    }
}

} // namespace Kav

/*
 * Runs the client against the scripted fake server as a real child process and checks both ends:
 * the client's state and log, and the messages in the fake's record. A test makes the FakeServer
 * first, because the server reads its script from the environment, and then a Session whose client
 * is pointed at it. Client and server run concurrently, so a test waits for a message, a state or
 * a log line before it compares results. The Session refers to the fake and has to be destroyed
 * before it, which the order of declaration ensures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <thread>

#include "Core/EditorEvents.h"
#include "KavFixtures.h"
#include "Lsp/LSPClient.h"
#include "LspFixtures.h"
#include "Settings/Settings.h"
#include "Shell/Services.h"

namespace Kav {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using Testing::FakeServer;
using Testing::KavLogCapture;
using Testing::WaitUntil;

// A client of the fake server for the workspace of the fake, with short release waits.
struct Session {
    explicit Session(FakeServer& server) : fake(server)
    {
        client.workspacePath = fake.workspace.Path().string();
        client.serverConfigs = { FakeServer::config("cpp"), FakeServer::config("python") };
        // The first 100 ms bound the wait for the answer to `shutdown`; the next 100 ms and 50 ms
        // follow the closing of the server's input and SIGTERM. A server that reacts to none of
        // them thus costs a test about 250 ms before it is killed.
        client.waits = { 100ms, { 100ms, 50ms, 500ms } };
    }
    std::string path(const std::string& name) const { return (fake.workspace.Path() / name).string(); }
    // Nothing is escaped here, so the names used must need no percent-escapes.
    std::string uri(const std::string& name) const { return "file://" + path(name); }
    // Opens the file as the editor does for its first file, and waits for the handshake.
    void openFirst(const std::string& name, const std::string& text)
    {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(client.initializeForFile(path(name)));
        client.didOpen(path(name), text);
        ASSERT_TRUE(WaitUntil([&] { return client.isServerReady(); })) << client.getLastError();
        // The client being ready does not mean that the server has recorded the document yet, so
        // the record is waited for separately.
        ASSERT_TRUE(fake.waitForMethod("textDocument/didOpen"));
    }

    FakeServer& fake;
    // Declared before the client, which is constructed with it and is therefore destroyed first.
    Settings settings;
    LSPClient client { settings, "", nullptr, nullptr };
};

// Reduces messages to their method names so that an order can be compared. A message without a
// method is the client's answer to a request of the server.
std::vector<std::string> Methods(const std::vector<json>& messages)
{
    std::vector<std::string> methods;
    for (const json& message : messages)
        methods.push_back(message.value("method", "(answer)"));
    return methods;
}

TEST(LspSessionTest, HandshakeOpensDocumentsOnOneServerAndShutsDownInOrder)
{
    FakeServer fake;
    Session session(fake);
    session.openFirst("a.cpp", "int a;");
    const json initialize = fake.received("initialize").at(0);
    // The whole object is compared, so a capability added to the client fails here until it is
    // listed.
    EXPECT_EQ(initialize["params"], json({ { "processId", nullptr },
                                           { "rootUri", "file://" + fake.workspace.Path().string() },
                                           { "capabilities",
                                             { { "workspace", { { "configuration", false } } },
                                               { "textDocument", { { "hover", { { "dynamicRegistration", false } } } } } } } }));
    EXPECT_EQ(fake.received("initialized").at(0)["params"], json::object());
    EXPECT_EQ(fake.received("textDocument/didOpen").at(0)["params"]["textDocument"],
              json({ { "uri", session.uri("a.cpp") }, { "languageId", "cpp" }, { "version", 1 }, { "text", "int a;" } }));

    // The second "b.cpp" is already open and sends nothing, which leaves three opens with a.cpp.
    // The Python file belongs to another server record, yet it goes to the server already running:
    // only one `initialize` is recorded.
    for (const char* name : { "b.cpp", "b.cpp", "c.py" }) {
        EXPECT_TRUE(session.client.initializeForFile(session.path(name)));
        session.client.didOpen(session.path(name), "text");
    }
    ASSERT_TRUE(fake.waitForMethod("textDocument/didOpen", 3));
    const std::vector<json> opened = fake.received("textDocument/didOpen");
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[1]["params"]["textDocument"]["uri"], session.uri("b.cpp"));
    EXPECT_EQ(opened[2]["params"]["textDocument"]["uri"], session.uri("c.py"));
    EXPECT_EQ(opened[2]["params"]["textDocument"]["languageId"], "python");
    EXPECT_EQ(fake.received("initialize").size(), 1u);

    // The project file the walk meets first, as a changed watched file.
    std::filesystem::create_directories(fake.workspace.Path() / "src" / "App");
    Tovin::Testing::WriteTextFile(fake.workspace.Path() / "src" / "App" / "App.csproj", "<Project />");
    session.client.notifyProjectChanges();
    ASSERT_TRUE(fake.waitForMethod("workspace/didChangeWatchedFiles"));
    // Type 2 means "changed" in the protocol. The project file is found two directories below the
    // workspace.
    EXPECT_EQ(fake.received("workspace/didChangeWatchedFiles").at(0)["params"],
              json({ { "changes", json::array({ { { "uri", session.uri("src/App/App.csproj") }, { "type", 2 } } }) } }));

    const int pid = fake.pid();
    session.client.shutdown();
    std::vector<std::string> tail = Methods(fake.received());
    // Keeps the last five messages: one close for each of the three open documents, then
    // `shutdown` and `exit`. The closes have to come first, as a server accepts nothing but `exit`
    // after `shutdown`.
    tail.erase(tail.begin(), tail.end() - 5);
    EXPECT_EQ(tail, (std::vector<std::string> { "textDocument/didClose", "textDocument/didClose", "textDocument/didClose",
                                                "shutdown", "exit" }));
    EXPECT_FALSE(session.client.serverStarted);
    EXPECT_FALSE(session.client.isServerReady());
    EXPECT_EQ(session.client.process, nullptr);
    // Signal 0 sends nothing and only asks whether the process exists. A child that has ended but
    // was not waited for still exists, so the failure shows that it was collected.
    EXPECT_NE(kill(pid, 0), 0); // reaped, not a zombie
}

TEST(LspSessionTest, ChangesSendTheLatestTextOnceAndClosesForgetTheDocument)
{
    FakeServer fake;
    Session session(fake);
    session.openFirst("a.cpp", "");
    const std::string path = session.path("a.cpp");
    // Reads the record anew at each call and pairs each text sent with its version.
    auto changes = [&] {
        std::vector<std::pair<std::string, int>> sent;
        for (const json& change : fake.received("textDocument/didChange"))
            sent.emplace_back(change["params"]["contentChanges"].at(0)["text"], change["params"]["textDocument"]["version"]);
        return sent;
    };

    session.client.didChange(path, "x");
    // 10 ms is well within the 75 ms that must lie between two changes, so "y" is held back and
    // sent later, not lost.
    std::this_thread::sleep_for(10ms);
    session.client.didChange(path, "y");
    ASSERT_TRUE(fake.waitForMethod("textDocument/didChange", 2));
    EXPECT_EQ(changes(), (std::vector<std::pair<std::string, int>> { { "x", 2 }, { "y", 3 } }));
    // A change without a "range" replaces the whole document.
    EXPECT_FALSE(fake.received("textDocument/didChange").at(1)["params"]["contentChanges"].at(0).contains("range"));

    // Lets the 75 ms since "y" pass, so that "z" below is sent at once.
    std::this_thread::sleep_for(100ms);
    session.client.didChange(path, "y"); // unchanged: nothing, version 4
    session.client.didChange(path, "z"); // more than 75 ms after "y": at once, version 5
    session.client.didChange(path, "w"); // too soon: waits
    session.client.didChange(path, "z"); // back to what the server has: the waiting "w" is dropped
    // Twice the 75 ms: a "w" that was still waiting would be sent in this time and make a fourth
    // change.
    std::this_thread::sleep_for(150ms);
    session.client.didClose(path);
    session.client.didClose(path);
    ASSERT_TRUE(fake.waitForMethod("textDocument/didClose"));
    EXPECT_EQ(changes().size(), 3u);
    // The version counts calls, not messages: the unchanged "y" used up 4, so "z" goes out as 5.
    // The server sees versions rise with a gap.
    EXPECT_EQ(changes().back(), (std::pair<std::string, int> { "z", 5 }));
    EXPECT_EQ(fake.received("textDocument/didClose").size(), 1u);
    // Closing removes the document from all four containers; an entry left behind would carry an
    // old text or version into the next opening.
    EXPECT_TRUE(session.client.documentVersions.empty());
    EXPECT_TRUE(session.client.documentTexts.empty());
    EXPECT_TRUE(session.client.lastChangeTimes.empty());
    EXPECT_TRUE(session.client.openDocuments.empty());

    session.client.didChange(path, "again"); // a closed document opens anew
    ASSERT_TRUE(fake.waitForMethod("textDocument/didOpen", 2));
    // The reopened document starts again at version 1 and does not continue the old count.
    EXPECT_EQ(fake.received("textDocument/didOpen").at(1)["params"]["textDocument"]["version"], 1);
}

TEST(LspSessionTest, ServerMessagesReachTheHandlers)
{
    const json diagnostics = {
        { "uri", "file:///w/a%20b/%C3%BC.cpp" },
        { "diagnostics",
          { { { "range", { { "start", { { "line", 1 }, { "character", 2 } } }, { "end", { { "line", 1 }, { "character", 3 } } } } },
              { "severity", 1 }, { "message", "expected ';'" } },
            { { "range", { { "start", { { "line", 0 }, { "character", 0 } } }, { "end", { { "line", 0 }, { "character", 1 } } } } },
              { "severity", 2 }, { "message", "unused" } } } },
    };
    // What the fake sends, in this order, once it has received `initialized`.
    json after = json::array();
    after.push_back({ { "jsonrpc", "2.0" }, { "method", "textDocument/publishDiagnostics" }, { "params", diagnostics } });
    for (int type : { 1, 2, 3, 4, 7 })
        after.push_back({ { "jsonrpc", "2.0" }, { "method", "window/logMessage" },
                          { "params", { { "type", type }, { "message", "log " + std::to_string(type) } } } });
    // The frame is whole, with 5 bytes as announced, but its body is not JSON. The messages after
    // it must still be handled.
    after.push_back({ { "raw", "Content-Length: 5\r\n\r\n{oops" } });
    after.push_back({ { "jsonrpc", "2.0" }, { "method", "window/showMessage" }, { "params", { { "type", 2 }, { "message", "Indexing" } } } });
    after.push_back({ { "jsonrpc", "2.0" }, { "id", 50 }, { "method", "workspace/configuration" },
                      { "params", { { "items", { { { "section", "a" } }, { { "section", "b" } }, json::object() } } } } });
    after.push_back({ { "jsonrpc", "2.0" }, { "id", "u" }, { "method", "x/y" }, { "params", json::object() } });
    FakeServer fake(json { { "after", { { "initialized", after } } } });
    KavLogCapture log;
    Session session(fake);
    session.openFirst("a.cpp", "");
    // The two requests are the last messages of the script. Messages are handled in order, so once
    // both answers are in, the diagnostics and log messages before them have been handled too.
    ASSERT_TRUE(fake.waitFor([](const std::vector<json>& messages) {
        return std::count_if(messages.begin(), messages.end(), [](const json& m) { return !m.contains("method"); }) >= 2;
    }));

    std::vector<json> answers;
    for (const json& message : fake.received()) {
        if (!message.contains("method"))
            answers.push_back(message);
    }
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], json::parse(R"({"jsonrpc":"2.0","id":50,"result":[]})"));
    EXPECT_EQ(answers[1], json::parse(R"({"jsonrpc":"2.0","id":"u","error":{"code":-32601,"message":"Method not found: x/y"}})"));

    const std::vector<DiagnosticEntry> stored = session.client.getDiagnostics("/w/a b/\xC3\xBC.cpp");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].message, "expected ';'");
    // Of the five log messages only the one of type 1, an error, reaches the log; types 2, 3, 4
    // and the undefined 7 are dropped.
    EXPECT_EQ(log.count("Server Log: "), 1u);
    EXPECT_TRUE(log.contains("3 [LSP] Server Log: log 1\n"));
    EXPECT_TRUE(log.contains("3 [LSP] Error processing message: "));
    EXPECT_TRUE(log.contains("1 [LSP] Show Message [Warning]: Indexing\n"));
    session.client.shutdown();
    EXPECT_EQ(session.settings.notificationText, "Indexing");
}

TEST(LspSessionTest, AServerThatIgnoresShutdownAndSigtermIsKilled)
{
    // Each gentler way to end the server is blocked: `shutdown` gets no reply, `exit` and SIGTERM
    // are ignored, and closing its input does not stop it. Killing it is all that is left.
    FakeServer fake(json { { "replies", { { "shutdown", nullptr } } }, { "ignore_term", true }, { "ignore_exit", true },
                      { "stay_after_eof", true } });
    KavLogCapture log;
    Session session(fake);
    session.openFirst("a.cpp", "");
    const int pid = fake.pid();
    const auto before = std::chrono::steady_clock::now();
    session.client.shutdown();
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_GE(took, 250ms); // 100 for the answer, 100 after closing the input, 50 after SIGTERM
    // Generous on purpose: it rules out a wait with the usual long limits, not a slow machine.
    EXPECT_LT(took, 4s);
    EXPECT_NE(kill(pid, 0), 0);
    EXPECT_TRUE(log.contains("did not exit; killed"));
    // `exit` is sent although `shutdown` was never answered.
    ASSERT_TRUE(fake.waitForMethod("exit"));
    const std::vector<std::string> methods = Methods(fake.received());
    EXPECT_EQ(std::vector<std::string>(methods.end() - 3, methods.end()),
              (std::vector<std::string> { "textDocument/didClose", "shutdown", "exit" }));
    EXPECT_TRUE(log.contains("1 [LSP] Shutdown complete\n"));
}

TEST(LspSessionTest, AConnectionThatEndsLeavesTheClientBroken)
{
    struct Case {
        const char* name;
        json after;
        std::string logged;
    };
    // The connection ends in two ways: the server process exits, or it announces a frame above the
    // 64 MiB limit (67108864 bytes), which the client refuses before any body arrives.
    const Case cases[] = {
        { "server exits", json::array({ { { "exit", 0 } } }), "Connection error in message processing: the server closed its output" },
        { "oversized frame", json::array({ { { "raw", "Content-Length: 70000000\r\n\r\n" } } }),
          "Connection error in message processing: LSP: frame of 70000000 bytes refused" },
    };
    for (const Case& test : cases) {
        FakeServer fake(json { { "after", { { "initialized", test.after } } } });
        KavLogCapture log;
        Session session(fake);
        // openFirst is not used here, as the connection may end before the client is ever seen
        // ready.
        ASSERT_TRUE(session.client.initializeForFile(session.path("a.cpp")));
        ASSERT_TRUE(WaitUntil([&] { return log.contains("Message processing thread stopped"); })) << test.name;
        EXPECT_TRUE(log.contains("Initialize response received")) << test.name;
        EXPECT_TRUE(log.contains(test.logged)) << test.name << "\n" << log.text();
        // A broken client counts as started but not ready. In that state initializeForFile returns
        // true without launching another server, and opened documents are queued.
        EXPECT_TRUE(session.client.serverStarted);
        EXPECT_FALSE(session.client.isServerReady());
        EXPECT_TRUE(session.client.initializeForFile(session.path("b.cpp")));
        session.client.didOpen(session.path("b.cpp"), "");
        EXPECT_TRUE(log.contains("Server not ready yet, queuing didOpen for " + session.path("b.cpp"))) << test.name;
        session.client.shutdown();
        // Only the shutdown clears the started flag.
        EXPECT_FALSE(session.client.serverStarted);
    }
}

TEST(LspSessionTest, AnInitializeErrorIsReportedAndNothingIsOpened)
{
    // The scripted reply carries an "error" in place of a result, so the handshake ends at its
    // first step.
    FakeServer fake(json { { "replies", { { "initialize", { { "error", { { "code", -32002 }, { "message", "no workspace" } } } } } } } });
    Session session(fake);
    ASSERT_TRUE(session.client.initializeForFile(session.path("a.cpp")));
    // Queued, as the handshake is not done; it must never reach the server.
    session.client.didOpen(session.path("a.cpp"), "");
    ASSERT_TRUE(WaitUntil([&] { return !session.client.getLastError().empty(); }));
    EXPECT_EQ(session.client.getLastError(), "LSP initialize response failed: no workspace");
    EXPECT_FALSE(session.client.isServerReady());
    EXPECT_TRUE(session.client.initializeForFile(session.path("b.cpp"))); // broken until shut down
    EXPECT_EQ(session.settings.notificationText, "LSP Error: Initialize failed - no workspace");
    session.client.shutdown();
    // Checked after the shutdown, when the server has ended, so an empty list cannot mean that a
    // message is still on its way.
    EXPECT_TRUE(fake.received("initialized").empty());
    EXPECT_TRUE(fake.received("textDocument/didOpen").empty());
}

TEST(LspSessionTest, ServicesMakeTheClientFromTheSettings)
{
    FakeServer fake;
    Settings settings;
    // The same kind of record as FakeServer::config gives, but as the JSON that a settings file
    // would hold.
    settings.document = { { "lsp_servers", json::array({ { { "language", "cpp" }, { "extensions", { ".cpp" } },
                                                           { "paths", { "/usr/bin/python3" } },
                                                           { "arguments", { TV_FAKE_LSP_SCRIPT } } } }) } };
    EditorEvents events;
    // Has to come before getClient(), which obtains its client from the installed factory.
    LSPClient::installFactory();
    {
        LSPServices services(settings, events, fake.workspace.Path().string());
        LanguageClient* client = services.getClient();
        ASSERT_NE(client, nullptr);
        // The client is made once; a second call returns the same object.
        EXPECT_EQ(services.getClient(), client);
        EXPECT_TRUE(client->initializeForFile((fake.workspace.Path() / "a.cpp").string()));
        ASSERT_TRUE(WaitUntil([&] { return client->isServerReady(); }));
    } // the services end the server with the client
    // The factory is shared by the whole process, so it is cleared for the tests that follow.
    LanguageClient::setFactory({});
    EXPECT_TRUE(fake.waitForMethod("exit"));
}

} // namespace
} // namespace Kav

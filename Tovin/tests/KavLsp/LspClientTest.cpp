/*
 * Exercises LSPClient and readServerConfigs with no language server running: server records are
 * read from settings, paths are mapped to languages, unsuitable server files are refused and
 * published diagnostics are stored. The tests fill the client's members directly, call it, and
 * compare its return value with the last error, the notification text in Settings or the log.
 * Where the log is compared as a whole, the KavLogCapture is created before the calls in question,
 * so an unexpected extra line fails the test too.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "KavFixtures.h"
#include "Lsp/LSPClient.h"
#include "Settings/Settings.h"
#include "Support/TestSupport.h"

namespace Kav {
namespace {

using nlohmann::json;
using Testing::KavLogCapture;

TEST(LspClientTest, ServerRecordsFromSettings)
{
    Settings settings;
    std::vector<LanguageServerConfig> builtIn = readServerConfigs(settings);
    ASSERT_EQ(builtIn.size(), 2u);
    EXPECT_EQ(builtIn[0].language, "cpp");
    EXPECT_EQ(builtIn[0].extensions, (std::vector<std::string> { ".c", ".cc", ".cpp", ".cxx", ".h", ".hpp" }));
    EXPECT_EQ(builtIn[0].candidatePaths, std::vector<std::string> { "/usr/bin/clangd" });
    EXPECT_EQ(builtIn[1].language, "python");
    EXPECT_EQ(builtIn[1].candidatePaths, std::vector<std::string> { "/usr/bin/pylsp" });

    // Created after the built-in records were read, so the text compared below comes from the
    // second read alone.
    KavLogCapture log;
    settings.document = json::parse(R"({"lsp_servers": [
        {"language": "rust", "extensions": [".RS"], "paths": ["/opt/ra"], "arguments": ["--stdio"]},
        {"language": "go", "extensions": [".go"], "paths": ["/usr/bin/gopls"]},
        "not a record",
        {"language": "a", "extensions": ".a", "paths": []},
        {"language": "b", "extensions": [], "paths": [1]},
        {"language": "c", "extensions": [], "paths": [], "arguments": {}}
    ]})");
    // Two of the six records survive. A bad record is skipped without ending the read, and the log
    // numbers it by its zero-based place in the array: the plain string "not a record" is the
    // third element and is reported as record 2.
    std::vector<LanguageServerConfig> records = readServerConfigs(settings);
    ASSERT_EQ(records.size(), 2u);
    // ".RS" comes back in lower case, the form in which the built-in extensions are written too.
    EXPECT_EQ(records[0].extensions, std::vector<std::string> { ".rs" });
    EXPECT_EQ(records[0].arguments, std::vector<std::string> { "--stdio" });
    // The "go" record has no "arguments" key, which is allowed and gives an empty list. Record 5
    // has the key with an object in it, and that is refused.
    EXPECT_TRUE(records[1].arguments.empty());
    EXPECT_EQ(log.text(), "2 [LSP] LSP: server record 2 in lsp_servers: language is missing or not a string; skipped\n"
                          "2 [LSP] LSP: server record 3 in lsp_servers: extensions is missing or not an array of strings; skipped\n"
                          "2 [LSP] LSP: server record 4 in lsp_servers: paths is missing or not an array of strings; skipped\n"
                          "2 [LSP] LSP: server record 5 in lsp_servers: arguments is missing or not an array of strings; skipped\n");

    // An empty array counts as a setting: it gives no servers at all, not the two built-in
    // records.
    settings.document = json::parse(R"({"lsp_servers": []})");
    EXPECT_TRUE(readServerConfigs(settings).empty());
}

TEST(LspClientTest, LanguagesAndPaths)
{
    Settings settings;
    LSPClient client(settings, "", nullptr, nullptr);
    client.serverConfigs = readServerConfigs(settings);
    // Only the last extension counts, and its case does not: "A.HPP" is found as ".hpp" and
    // "archive.tar.c" as ".c". The name ".h" is a file name without an extension, so it has no
    // language although ".h" is in the cpp record.
    const std::pair<const char*, const char*> languages[] = {
        { "/w/a.cpp", "cpp" }, { "/w/A.HPP", "cpp" }, { "/w/x.py", "python" }, { "/w/main.rs", "" },
        { "/w/Makefile", "" }, { "/w/.h", "" }, { "/w/archive.tar.c", "cpp" },
    };
    for (const auto& [path, language] : languages)
        EXPECT_EQ(client.getLanguageId(path), language) << path;

    EXPECT_EQ(LSPClient::pathToUri("/w/a b/\xC3\xBC.cpp"), "/w/a b/\xC3\xBC.cpp");
    EXPECT_EQ(LSPClient::pathToUri("/w/../x//y.cpp"), "/w/../x//y.cpp"); // an absolute path is taken as it is
    Tovin::Testing::TempDirectory directory;
    Tovin::Testing::ScopedCurrentDirectory current(directory.Path());
    // A relative path is joined to the current directory and normalized, so "sub/.." disappears,
    // unlike the ".." in the absolute path above.
    EXPECT_EQ(LSPClient::pathToUri("sub/../a.cpp"), std::filesystem::current_path().string() + "/a.cpp");

    // On Linux /proc/self/exe links to the running binary, so the expected value does not depend
    // on the working directory changed above.
    EXPECT_EQ(LSPClient::getExecutableDirectory(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

TEST(LspClientTest, ServerPathsAreExpandedButOnlySafeAbsoluteFilesRun)
{
    Tovin::Testing::TempDirectory directory;
    const std::filesystem::path writable = directory.Path() / "writable-server";
    Tovin::Testing::WriteTextFile(writable, "#!/bin/sh\n");
    // Mode 0777 also sets the execute bits, so being writable by others is the one reason left to
    // refuse this file.
    std::filesystem::permissions(writable, std::filesystem::perms(0777));
    const std::filesystem::path plain = directory.Path() / "plain-file";
    Tovin::Testing::WriteTextFile(plain, "");
    // Must be set before initializeForFile expands the %NAME% parts of the paths.
    setenv("TV_LSP_TEST_DIR", directory.Path().c_str(), 1);

    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::string lastError;
    };
    // A relative, writable or non-executable path gets a message of its own. The last case gathers
    // paths that lead to no file into one numbered list, in the order tried and after expansion:
    // an unset variable stays as written, and an existing directory counts as not found.
    const Case cases[] = {
        { "relative", { "rel/clangd" }, "LSP server path 'rel/clangd' is not absolute; refused" },
        { "writable by others", { "%TV_LSP_TEST_DIR%/writable-server" },
          "LSP server path '" + writable.string() + "' is writable by others; refused" },
        { "not executable", { plain.string() }, "LSP server path '" + plain.string() + "' is not an executable file; refused" },
        { "missing", { "/nonexistent/one", "/x/%TV_LSP_UNSET_VARIABLE%/two", "%TV_LSP_TEST_DIR%/three", directory.Path().string() },
          "LSP server not found for cpp. Checked paths:\n  1) /nonexistent/one\n  2) /x/%TV_LSP_UNSET_VARIABLE%/two\n  3) " +
              directory.Path().string() + "/three\n  4) " + directory.Path().string() + "\n" },
    };
    for (const Case& test : cases) {
        Settings settings;
        LSPClient client(settings, "/base", nullptr, nullptr);
        client.workspacePath = directory.Path().string();
        client.serverConfigs = { { "cpp", { ".cpp" }, test.paths, {} } };
        EXPECT_FALSE(client.initializeForFile(directory.Path() / "a.cpp")) << test.name;
        EXPECT_EQ(client.getLastError(), test.lastError) << test.name;
        // The notification is the same for each case; the exact reason is found in getLastError()
        // alone.
        EXPECT_EQ(settings.notificationText, "LSP Server Not Found (cpp)\nCheck LSP Dashboard for paths tried.") << test.name;
        EXPECT_FALSE(client.serverStarted);
        EXPECT_EQ(client.process, nullptr);
    }
    unsetenv("TV_LSP_TEST_DIR");

    // A file of no configured language, and no workspace: nothing is tried.
    KavLogCapture log;
    Settings settings;
    LSPClient client(settings, "", nullptr, nullptr);
    client.serverConfigs = { { "cpp", { ".cpp" }, { "/usr/bin/clangd" }, {} } };
    client.workspacePath = directory.Path().string();
    EXPECT_FALSE(client.initializeForFile("/w/main.rs"));
    // An extension that no record lists returns false without a log line, while the absent
    // workspace below is logged.
    EXPECT_EQ(log.text(), "");
    client.workspacePath.clear();
    EXPECT_FALSE(client.initializeForFile("/w/a.cpp"));
    EXPECT_EQ(log.text(), "2 [LSP] No workspace set, cannot initialize\n");
}

TEST(LspClientTest, PublishedErrorsAreStoredPerDocument)
{
    Settings settings;
    LSPClient client(settings, "", nullptr, nullptr);
    // Hands the parsed parameters straight to the handler, so the result can be checked as soon as
    // the call returns.
    auto publish = [&](const char* text) { client.handlePublishDiagnostics(json::parse(text).get<lsp::PublishDiagnosticsParams>()); };
    const char* errorAndWarning = R"({"uri": "file:///w/a%20b/%C3%BC.cpp", "diagnostics": [
        {"range": {"start": {"line": 2, "character": 4}, "end": {"line": 2, "character": 9}}, "severity": 1, "message": "bad"},
        {"range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 1}}, "severity": 2, "message": "meh"},
        {"range": {"start": {"line": 1, "character": 0}, "end": {"line": 1, "character": 1}}, "message": "no severity"}]})";
    publish(errorAndWarning);
    // The key is the decoded path: "%20" becomes a space and "%C3%BC" the two bytes of one letter.
    // Of the three diagnostics only the one with severity 1 is kept; the warning and the one
    // without a severity are dropped.
    const std::vector<DiagnosticEntry> stored = client.getDiagnostics("/w/a b/\xC3\xBC.cpp");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].message, "bad");
    EXPECT_EQ((std::array { stored[0].startLine, stored[0].startCharacter, stored[0].endLine, stored[0].endCharacter, stored[0].severity }),
              (std::array { 2, 4, 2, 9, 1 }));

    publish(R"({"uri": "file:///w/a%20b/%C3%BC.cpp", "diagnostics": []})");
    EXPECT_TRUE(client.getDiagnostics("/w/a b/\xC3\xBC.cpp").empty());
    // An empty list clears the errors of the document but leaves its entry in the map.
    EXPECT_EQ(client.diagnostics.count("/w/a b/\xC3\xBC.cpp"), 1u);

    settings.document = json::parse(R"({"lsp_diagnostics": false})");
    // The message that stored one error above now leaves none, as the setting is off.
    publish(errorAndWarning);
    EXPECT_TRUE(client.getDiagnostics("/w/a b/\xC3\xBC.cpp").empty());
}

TEST(LspClientTest, AClientThatNeverStartedShutsDownSilently)
{
    KavLogCapture log;
    Settings settings;
    {
        // The inner block ends the client's life before the log is compared, so its destructor
        // must be silent as well.
        LSPClient client(settings, "", nullptr, nullptr);
        client.shutdown();
        client.didChange("/w/a.cpp", "text");
        client.didClose("/w/a.cpp");
    }
    EXPECT_EQ(log.text(), "0 [LSP] Sending didClose for /w/a.cpp\n0 [LSP] didClose skipped - server not ready\n");
}

} // namespace
} // namespace Kav

/*
 * Runs an LSPClient against the clangd installed on the machine, over a temporary workspace of two
 * files, and expects one diagnostic back. Both files are written before the client starts.
 * Diagnostics arrive asynchronously, so the test polls for them before it checks them and shuts
 * the client down.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Lsp/LSPClient.h"
#include "LspFixtures.h"
#include "Settings/Settings.h"
#include "Support/TestSupport.h"

namespace Kav {
namespace {

using namespace std::chrono_literals;

// Debian's clangd with the built-in record: a source that includes a header of the workspace and has one
// syntax error.
TEST(ClangdSmokeTest, ReportsTheOneSyntaxError)
{
    if (!std::filesystem::exists("/usr/bin/clangd"))
        GTEST_SKIP() << "clangd is not installed at /usr/bin/clangd (scripts/setup installs it)";
    Tovin::Testing::TempDirectory workspace;
    const std::filesystem::path source = workspace.Path() / "a.cpp";
    const std::string text = "#include \"b.h\"\nint twice(int value) { return value * factor() }\n";
    Tovin::Testing::WriteTextFile(workspace.Path() / "b.h", "#pragma once\ninline int factor() { return 2; }\n");
    Tovin::Testing::WriteTextFile(source, text);

    Settings settings;
    LSPClient client(settings, "", nullptr, nullptr);
    client.workspacePath = workspace.Path().string();
    client.serverConfigs = readServerConfigs(settings);
    ASSERT_TRUE(client.initializeForFile(source.string())) << client.getLastError();
    client.didOpen(source.string(), text);
    // The wait ends at the first non-empty list, so 60 s is only the upper bound.
    ASSERT_TRUE(Testing::WaitUntil([&] { return !client.getDiagnostics(source.string()).empty(); }, 60s))
        << client.getLastError();
    const std::vector<DiagnosticEntry> errors = client.getDiagnostics(source.string());
    ASSERT_EQ(errors.size(), 1u);
    // Protocol lines count from zero: 1 is the second line of a.cpp, where no semicolon follows
    // `factor()`. The header defines factor(), so no second error joins it.
    EXPECT_EQ(errors[0].startLine, 1);
    EXPECT_NE(errors[0].message.find("';'"), std::string::npos) << errors[0].message;
    client.shutdown();
    EXPECT_EQ(client.process, nullptr);
}

} // namespace
} // namespace Kav

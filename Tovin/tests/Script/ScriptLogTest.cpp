/*
 * Sends managed messages, a managed exception and script log calls into the engine and compares
 * the lines that reach its two log files. Each test holds its own ScopedCore and reads the logs
 * back through it, and Lines cuts off the part of each line that changes from run to run.
 */
#include <gtest/gtest.h>

#include "Brenn/String.h"
#include "Support/TestSupport.h"
#include "Tovin/Core/Log.h"
#include "InternalCalls.g.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The log's lines without their time stamps.
std::vector<std::string> Lines(const std::string& log)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        std::string line = log.substr(start, end - start);
        // The cut falls at the first "] [": "[12:00] [info] x" becomes "[info] x", since adding 2
        // skips the bracket and the space. A line without that sequence is kept whole.
        const size_t level = line.find("] [");
        lines.push_back(level == std::string::npos ? line : line.substr(level + 2));
        start = end + 1;
    }
    return lines;
}

} // namespace

TEST(ScriptLogTest, ManagedMessagesGoToTheEngineLogTagged)
{
    ScopedCore core;
    Log::SetTagSettings("Scripting", {true, LogSeverity::Trace});
    // Level 16 is sent as well but has no line in the expected list.
    for (int32_t level : {1, 2, 4, 8, 16})
        ScriptEngine::OnManagedMessage("level " + std::to_string(level), Brenn::MessageLevel(level));
    ScriptEngine::OnManagedException("System.InvalidOperationException: no");
    const std::vector<std::string> expected = {
        "[trace] TOVIN: [Scripting] level 1",
        "[info] TOVIN: [Scripting] level 2",
        "[warning] TOVIN: [Scripting] level 4",
        "[error] TOVIN: [Scripting] level 8",
    };
    std::vector<std::string> lines = Lines(core.ReadLog());
    // The exception's line carries no tag, so it is looked for in APP.log instead.
    std::erase_if(lines, [](const std::string& line) { return line.find("[Scripting]") == std::string::npos; });
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(Lines(core.ReadLog("APP.log")),
              std::vector<std::string>{"[error] APP: C# Exception: System.InvalidOperationException: no"});
}

TEST(ScriptLogTest, ScriptLogCallsWriteTheirTextUntaggedByFlag)
{
    ScopedCore core;
    struct Case {
        int32_t Flag;
        const char* Text;
    };
    // Flags 2 and 4 both write at info level, while 3, which is no single bit, and 0 write
    // nothing. The braces in the first text must come out unchanged rather than be taken for a
    // format placeholder.
    const Case cases[] = {{1, "trace {}"}, {2, "info"}, {4, "also info"}, {8, "warn"}, {16, "error"}, {3, "silent"}, {0, "none"}};
    for (const Case& c : cases)
        InternalCalls::Log_LogMessage(c.Flag, Brenn::String::New(c.Text)); // each String is freed by the call
    const std::vector<std::string> expected = {
        "[trace] APP: trace {}", "[info] APP: info", "[info] APP: also info", "[warning] APP: warn", "[error] APP: error",
    };
    EXPECT_EQ(Lines(core.ReadLog("APP.log")), expected);
}

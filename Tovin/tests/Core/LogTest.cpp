/*
 * Covers logging from start to fatal exit: the three log files and their patterns, the filter by
 * tag and level, the editor console with its message store, and the failures that end the process.
 * Log files go to a relative logs folder, so tests work in a temporary current directory. Fatal
 * cases run in a child process, and the parent then reads the log that the child left behind.
 * Logger and filter state is static, which is why each test that writes logs starts the core
 * itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <thread>

#include <spdlog/logger.h>

#include "Support/TestSupport.h"
#include "Tovin/Core/Core.h"
#include "Tovin/Core/EditorConsoleSink.h"
#include "Tovin/Core/EditorLog.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
    bool Matches(const std::string& text, const std::string& pattern) { return std::regex_search(text, std::regex(pattern)); }

    // The time varies from run to run, so only its form is matched.
    constexpr const char* TimePattern = R"(\[\d\d:\d\d:\d\d\])";
}

TEST(LogTest, StartWritesFirstLinesInEachPattern)
{
    ScopedCore core;
    // Anchored at both ends, so the pattern also proves that starting writes these two lines and
    // no others.
    EXPECT_TRUE(Matches(core.ReadLog(), std::string("^") + TimePattern + R"( \[trace\] TOVIN: \[Core\] Mirel Engine 2026\.1\n)" + TimePattern +
                                            R"( \[trace\] TOVIN: \[Core\] Initializing\.\.\.\n$)"))
        << core.ReadLog();
    // Starting creates the other two files but leaves them empty.
    EXPECT_EQ(core.ReadLog("APP.log"), "");
    EXPECT_EQ(core.ReadLog("HUB.log"), "");

    TV_INFO("client text {}", 1);
    Log::GetHubLogger()->info("hub text");
    // Goes to two places, the client's file and the editor console, and both are checked below.
    TV_CONSOLE_LOG_WARN("console text");
    EXPECT_TRUE(Matches(core.ReadLog("HUB.log"), std::string("^") + TimePattern + " HUB: hub text\n$"));
    // The console twin writes the file in the file's own pattern.
    EXPECT_TRUE(Matches(core.ReadLog("APP.log"), std::string("^") + TimePattern + R"( \[info\] APP: client text 1\n)" + TimePattern +
                                                     R"( \[warning\] APP: console text\n$)"))
        << core.ReadLog("APP.log");

    std::vector<ConsoleLogEntry> console = EditorLog::Get().GetMessages(1);
    ASSERT_FALSE(console.empty());
    // Only the last entry is examined, so messages left by earlier tests do not matter.
    EXPECT_EQ(console.back().Flags, ConsoleLogEntry::Warning);
    // The console's text ends in a carriage return and line feed, while the file's lines end in a
    // line feed alone.
    EXPECT_TRUE(console.back().LongMessage.ends_with("console text\r\n"));
    EXPECT_GT(console.back().Time, 1700000000);
}

TEST(LogTest, RestartTruncatesEveryLogFile)
{
    TempDirectory directory;
    ScopedCurrentDirectory current(directory.Path());
    // Started by hand, because the test needs two runs in the same directory.
    InitializeCore();
    TV_CORE_ERROR("stale core line");
    TV_ERROR("stale client line");
    Log::GetHubLogger()->error("stale hub line");
    ShutdownCore();

    InitializeCore();
    // The core is still running, so buffered lines must reach the files before they are read.
    Log::FlushAll();
    std::string core = ReadTextFile(directory.Path() / "logs/TOVIN.log");
    EXPECT_EQ(core.find("stale"), std::string::npos);
    EXPECT_NE(core.find("Mirel Engine 2026.1"), std::string::npos);
    EXPECT_EQ(ReadTextFile(directory.Path() / "logs/APP.log"), "");
    EXPECT_EQ(ReadTextFile(directory.Path() / "logs/HUB.log"), "");
    ShutdownCore();
}

TEST(LogTest, TagFilterTable)
{
    ScopedCore core;
    // Switches the tag off altogether, so even a fatal message must be dropped. A disabled tag
    // outweighs any level.
    Log::SetTagSettings("Scene", { false, LogSeverity::Trace });

    // One message and whether it should reach its file. The position in the table is part of the
    // text, which ties a line in the log to its case.
    struct Case {
        Log::Type Side;
        const char* Tag; // null: untagged
        LogSeverity Level;
        bool Written;
    };
    const Case cases[] = {
        { Log::Type::Core, "Timer", LogSeverity::Fatal, false },    // disabled by default
        { Log::Type::Core, "Scene", LogSeverity::Fatal, false },    // disabled here
        { Log::Type::Core, "Core", LogSeverity::Trace, true },
        { Log::Type::Core, "Audio", LogSeverity::Warn, false },     // below its filter
        { Log::Type::Core, "Audio", LogSeverity::Error, true },
        { Log::Type::Client, "Renderer", LogSeverity::Info, false },
        { Log::Type::Client, "Renderer", LogSeverity::Warn, true },
        { Log::Type::Core, "Never Seen", LogSeverity::Trace, true }, // added as {true, Trace}
        { Log::Type::Core, nullptr, LogSeverity::Info, true },
        { Log::Type::Core, nullptr, LogSeverity::Trace, false },
    };
    // All messages are sent before a file is read, so the last case may add its tag without
    // disturbing the others.
    for (size_t i = 0; i < std::size(cases); i++) {
        if (cases[i].Tag)
            Log::PrintMessageTag(cases[i].Side, cases[i].Level, cases[i].Tag, "case {}", i);
        else
            Log::PrintMessage(cases[i].Side, cases[i].Level, "case {}", i);
    }

    std::string engine = core.ReadLog(), client = core.ReadLog("APP.log");
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        // A tagged line has its tag right before the text and an untagged one has the logger's
        // colon, so neither form can match the other.
        std::string expected = c.Tag ? fmt::format("[{}] case {}\n", c.Tag, i) : fmt::format(": case {}\n", i);
        const std::string& text = c.Side == Log::Type::Client ? client : engine;
        EXPECT_EQ(text.find(expected) != std::string::npos, c.Written) << "case " << i << ": " << expected;
    }
    // A tag used for the first time is entered in the live table, while the default table keeps
    // its 21 entries.
    Log::TagTable table = Log::GetTagFilterTable();
    ASSERT_TRUE(table.contains("Never Seen"));
    EXPECT_EQ(table.at("Never Seen"), (TagSettings { true, LogSeverity::Trace }));
    EXPECT_EQ(Log::DefaultTagFilterTable().size(), 21u);
}

TEST(LogTest, LiveTableIsSafeAcrossThreads)
{
    ScopedCore core;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        // Each thread goes through its 50 tags four times, so adding new tags and looking up known
        // ones overlap between threads.
        threads.emplace_back([t] {
            for (int i = 0; i < 200; i++)
                TV_CORE_TRACE_TAG(fmt::format("Thread{}-{}", t, i % 50), "message {}", i);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // 21 defaults and 4 * 50 new tags make 221; a lost or doubled entry would change the sum.
    EXPECT_EQ(Log::GetTagFilterTable().size(), 21u + 4 * 50);
}

TEST(EditorConsoleSinkTest, ShortensLongLinesAtTheFirstSpaceFrom100)
{
    // Of the spaces at 50 and 104 only the second lies at index 100 or later, so the first 104
    // characters remain and the dots follow.
    std::string withSpace(120, 'a');
    withSpace[50] = ' ';
    withSpace[104] = ' ';
    // The only space is at index 99, one too early, so the line stays whole despite its 150
    // characters.
    std::string noLateSpace(150, 'b');
    noLateSpace[99] = ' ';
    // The shortest line that can be cut: 101 characters, with the space at the very end.
    std::string spaceAt100(101, 'c');
    spaceAt100[100] = ' ';

    EXPECT_EQ(EditorConsoleSink::ShortenMessage(withSpace), withSpace.substr(0, 104) + "...");
    EXPECT_EQ(EditorConsoleSink::ShortenMessage(noLateSpace), noLateSpace);
    EXPECT_EQ(EditorConsoleSink::ShortenMessage(spaceAt100), std::string(100, 'c') + "...");
    // Exactly 100 characters have no index 100, so nothing is cut even though they are all spaces.
    EXPECT_EQ(EditorConsoleSink::ShortenMessage(std::string(100, ' ')), std::string(100, ' '));

    EXPECT_EQ(EditorConsoleSink::CategoryFromLevel(spdlog::level::trace), ConsoleLogEntry::Info);
    EXPECT_EQ(EditorConsoleSink::CategoryFromLevel(spdlog::level::debug), ConsoleLogEntry::Info);
    EXPECT_EQ(EditorConsoleSink::CategoryFromLevel(spdlog::level::warn), ConsoleLogEntry::Warning);
    EXPECT_EQ(EditorConsoleSink::CategoryFromLevel(spdlog::level::err), ConsoleLogEntry::Error);
    EXPECT_EQ(EditorConsoleSink::CategoryFromLevel(spdlog::level::critical), ConsoleLogEntry::Error);
    EXPECT_EQ(EditorConsoleSink::CategoryFromLevel(spdlog::level::off), ConsoleLogEntry::None);
}

TEST(EditorLogTest, KeepsTheNewestMessagesPerKind)
{
    // Messages are stored by kind. The console macro above writes to kind 1, so its entries do not
    // mix with these.
    constexpr int32_t Kind = 7;
    // Five over the limit: messages 0 to 4 are dropped, and the oldest one left is 5.
    const size_t total = EditorLog::MaxMessagesPerKind + 5;
    for (size_t i = 0; i < total; i++)
        EditorLog::AddMessage(Kind, { "short", std::to_string(i), ConsoleLogEntry::Info, 0 });

    std::vector<ConsoleLogEntry> messages = EditorLog::Get().GetMessages(Kind);
    ASSERT_EQ(messages.size(), EditorLog::MaxMessagesPerKind);
    EXPECT_EQ(messages.front().LongMessage, "5");
    EXPECT_EQ(messages.back().LongMessage, std::to_string(total - 1));
}

namespace {
    // A death-test child runs the test again from its start; the directory it logs into is handed down
    // through the environment so the parent can read the child's log afterwards.
    class SharedDeathDirectory {
    public:
        SharedDeathDirectory()
        {
            // Set means this is the child, which uses the parent's directory without owning it.
            // m_Owned stays empty, so the child neither removes the directory nor touches the
            // variable.
            if (const char* inherited = std::getenv(Variable)) {
                m_Path = inherited;
                return;
            }
            m_Owned.emplace();
            m_Path = m_Owned->Path();
            // Must happen before the death test starts its child, which inherits the environment
            // of that moment.
            setenv(Variable, m_Path.c_str(), 1);
        }
        ~SharedDeathDirectory()
        {
            // Only the creator clears the variable. Left set, it would make the next death test
            // take over a path that is no longer its own.
            if (m_Owned)
                unsetenv(Variable);
        }
        const std::filesystem::path& Path() const { return m_Path; }

    private:
        static constexpr const char* Variable = "TV_TEST_DEATH_DIRECTORY";
        // Filled in the parent alone, where it keeps the directory in place until the child's log
        // has been read.
        std::optional<TempDirectory> m_Owned;
        std::filesystem::path m_Path;
    };
}

TEST(FatalExitDeathTest, VerifyShowsItsTextFlushesLogsAndExits1)
{
    SharedDeathDirectory directory;
    // The child changes its own current directory, so the relative logs folder lands in the shared
    // one while the parent stays where it is.
    EXPECT_EXIT(
        {
            ScopedCurrentDirectory current(directory.Path());
            InitializeCore();
            TV_CORE_INFO_TAG("Core", "line before the fault");
            TV_CORE_VERIFY(1 + 1 == 3, "arithmetic is broken: {}", 2);
        },
        testing::ExitedWithCode(1),
        "Mirel Engine - Fatal Error: Verify Failed \\(Tovin/tests/Core/LogTest:[0-9]+\\) : arithmetic is broken: 2\n\n"
        "Please check logs/TOVIN.log for more details.");

    // The child exits right after the failed check, so these lines are on disk only if the fatal
    // path flushed the loggers first.
    std::string log = ReadTextFile(directory.Path() / "logs/TOVIN.log");
    EXPECT_NE(log.find("[info] TOVIN: [Core] line before the fault"), std::string::npos) << log;
    EXPECT_NE(log.find("[error] TOVIN: Verify Failed (Tovin/tests/Core/LogTest:"), std::string::npos) << log;
}

TEST(FatalExitDeathTest, FatalErrorWithoutVerifyTextOnThisThread)
{
    SharedDeathDirectory directory;
    // The join holds the main thread inside the statement until the worker has ended the process.
    // Without it the statement could finish first, and the death test would fail.
    EXPECT_EXIT(
        {
            ScopedCurrentDirectory current(directory.Path());
            InitializeCore();
            // The text belongs to the main thread; the worker has none of its own.
            Log::PrintVerifyMessage(Log::Type::Core, "main thread's text");
            std::thread([] { FatalError(); }).join();
        },
        testing::ExitedWithCode(1),
        "Mirel Engine - Fatal Error: An unknown fatal error occurred.\n\nPlease check logs/TOVIN.log for more details.");
}

TEST(FatalExitDeathTest, UnwritableLogsEndTheProcessWithAClearLine)
{
    SharedDeathDirectory directory;
    // The child repeats these steps in the same directory. That works because create_directories
    // accepts an existing folder and the file is merely written again.
    std::filesystem::path blocked = directory.Path() / "blocked";
    std::filesystem::create_directories(blocked);
    // A file in the folder's place stops even the root user, whom permission bits would not.
    WriteTextFile(blocked / "logs", "a plain file where the folder should be");
    EXPECT_EXIT(
        {
            ScopedCurrentDirectory current(blocked);
            InitializeCore();
        },
        testing::ExitedWithCode(1), "Cannot start logging: 'logs/TOVIN.log' could not be created or opened");
}

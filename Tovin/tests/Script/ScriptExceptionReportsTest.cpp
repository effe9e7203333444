/*
 * Checks how repeated managed exceptions are thinned out in the log: the first one with a given
 * key is written in full, later ones are counted and written as one line once a second has passed.
 * The fixture gives the reports a clock that the tests set by hand, so they choose when that
 * second is over. Each test opens call scopes, hands exception text to ScriptEngine and counts the
 * lines that LogCapture holds.
 */
#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Script/ScriptExceptionReports.h"

using namespace Tovin;
using namespace Tovin::Testing;
using namespace std::chrono_literals;

namespace {

// The top frame is Game.Helper.Fail, not the method a call scope names, so a test can tell which
// of the two supplied the key.
constexpr const char* Thrown = "System.InvalidOperationException: thrown each frame\n"
                               "   at Game.Helper.Fail() in Helper.cs:line 3\n"
                               "   at Game.Thrower.OnUpdate(Single ts) in Player.cs:line 9";
constexpr const char* NullReference = "System.NullReferenceException: Object reference not set to an instance of an "
                                      "object.\n   at Game.Thrower.OnUpdate(Single ts) in Player.cs:line 10";

class ScriptExceptionReportsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures this, so TearDown resets again before the fixture is destroyed.
        ScriptExceptionReports::Reset([this] { return m_Now; });
    }
    void TearDown() override { ScriptExceptionReports::Reset(); }

    std::chrono::steady_clock::time_point m_Now{};
};

} // namespace

// Two failing scripts, each throwing every frame of a 60 Hz run of 2.5 s.
TEST_F(ScriptExceptionReportsTest, EachExceptionIsWrittenOnceWithItsTraceThenCountedOnceASecond)
{
    LogCapture log;
    for (int frame = 0; frame < 150; frame++) {
        // 60 * 16667 us is 1.00002 s, just past the second; with 16666 us the count line would
        // come a frame later.
        m_Now = std::chrono::steady_clock::time_point(frame * 16667us);
        ScriptCallScope update("Game.Thrower", "OnUpdate");
        ScriptEngine::OnManagedException(Thrown);
        if (frame % 2 == 0)
            ScriptEngine::OnManagedException(NullReference);
    }
    EXPECT_EQ(log.Count("C# Exception: "), 2u) << log.Text();
    EXPECT_TRUE(log.Contains(std::string("C# Exception: ") + Thrown)) << "the first one keeps its trace";
    // Frames 60 and 120 are the first a second after the line before.
    EXPECT_EQ(log.Count("Game.Thrower.OnUpdate: System.InvalidOperationException repeated 60 times"), 2u) << log.Text();
    // Thrown on even frames only: 2 to 60 gives 30, and 62 to 120 gives another 30.
    EXPECT_EQ(log.Count("Game.Thrower.OnUpdate: System.NullReferenceException repeated 30 times"), 2u) << log.Text();
    EXPECT_EQ(log.Count("repeated"), 4u) << log.Text();

    // What is still counted is written when the runtime stops; the next run starts with full reports.
    log.Clear();
    ScriptExceptionReports::Flush();
    // Frames 121 to 149 are 29 throws; the even ones, 122 to 148, are 14.
    EXPECT_TRUE(log.Contains("Game.Thrower.OnUpdate: System.InvalidOperationException repeated 29 times")) << log.Text();
    EXPECT_TRUE(log.Contains("Game.Thrower.OnUpdate: System.NullReferenceException repeated 14 times")) << log.Text();
    ScriptCallScope update("Game.Thrower", "OnUpdate");
    ScriptEngine::OnManagedException(Thrown);
    EXPECT_EQ(log.Count("C# Exception: "), 1u) << log.Text();
}

TEST_F(ScriptExceptionReportsTest, TheCallScopeOrElseTheFirstFrameNamesTheKey)
{
    LogCapture log;
    {
        ScriptCallScope create("Game.Thrower", "OnCreate");
        {
            ScriptCallScope update("Game.Thrower", "OnUpdate");
        }
        ScriptEngine::OnManagedException(Thrown); // the inner scope is gone: OnCreate's key
    }
    // The same text is written in full again, because its key differs.
    ScriptEngine::OnManagedException(Thrown); // no scope: the first frame's method
    ScriptEngine::OnManagedException("garbage without a trace");
    // More than a second, so the next throw of each key writes its count line at once.
    m_Now += 2s;
    {
        ScriptCallScope create("Game.Thrower", "OnCreate");
        ScriptEngine::OnManagedException(Thrown);
    }
    ScriptEngine::OnManagedException(Thrown);
    ScriptEngine::OnManagedException("garbage without a trace");
    EXPECT_EQ(log.Count("C# Exception: "), 3u) << log.Text();
    EXPECT_TRUE(log.Contains("Game.Thrower.OnCreate: System.InvalidOperationException repeated 1 times")) << log.Text();
    EXPECT_TRUE(log.Contains("Game.Helper.Fail: System.InvalidOperationException repeated 1 times")) << log.Text();
    // With no frame to read, both names fall back to fixed texts and the whole message takes the
    // place of the exception type.
    EXPECT_TRUE(log.Contains("(unknown class).(unknown method): garbage without a trace repeated 1 times")) << log.Text();
}

/*
 * Runs the whole process loop with an application limited to one frame. It checks that one
 * application is created, that the process flag ends up false, and that nothing starts when the
 * flag is false already.
 */
#include "ApplicationTestSupport.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
    using ProcessLifetimeTest = ApplicationTest;

    // Outlives a single test, so each test sets it to 0 first.
    int s_Created = 0;

    Application* CreateOneFrameApplication(int argc, char** argv)
    {
        s_Created++;
        ApplicationSpecification specification;
        specification.EnableImGui = false;
        specification.MaxFrames = 1;
        specification.RendererConfiguration = TestRendererConfig();
        return new TestApplication(specification);
    }
}

TEST_F(ProcessLifetimeTest, OneApplicationPerProcessThenReturnZero)
{
    s_Created = 0;
    char name[] = "player";
    char* argv[] = { name, nullptr };
    EXPECT_EQ(RunProcess(1, argv, &CreateOneFrameApplication), 0);
    EXPECT_EQ(s_Created, 1);
    EXPECT_FALSE(s_ProcessRunning);
    // The path is relative to the fixture's temporary directory, so the log can only come from
    // this run.
    std::string log = ReadTextFile("logs/TOVIN.log");
    EXPECT_NE(log.find("[Core] Initializing..."), std::string::npos);
    EXPECT_NE(log.find("[Core] Shutting down..."), std::string::npos);
}

TEST_F(ProcessLifetimeTest, AProcessThatIsNotRunningReturnsAtOnce)
{
    s_Created = 0;
    s_ProcessRunning = false;
    EXPECT_EQ(RunProcess(0, nullptr, &CreateOneFrameApplication), 0);
    EXPECT_EQ(s_Created, 0);
    // Without this directory no log file was opened, so RunProcess returned before setting up
    // logging.
    EXPECT_FALSE(std::filesystem::exists("logs"));
    EXPECT_FALSE(s_ProcessRunning);
}

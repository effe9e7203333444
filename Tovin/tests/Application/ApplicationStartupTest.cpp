/*
 * Checks the startup work that comes before the first frame: the order of services, where the work
 * runs with and without a splash screen, and what a failure does. Startup reports progress to the
 * splash screen and ends by calling OnInit, which the tests reach through InitHook. With a splash
 * screen the work runs on a separate thread and an exception is logged before the loop goes on;
 * without one the same exception ends the process. Failures that exit are run in a child process,
 * whose log the parent then reads.
 */
#include "ApplicationTestSupport.h"

#include <regex>
#include <stdexcept>

#include <unistd.h>

#include <mujoco/mujoco.h>

#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Core/Core.h"
#include "Tovin/Application/SplashScreen.h"
#include "Tovin/Physics/Mujoco/MujocoLibrary.h"

using namespace Tovin;
using namespace Tovin::Testing;
using StandIns::StandInRecorder;

namespace {
    using ApplicationStartupTest = ApplicationTest;
    using ApplicationStartupDeathTest = ApplicationTest;
}

TEST_F(ApplicationStartupTest, ServicesStartInOrderBeforeOnInit)
{
    Testing::LogCapture log;
    TestApplication app(HeadlessSpecification(1));
    SplashScreen splash;
    app.InitHook = [&](TestApplication& self) {
        EXPECT_FLOAT_EQ(splash.GetProgress(), 0.3f);
        EXPECT_EQ(splash.GetStatus(), "Initializing application...");
        EXPECT_TRUE(self.IsStartupThread());
    };
    StandInRecorder::Reset();
    std::vector<float> progress;
    bool audioBeforeInit = false;
    // The observer runs at the moment a call is recorded, so it captures the progress and the
    // audio engine's state as they are at that step, not after startup has finished.
    StandInRecorder::SetObserver([&](const std::string& call) {
        if (call == "Host::Start" || call == "OnInit")
            progress.push_back(splash.GetProgress());
        if (call == "OnInit")
            audioBeforeInit = MiniAudioEngine::Get() != nullptr;
    });
    app.Startup(&splash);
    // The observer refers to local variables that are destroyed before the application, whose
    // destruction records further calls.
    StandInRecorder::SetObserver(nullptr);
    // The script host starts at 0.1 and OnInit runs at 0.3.
    EXPECT_EQ(progress, (std::vector<float> { 0.1f, 0.3f }));

    EXPECT_EQ(StandInRecorder::GetCalls(), (std::vector<std::string> { "Host::Start", "OnInit" }));
    EXPECT_TRUE(audioBeforeInit);
    EXPECT_TRUE(log.Contains(std::string("info: [Physics] MuJoCo version ") + mj_versionString() + "\n"));
    EXPECT_FALSE(log.Contains("Built-in plugins:"));
}

TEST_F(ApplicationStartupTest, SplashPathRunsTheWorkOnAnotherThreadAndDrawsMeanwhile)
{
    ApplicationSpecification specification = HeadlessSpecification(1);
    specification.EnableImGui = true;
    specification.ShowSplashScreen = true;
    std::thread::id mainThread = std::this_thread::get_id();
    TestApplication app(specification);
    bool onWorker = false;
    app.InitHook = [&](TestApplication& self) {
        // The startup thread is whichever thread does this work: the test's own thread in the
        // direct call above, a worker here. Code in OnInit therefore cannot assume it is on the
        // main thread.
        onWorker = std::this_thread::get_id() != mainThread && self.IsStartupThread() && !Application::IsMainThread();
    };
    app.Run();
    EXPECT_TRUE(onWorker);
    EXPECT_FLOAT_EQ(app.GetSplashScreen()->GetProgress(), 0.3f);
}

TEST_F(ApplicationStartupTest, AThrowingSplashStartupIsLoggedAndTheFirstFrameRuns)
{
    ApplicationSpecification specification = HeadlessSpecification(1);
    specification.EnableImGui = true;
    specification.ShowSplashScreen = true;
    Testing::LogCapture log;
    CountingLayer* layer = new CountingLayer("Probe");
    TestApplication app(specification);
    // Pushed before Run because the hook that normally pushes layers throws here.
    app.PushLayer(layer);
    app.InitHook = [](TestApplication&) { throw std::runtime_error("no project"); };
    app.Run();
    EXPECT_TRUE(log.Contains("error: Startup work threw an exception: no project\n"));
    EXPECT_EQ(layer->Steps.size(), 1u);
}

namespace {
    // A death test's child re-runs the test from the start in a fresh process, so it finds the parent's
    // folder through the parent's process id.
    std::filesystem::path ChildLogFolder(pid_t parent)
    {
        return std::filesystem::temp_directory_path() / ("tovin-startup-death-" + std::to_string(parent));
    }
}

// The child logs into a folder of the parent's; the parent reads that log after the child died.
TEST_F(ApplicationStartupDeathTest, StartupFailuresEndTheProcess)
{
    std::filesystem::path folder = ChildLogFolder(getpid());
    std::filesystem::create_directories(folder);
    struct Case {
        const char* Name;
        int HeaderOffset;
        bool Throws;
        const char* Stderr;
        const char* LogLine;
    };
    // An offset of 1 in either direction must be rejected, so the versions have to match exactly.
    // The third case uses 0 to pass that check and reach the hook that throws.
    const Case cases[] = {
        { "newer headers", 1, false, "Verify Failed \\(Tovin/src/Tovin/Application/Application:[0-9]+\\)",
          "[error] TOVIN: [Physics] Mujoco Headers and library have different versions" },
        { "older headers", -1, false, "Verify Failed \\(Tovin/src/Tovin/Application/Application:[0-9]+\\)",
          "[error] TOVIN: [Physics] Mujoco Headers and library have different versions" },
        { "throwing start-up", 0, true, "Mirel Engine - Fatal Error", "[error] TOVIN: Startup work threw an exception: no runtime" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EXIT(
            {
                std::filesystem::current_path(ChildLogFolder(getppid()));
                InitializeCore();
                MujocoLibrary::OverrideHeaderVersion(MujocoLibrary::Version() + c.HeaderOffset);
                TestApplication app(HeadlessSpecification(1));
                if (c.Throws)
                    app.InitHook = [](TestApplication&) { throw std::runtime_error("no runtime"); };
                app.Run();
            },
            testing::ExitedWithCode(1), c.Stderr);
        std::string log = ReadTextFile(folder / "logs" / "TOVIN.log");
        size_t line = log.find(c.LogLine);
        EXPECT_NE(line, std::string::npos) << log;
        if (!c.Throws && line != std::string::npos) {
            // Searching from the mismatch message onward also proves the order: the explanation is
            // logged before the failed check. The throwing case has no such check and is skipped.
            EXPECT_TRUE(std::regex_search(log.substr(line), std::regex("Verify Failed \\(Tovin/src/Tovin/Application/Application:[0-9]+\\)")))
                << log;
        }
    }
    std::filesystem::remove_all(folder);
}

/*
 * Runs whole applications headless and checks what the main loop does per frame, how it ends and
 * what destruction tears down. A test installs an InitHook that pushes a probe layer, calls Run,
 * and then reads the layer's record, the recording window and its swap chain, or the
 * StandInRecorder call list. The application owns the pushed layers, so their data has to be read
 * before it goes out of scope. Some render commands run only in the render thread's last cycle
 * during destruction, so it matters whether a count is taken before or after that point.
 */
#include "ApplicationTestSupport.h"

#include <cmath>
#include <limits>

#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Core/Events/ApplicationEvent.h"
#include "Support/RecordingPhysics.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Script/ScriptApplicationServices.h"

using namespace Tovin;
using namespace Tovin::Testing;
using StandIns::StandInRecorder;

namespace {
    using ApplicationLoopTest = ApplicationTest;

    // Runs an application until its frame limit and returns its layer's record; the window outlives it.
    struct RunResult {
        // One entry per update, so the size is also the number of frames that ran.
        std::vector<float> Steps;
        std::vector<uint32_t> FrameIndices;
        Ref<RecordingWindow> Window;
    };

    // The setup function receives the layer before it is pushed, which lets a test install hooks
    // and a clock before the first frame. The specification needs a frame limit or some other way
    // to end, since Run blocks until the loop stops.
    RunResult RunFrames(ApplicationSpecification specification, std::function<void(CountingLayer&, TestApplication&)> setup = {})
    {
        CountingLayer* layer = new CountingLayer("Probe");
        RunResult result;
        {
            TestApplication app(specification);
            // Constructing the application has just created this window. Holding a reference keeps
            // its swap chain counters readable after the application is destroyed.
            result.Window = RecordingWindow::s_Last;
            app.InitHook = [&](TestApplication& self) {
                if (setup)
                    setup(*layer, self);
                self.PushLayer(layer);
            };
            app.Run();
            // Copied inside the scope because the application's destructor deletes the layer.
            result.Steps = layer->Steps;
            result.FrameIndices = layer->FrameIndices;
        }
        return result;
    }
}

TEST_F(ApplicationLoopTest, MaxFramesRunsThatManyFramesOnBothThreads)
{
    for (auto policy : { ThreadingPolicy::MultiThreaded, ThreadingPolicy::SingleThreaded }) {
        SCOPED_TRACE(int(policy));
        ApplicationSpecification specification = HeadlessSpecification(4);
        specification.ThreadingPolicy = policy;
        RunResult result = RunFrames(specification);

        ASSERT_EQ(result.Steps.size(), 4u);
        EXPECT_EQ(result.Steps[0], 0.0f);
        // With three frames in flight the index wraps after 2, so the fourth frame uses 0 again.
        EXPECT_EQ(result.FrameIndices, (std::vector<uint32_t> { 0, 1, 2, 0 }));
        // The last frame's commands run in the render thread's final cycle at shutdown.
        EXPECT_EQ(result.Window->GetSwapChain()->GetBeginFrameCount(), 4u);
        EXPECT_EQ(result.Window->GetSwapChain()->GetPresentCount(), 4u);
        EXPECT_EQ(StandInRecorder::Count("Window::RunGarbageCollection"), 4u);
        // The recorder is shared by both passes; without this the second policy would count 8
        // collections instead of 4.
        StandInRecorder::Reset();
    }
}

TEST_F(ApplicationLoopTest, MultiThreadedPolicyKeepsTwoFramesInFlight)
{
    ApplicationSpecification specification = HeadlessSpecification(3);
    // The requested 1 is raised to 2: the indices over three frames are 0, 1, 0, where a single
    // frame in flight would give 0, 0, 0.
    specification.RendererConfiguration.FramesInFlight = 1;
    EXPECT_EQ(RunFrames(specification).FrameIndices, (std::vector<uint32_t> { 0, 1, 0 }));
}

TEST_F(ApplicationLoopTest, FrameTimeAndClampedStep)
{
    // Iteration k ends at 0.5 * (k + 1) s.
    int reads = 0;
    float frameTime = 0.0f, fps = 0.0f;
    RunResult result = RunFrames(HeadlessSpecification(2), [&](CountingLayer& layer, TestApplication& app) {
        // Replaced during initialization, so the loop's readings start at 0.5 s and advance by 0.5
        // s per read, independent of real time.
        app.Clock = [&reads] { return 0.5f * float(++reads); };
        layer.OnUpdateHook = [&app, &frameTime, &fps](uint32_t update) {
            // Overwritten on each update, so the values checked below come from the second and
            // last one.
            frameTime = app.GetFrameTime();
            fps = app.GetFramesPerSecond();
        };
    });
    ASSERT_EQ(result.Steps.size(), 2u);
    // The first update has no earlier frame to measure and gets a step of 0. The second measures
    // 0.5 s but its step is held to 0.333 s, while GetFrameTime keeps the full 0.5 s and the rate
    // follows from it as 1 / 0.5 = 2.
    EXPECT_EQ(result.Steps[0], 0.0f);
    EXPECT_NEAR(result.Steps[1], 0.333f, 1e-6);
    EXPECT_FLOAT_EQ(frameTime, 0.5f);
    EXPECT_FLOAT_EQ(fps, 2.0f);
}

TEST_F(ApplicationLoopTest, FrameTimeKeepsItsPrecisionAfterDaysOfRunning)
{
    // A 60 Hz frame ten days after start-up.
    int reads = 0;
    float frameTime = 0.0f;
    RunFrames(HeadlessSpecification(3), [&](CountingLayer& layer, TestApplication& app) {
        // Ten days are 864000 s. A float near that value can only step by 0.0625 s, more than a
        // whole frame of about 0.0167 s, so times have to be subtracted as doubles before the
        // difference is narrowed to float.
        app.Clock = [&reads] { return 864000.0 + double(reads++) / 60.0; };
        layer.OnUpdateHook = [&app, &frameTime](uint32_t) { frameTime = app.GetFrameTime(); };
    });
    EXPECT_NEAR(frameTime, 1.0f / 60.0f, 1e-5f);
}

TEST(FramesPerSecondTest, ZeroUnlessTheFrameTimeIsAPositiveFiniteNumber)
{
    // Zero replaces the infinite, negative or NaN rate that a plain division would give for 0,
    // -0.1 and NaN.
    const std::pair<float, float> cases[] = {
        { 0.5f, 2.0f }, { 0.0f, 0.0f }, { -0.1f, 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };
    for (auto [frameTime, expected] : cases)
        EXPECT_EQ(Application::FramesPerSecond(frameTime), expected) << frameTime;
}

TEST_F(ApplicationLoopTest, MinimizedSkipsBeginFrameAndPresentButUpdatesAndReleases)
{
    bool released = false;
    RunResult result = RunFrames(HeadlessSpecification(5), [&](CountingLayer& layer, TestApplication& app) {
        // Sent during initialization, so the application is already minimized when its first frame
        // begins.
        WindowMinimizeEvent minimize(true);
        app.OnEvent(minimize);
        layer.OnUpdateHook = [&released](uint32_t update) {
            // The release is submitted in the first update and must have run by the fifth. Frames
            // therefore have to keep advancing the release queue even though the swap chain is not
            // used; otherwise resources would pile up while minimized.
            if (update == 0)
                Renderer::SubmitResourceFree([&released] { released = true; });
            if (update == 4) {
                EXPECT_TRUE(released); // FramesInFlight frames after the batch it joined
            }
        };
    });
    EXPECT_EQ(result.Steps.size(), 5u);
    EXPECT_EQ(result.Window->GetSwapChain()->GetBeginFrameCount(), 0u);
    EXPECT_EQ(result.Window->GetSwapChain()->GetPresentCount(), 0u);
    EXPECT_EQ(StandInRecorder::Count("Window::RunGarbageCollection"), 5u);
}

TEST_F(ApplicationLoopTest, TheThirdIterationPlacesAndShowsTheWindowOnce)
{
    const std::pair<bool, const char*> cases[] = { { false, "CenterWindow@2" }, { true, "Maximize@2" } };
    for (auto [maximized, placement] : cases) {
        SCOPED_TRACE(placement);
        // Six frames leave three iterations after the placement, in which a repeated centering,
        // maximizing or showing would add entries to the list.
        ApplicationSpecification specification = HeadlessSpecification(6);
        specification.StartMaximized = maximized;
        RunResult result = RunFrames(specification);
        EXPECT_EQ(result.Window->Placement, (std::vector<std::string> { placement, "Show@2" }));
    }
}

TEST_F(ApplicationLoopTest, ImGuiRendersEveryLayerOnTheRenderThread)
{
    ApplicationSpecification specification = HeadlessSpecification(3);
    specification.EnableImGui = true;
    uint32_t imguiRenders = 0;
    {
        CountingLayer* layer = new CountingLayer("Probe");
        TestApplication app(specification);
        app.InitHook = [layer](TestApplication& self) { self.PushLayer(layer); };
        app.Run();
        // Waits for the render thread's current work, so the counter is not read while a frame is
        // still being rendered. It must also be copied before the scope ends, as the layer is
        // deleted with the application.
        app.GetRenderThread().BlockUntilRenderComplete();
        imguiRenders = layer->ImGuiRenders;
    }
    // The third frame's ImGui commands run in the final cycle at shutdown, after the read above.
    EXPECT_EQ(imguiRenders, 2u);
}

TEST_F(ApplicationLoopTest, CloseEndsTheLoopAfterThatIteration)
{
    // A limit of 0 means no limit, so the loop here ends only through the close event.
    ApplicationSpecification specification = HeadlessSpecification(0);
    CountingLayer* layer = new CountingLayer("Probe");
    TestApplication app(specification);
    app.InitHook = [layer](TestApplication& self) { self.PushLayer(layer); };
    layer->OnUpdateHook = [&app](uint32_t update) {
        if (update == 1) {
            WindowCloseEvent close;
            // Delivered directly in the middle of update 1. The loop checks for the end between
            // iterations, so updates 0 and 1 are recorded and no third one follows.
            app.OnEvent(close);
        }
    };
    app.Run();
    EXPECT_EQ(layer->Steps.size(), 2u);
    EXPECT_EQ(StandInRecorder::Count("Probe::OnEvent WindowClose"), 1u);
    EXPECT_FALSE(app.ProcessRunningAtShutdown);
    EXPECT_FALSE(s_ProcessRunning);
}

// What script calls read of the application goes through the services it installs: a script's close request
// is queued and ends the loop at the next frame's event processing, as a closed window does.
TEST_F(ApplicationLoopTest, ScriptServicesReachTheApplication)
{
    ApplicationSpecification specification = HeadlessSpecification(0);
    // The close request goes through the event queue, so without a sync per frame it would not be
    // delivered and the loop would go on.
    specification.SyncQueuedEventsEachFrame = true;
    CountingLayer* layer = new CountingLayer("Probe");
    {
        TestApplication app(specification);
        app.InitHook = [layer](TestApplication& self) { self.PushLayer(layer); };
        ScriptApplicationServices* services = ScriptApplicationServices::Get();
        ASSERT_NE(services, nullptr);
        services->SetSettingFloat("ScriptSetting", 1.5f);
        // Settings hold text: 1.5 is stored with six decimals, and the integer read takes the
        // digits up to the point, giving 1 instead of the fallback 7.
        EXPECT_EQ(app.GetSettings().Get("ScriptSetting"), "1.500000");
        EXPECT_EQ(services->GetSettingInt("ScriptSetting", 7), 1);
        EXPECT_FALSE(services->IsImGuiEnabled());
        layer->OnUpdateHook = [services](uint32_t update) {
            // Requested in update 1 and handled in the following frame, which still updates, so
            // three steps are recorded.
            if (update == 1)
                services->RequestClose();
        };
        app.Run();
        EXPECT_EQ(app.GetExitStatus(), 0);
        // The application deletes its layers with itself.
        EXPECT_EQ(layer->Steps.size(), 3u) << "the frame of the request, then the next one";
    }
    EXPECT_EQ(ScriptApplicationServices::Get(), nullptr) << "cleared with the application";
}

namespace {
    // Tells the application something while it detaches, as a layer that saves its state may.
    class DispatchingLayer : public CountingLayer {
    public:
        using CountingLayer::CountingLayer;
        // Records its own detach first and then sends an event back through the application, which
        // must still be reachable through Application::Get while its layers are being removed.
        void OnDetach() override
        {
            CountingLayer::OnDetach();
            WindowMinimizeEvent event(true);
            Application::Get().OnEvent(event);
        }
    };
}

TEST_F(ApplicationLoopTest, ALayerDetachingLaterReachesNoDeletedLayer)
{
    {
        TestApplication app(HeadlessSpecification(1));
        app.InitHook = [](TestApplication& self) {
            // First is detached before Second, so it is already gone when Second sends its event.
            // The expected list shows that event reaching Second alone; a layer stack that still
            // held First would call into a deleted object.
            self.PushLayer(new CountingLayer("First"));
            self.PushOverlay(new DispatchingLayer("Second"));
        };
        app.Run();
        // Discards the calls of the run itself, leaving those made by the destructor at the end of
        // this scope.
        StandInRecorder::Reset();
    }
    std::vector<std::string> layerCalls;
    for (const std::string& call : StandInRecorder::GetCalls()) {
        if (call.starts_with("First") || call.starts_with("Second"))
            layerCalls.push_back(call);
    }
    EXPECT_EQ(layerCalls, (std::vector<std::string> { "First::OnDetach", "Second::OnDetach", "Second::OnEvent WindowMinimize" }));
}

TEST_F(ApplicationLoopTest, DestructionStopsTheScriptEngineAfterTheLayersAndTheProject)
{
    // Declared outside the inner scope so it is still in place when the application's destruction
    // shuts physics down.
    Testing::ScopedRecordingPhysics physics;
    {
        TestApplication app(HeadlessSpecification(1));
        app.InitHook = [](TestApplication& self) { self.PushLayer(new CountingLayer("Probe")); };
        app.Run();
        // Set up after the run so destruction has a project, a physics system and asset
        // serializers to clear. The order matters because a project's runtime services have to
        // stop while the script engine is still running.
        Project::SetActiveProject(Ref<Project>::Create());
        PhysicsSystem::Init();
        AssetImporter::Init();
        StandInRecorder::Reset();
    }
    // The render thread's last cycle (the final frame's commands) runs before any layer detaches; clearing
    // the project stops its runtime services before the script engine itself stops.
    EXPECT_EQ(StandInRecorder::GetCalls(), (std::vector<std::string> {
        "Window::RunGarbageCollection", "Probe::OnDetach", "PhysicsAPI::Shutdown", "Host::Stop",
        "Window::Shutdown" }));
    // These global states leave no entry in the call list, so they are checked directly.
    EXPECT_EQ(MiniAudioEngine::Get(), nullptr);
    EXPECT_FALSE(Project::GetActive());
    EXPECT_EQ(AssetImporter::GetSerializerCount(), 0u);
}

TEST_F(ApplicationLoopTest, ConstructionCreatesTheEditorSettingsAndReadsAppSettingsTwice)
{
    // Malformed YAML makes each read of the settings log one error, which turns the number of
    // messages into the number of reads.
    WriteTextFile("App.tsettings", "{ unclosed: [");
    Testing::LogCapture log;
    {
        TestApplication app(HeadlessSpecification(1));
        EXPECT_EQ(app.GetSettings().GetInt("anything", 4), 4);
        EXPECT_FALSE(app.GetLayerStack().Size());
    }
    std::string text = log.Text();
    size_t first = text.find("Cannot read application settings");
    // Has to stop the test on failure: npos + 1 wraps to 0, so the following searches would start
    // over from the beginning.
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find("Cannot read application settings", first + 1), std::string::npos);
    // Searching past the second message finds nothing, so there are exactly two.
    EXPECT_EQ(text.find("Cannot read application settings", text.find("Cannot read application settings", first + 1) + 1), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file("Config/EditorApplicationSettings.yaml"));
}

/*
 * Drives the recording calls from C# by invoking static methods of Game.CaptureProbe and comparing
 * results, log lines and native state. CallCapture carries each call into the runtime; the fixture
 * supplies the scene, its camera and the engine's scene context that the calls work on. Step
 * captures take two sides: a script queues cameras and waits, and the test plays the scene's part
 * by processing the queue. On-demand captures and the action gate answer directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "Brenn/Type.h"
#include "Brenn/TypeCode.h"
#include "Recording/CaptureTestSupport.h"
#include "ScriptRuntimeSupport.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Core/ExternalActionGate.h"
#include "Tovin/Recording/GrpcCapture.h"
#include "Tovin/Recording/GrpcCapturePool.h"
#include "Tovin/Recording/GrpcStepCapture.h"
#include "Tovin/Recording/SceneRecording.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;
using Brenn::TypeCode;
using namespace std::chrono_literals;

namespace {

// Needs a started runtime, since the type is looked up by name on each use and dereferenced at
// once.
Brenn::Type& CaptureProbe() { return *ScriptEngine::GetInstance().GetTypeByName("Game.CaptureProbe"); }

// A probe method of no argument or one entity ID, and its result.
template <typename Result, typename... Id>
Result CallCapture(const char* method, Id... id)
{
    // The trailing 0 keeps the array from being empty when no ID is passed. The count comes from
    // the pack, not the array: one ID gives {id, 0} and a count of 1, no ID gives {0}, a count of
    // 0 and null argument pointers.
    const uint64_t ids[] = {uint64_t(id)..., 0};
    const void* arguments[] = {&ids[0]};
    const int32_t codes[] = {int32_t(TypeCode::UInt64)};
    const int32_t count = int32_t(sizeof...(Id));
    if constexpr (std::is_void_v<Result>) {
        CaptureProbe().InvokeStaticMethodRaw(method, count ? arguments : nullptr, count ? codes : nullptr, count, nullptr);
    } else {
        // Value-initialised, so a call that writes no result reads as zero.
        Result result {};
        CaptureProbe().InvokeStaticMethodRaw(method, count ? arguments : nullptr, count ? codes : nullptr, count, &result);
        return result;
    }
}

// The scripts' scene on the null device with a camera at (0.5, 0.25, 0.75) and a 32 x 24 viewport; the
// painter gives the camera its colour.
class CaptureCallsTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartRuntime();
        // The report clock stands still at its epoch, so no time passes between two reports of a
        // test.
        ScriptCall::ResetReports([] { return std::chrono::steady_clock::time_point {}; });
        m_Scene->OnViewportResize(0, 0, 32, 24);
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
    }
    void TearDown() override
    {
        // The recording is stopped while the scene is still the engine's context; the context goes
        // last.
        SceneRecording::OnRuntimeStop(*m_Scene);
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
    }
    GrpcStepCapture& StepCapture() { return *SceneRecording::GetStepCapture(*m_Scene); }

    // Members are built in this order and destroyed in reverse: the renderer outlives the scene,
    // and the camera's initialiser needs the scene before it.
    NullRendererScope m_Renderer;
    ScopedCameraPainter m_Painter;
    Ref<Scene> m_Scene = Ref<Scene>::Create("Capture");
    Entity m_Camera = AddCamera(*m_Scene, "Camera", {0.5f, 0.25f, 0.75f});
};

} // namespace

TEST_F(CaptureCallsTest, QueuedCamerasReachTheWaitingScriptInOrder)
{
    CallCapture<void>("QueueTwiceAndWait", m_Camera.GetUUID());
    // The script's wait submits its cameras on its own time, so the test spins until they are
    // there. There is no timeout: a submit that never comes hangs here.
    while (!StepCapture().IsPending())
        std::this_thread::yield();
    StepCapture().ProcessQueued(); // the scene's step
    EXPECT_EQ(CallCapture<int32_t>("WaitResult"), 2);

    LogCapture log;
    EXPECT_EQ(CallCapture<int32_t>("LogFrames"), 0) << "a further wait discards the frames";
    // Four bytes a pixel: 16 x 8 gives 512 and 32 x 24 gives 3072. The colour is the camera's
    // position scaled to bytes and cut off: 0.5 * 255 = 127.5 reads 127, 0.25 gives 63, 0.75 gives
    // 191.
    EXPECT_TRUE(log.Contains("frames: 'first' 16x8 512 (127, 63, 191, 255); 'second' 32x24 3072 (127, 63, 191, 255); '' 0x0 null"))
        << log.Text();

    // Submitting nothing leaves the scene's step capture as it is.
    StepCapture().Submit({{m_Camera.GetUUID(), "kept", 8, 8}});
    CallCapture<void>("Submit");
    EXPECT_TRUE(StepCapture().IsPending());
    StepCapture().ProcessQueued();
    ASSERT_EQ(StepCapture().TakeFrames().size(), 1u);
}

TEST_F(CaptureCallsTest, OnDemandCapturesAndTheirRefusals)
{
    EXPECT_EQ(CallCapture<int32_t>("CaptureAtZeroWidth", m_Camera.GetUUID()), 32 * 24 * 4) << "0 x 10 is the viewport size";
    m_Camera.GetComponent<CameraComponent>().Primary = false;
    EXPECT_EQ(CallCapture<int32_t>("CaptureViewport"), 0) << "no primary camera";
    m_Camera.GetComponent<CameraComponent>().Primary = true;
    EXPECT_EQ(CallCapture<int32_t>("CaptureViewport"), 8 * 8 * 4);

    {
        LogCapture log;
        EXPECT_EQ(CallCapture<int32_t>("CaptureAtZeroWidth", 12345), 0);
        EXPECT_TRUE(log.Contains("GrpcCapture_CaptureCameraRGBA: entity 12345 is not in the active scene")) << log.Text();
        EXPECT_TRUE(log.Contains("Tovin/src/Tovin/Script/Calls/CaptureCalls")) << "the Verify names its file: " << log.Text();
    }
    {
        LogCapture log;
        // The capture is called off the main thread here, which yields no bytes and an error in
        // place of a picture.
        EXPECT_EQ(CallCapture<int32_t>("CaptureFromTask", m_Camera.GetUUID()), 0);
        EXPECT_TRUE(log.Contains("error: [Grpc] GrpcCapture: GrpcCapture_CaptureCameraRGBA must be called on the main "
                                 "thread; queue cameras with GrpcStepCapture"))
            << log.Text();
    }
    EXPECT_TRUE(GrpcCapture::GetPool().IsBoundTo(m_Scene.Raw()));
}

TEST_F(CaptureCallsTest, GateCallsSwitchTheGateAndReleaseOneStep)
{
    // The gate's state is static and outlives a test, so it is reset both before and after.
    ExternalActionGate::ResetForTesting();
    {
        LogCapture log;
        CallCapture<void>("GateOnTwice");
        EXPECT_TRUE(ExternalActionGate::IsActive());
        const std::string text = log.Text();
        const std::string line = "[ExternalActionGate] Gate INACTIVE -> ACTIVE";
        ASSERT_NE(text.find(line), std::string::npos) << text;
        // The second search starts one past the first hit, so finding nothing proves that the
        // repeated switch was not logged.
        EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << "logged once: " << text;
    }
    // Signalled before anyone waits: the action has to be kept for the step that starts next.
    CallCapture<void>("SignalAction");
    auto step = std::async(std::launch::async, [] { return ExternalActionGate::WaitForAction(); });
    EXPECT_EQ(step.wait_for(5s), std::future_status::ready) << "the signalled action releases a step";
    CallCapture<void>("GateOff");
    // The step's thread and the watchdog both have to end before the reset, or they would still be
    // using the gate's state.
    step.wait();
    ExternalActionGate::WaitForWatchdogToEnd();
    ExternalActionGate::ResetForTesting();
}

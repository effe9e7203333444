/*
 * Checks how script methods are called around and during the time manager's steps, and what scene
 * and asset events report about themselves. The fixture never starts the scene: it gives an entity
 * a script instance by hand, sets the playing flag through test access and adds the free-step
 * hooks directly. A marker call made by each step shows in the recorded calls where the hooks fall
 * relative to the steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/AssetReloadedEvent.h"
#include "Tovin/Scene/SceneEvent.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Support/StandInCalls.h"
#include "Support/FakeScripts.h"

using namespace Tovin;

namespace {

// One 100 Hz runner with a task that leaves a "Step" mark among the managed calls; a frame of 35 ms runs
// three steps.
class FreeStepTest : public testing::Test {
protected:
    void SetUp() override
    {
        StandIns::StandInRecorder::Reset();
        Testing::FakeScripts::Reset();
        Testing::FakeScripts::AddKnownScript(500);
        Testing::FakeScripts::AddManagedType("Tovin.Timer");
        s_Marker = Testing::FakeScripts::NewInstance(0);
        Entity scripted = m_Scene->CreateEntity("Scripted");
        ScriptComponent& script = scripted.AddComponent<ScriptComponent>();
        script.ScriptID = 500;
        // Start would normally create the instance; without one the entity would be logged as
        // invalid and its methods not called.
        script.ManagedInstance = Testing::FakeScripts::NewInstance(7);

        TimeManager& time = m_Scene->GetTimeManager();
        // Each reading moves the clock on by 1000, so two readings are never equal and the time
        // between them does not depend on the machine.
        time.SetClockSource([this] { return m_Now += 1000; });
        time.SetSimulationMode(SceneTimeMode::LowPerformanceDeterministic);
        time.SetStrictResponsiveness(false);
        TimeTask task;
        task.Runner = {"Steps", 100.0, 255, false};
        // The lambda captures nothing, which is why the marker instance is a static member.
        task.Callback = [](void*, const StepContext*) { ScriptEngine::GetInstance().InvokeMethod(s_Marker, "Step"); };
        time.AddTask(task);
    }
    void TearDown() override { Testing::FakeScripts::Reset(); }

    // The methods called on instances, in order.
    static std::vector<std::string> CallsExceptTimer()
    {
        std::vector<std::string> methods;
        // Timer ticks are static calls and so are left out. The call's name is already removed
        // here: field 0 is the object and field 1 the method.
        for (const std::string& call : Testing::StandInArguments("Managed::InvokeMethod"))
            methods.push_back(Testing::SplitArguments(call).at(1));
        return methods;
    }
    static std::vector<std::string> ManagedCalls()
    {
        std::vector<std::string> calls;
        // This prefix fits both InvokeMethod and InvokeStaticMethod, so timer ticks are included.
        for (const std::string& call : StandIns::StandInRecorder::GetCalls())
            if (call.starts_with("Managed::Invoke"))
                calls.push_back(call);
        return calls;
    }
    void RunFrame(bool freeStep, bool playing)
    {
        StandIns::StandInRecorder::Reset();
        // Must be set before the hooks are added, since AddFreeStepHooks adds none when free
        // stepping is disabled.
        m_Scene->GetSettings().FreeStepEnabled = freeStep;
        SceneTestAccess::SetPlaying(*m_Scene, playing);
        SceneTestAccess::AddFreeStepHooks(*m_Scene);
        m_Scene->GetTimeManager().Update(Timestep(0.035f));
    }

    // An object the steps call, leaving their mark among the managed calls.
    static inline uint64_t s_Marker = 0;
    Ref<Scene> m_Scene = Ref<Scene>::Create("FreeStep", false, false);
    int64_t m_Now = 1000000000;
};

struct TestSceneEvent : SceneEvent {
    explicit TestSceneEvent(Ref<Scene> scene) : SceneEvent(std::move(scene)) {}
    TV_EVENT_CLASS_TYPE(ScenePreStart)
};

} // namespace

TEST_F(FreeStepTest, DisabledAddsNoHooks)
{
    // The scene is playing, so only the setting can be what keeps the hooks away.
    RunFrame(false, true);
    EXPECT_EQ(CallsExceptTimer(), (std::vector<std::string>{"Step", "Step", "Step"}));
}

TEST_F(FreeStepTest, HooksRunOncePerFrameAroundTheSteps)
{
    RunFrame(true, true);
    EXPECT_EQ(CallsExceptTimer(),
              (std::vector<std::string>{"OnFreePreUpdate", "Step", "Step", "Step", "OnFreePostUpdate"}));
    const std::vector<std::string> calls = ManagedCalls();
    ASSERT_GE(calls.size(), 2u);
    // The timer advances before the first script hook of the frame.
    EXPECT_TRUE(calls[0].starts_with("Managed::InvokeStaticMethod Tovin.Timer Internal_Tick ")) << calls[0];
    const std::vector<std::string> hook = Testing::SplitArguments(calls[1]);
    ASSERT_EQ(hook.size(), 4u) << calls[1]; // the call, the object, the method and the time step
    // The hook receives the whole frame of 0.035 s, not the 0.01 s step of the runner.
    EXPECT_NEAR(std::stof(hook[3]), 0.035f, 1e-6f);
}

TEST_F(FreeStepTest, StoppedSceneCallsNoScript)
{
    RunFrame(true, false);
    EXPECT_EQ(CallsExceptTimer(), (std::vector<std::string>{"Step", "Step", "Step"}));
    // The hooks are installed but check the playing flag: the three marks are all there is,
    // without even a timer tick.
    EXPECT_EQ(ManagedCalls().size(), 3u);
}

TEST_F(FreeStepTest, UnknownScriptOrMissingInstanceIsLoggedEveryStep)
{
    Entity unknown = m_Scene->CreateEntity("Unknown");
    unknown.AddComponent<ScriptComponent>().ScriptID = 600;
    Entity idle = m_Scene->CreateEntity();
    // The script is known but has no instance, which is reported with the same message as an
    // unknown script.
    idle.AddComponent<ScriptComponent>().ScriptID = 500;
    SceneTestAccess::SetPlaying(*m_Scene, true);
    Testing::LogCapture log;
    // Starts negative so that the check below proves the phase wrote a measured time.
    float elapsed = -1.0f;
    m_Scene->InvokeScriptPhase({1000000, 0, nullptr}, "OnUpdate", "Update", &elapsed);
    EXPECT_GE(elapsed, 0.0f);
    // The whole text is compared, which also fixes the order: the entity created last is logged
    // first.
    EXPECT_EQ(log.ConsoleText(),
              fmt::format("error: [Scripting] Entity '' (ID={}) has invalid script ID=500\n"
                          "error: [Scripting] Entity 'Unknown' (ID={}) has invalid script ID=600\n",
                          uint64_t(idle.GetUUID()), uint64_t(unknown.GetUUID())));
    // The two errors do not stop the phase; the fixture's own entity still gets its update.
    EXPECT_EQ(CallsExceptTimer(), std::vector<std::string>{"OnUpdate"});
}

TEST(SceneEventTest, EventsDescribeThemselves)
{
    AssetReloadedEvent reloaded(1234);
    EXPECT_EQ(int32_t(reloaded.GetEventType()), 26);
    EXPECT_STREQ(reloaded.GetName(), "AssetReloaded");
    EXPECT_EQ(reloaded.GetCategoryFlags(), 64);
    EXPECT_EQ(reloaded.ToString(), "AssetReloadedEvent");
    EXPECT_EQ(reloaded.Handle, AssetHandle(1234));
    EXPECT_FALSE(reloaded.Handled);

    Ref<Scene> scene = Ref<Scene>::Create("Level 1", false, false);
    TestSceneEvent event(scene);
    EXPECT_EQ(event.GetCategoryFlags(), 33);
    EXPECT_EQ(event.ToString(), "ScenePreStartEvent: Level 1");
    EXPECT_EQ(event.GetScene(), scene);
    // One reference is the local variable and the other is held by the event.
    EXPECT_EQ(scene->GetRefCount(), 2u);
}

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/AssetReloadedEvent.h"
#include "Tovin/Scene/SceneEvent.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Scene/StandIns/ScriptEngine.h"

using namespace Tovin;

namespace {

// One 100 Hz runner with a task that leaves a "Step" mark among the managed calls; a frame of 35 ms runs
// three steps.
class FreeStepTest : public testing::Test {
protected:
    void SetUp() override
    {
        ScriptEngine::GetInstance().Reset();
        ScriptEngine::GetInstance().AddKnownScript(500);
        ScriptEngine::GetInstance().AddManagedType("Tovin.Timer");
        Entity scripted = m_Scene->CreateEntity("Scripted");
        ScriptComponent& script = scripted.AddComponent<ScriptComponent>();
        script.ScriptID = 500;
        script.ManagedInstance = 7;

        TimeManager& time = m_Scene->GetTimeManager();
        time.SetClockSource([this] { return m_Now += 1000; });
        time.SetSimulationMode(SceneTimeMode::LowPerformanceDeterministic);
        time.SetStrictResponsiveness(false);
        TimeTask task;
        task.Runner = {"Steps", 100.0, 255, false};
        task.Callback = [](void*, const StepContext*) { ScriptEngine::GetInstance().InvokeMethod(0, "Step"); };
        time.AddTask(task);
    }
    void TearDown() override { ScriptEngine::GetInstance().Reset(); }

    std::vector<std::string> CallsExceptTimer() const
    {
        std::vector<std::string> methods;
        for (const ManagedCall& call : ScriptEngine::GetInstance().GetCalls())
            if (call.ClassName.empty())
                methods.push_back(call.Method);
        return methods;
    }
    void RunFrame(bool freeStep, bool playing)
    {
        m_Scene->GetSettings().FreeStepEnabled = freeStep;
        SceneTestAccess::SetPlaying(*m_Scene, playing);
        SceneTestAccess::AddFreeStepHooks(*m_Scene);
        m_Scene->GetTimeManager().Update(Timestep(0.035f));
    }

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
    RunFrame(false, true);
    EXPECT_EQ(CallsExceptTimer(), (std::vector<std::string>{"Step", "Step", "Step"}));
}

TEST_F(FreeStepTest, HooksRunOncePerFrameAroundTheSteps)
{
    RunFrame(true, true);
    EXPECT_EQ(CallsExceptTimer(),
              (std::vector<std::string>{"OnFreePreUpdate", "Step", "Step", "Step", "OnFreePostUpdate"}));
    const ManagedCall& timer = ScriptEngine::GetInstance().GetCalls().front();
    EXPECT_EQ(timer.ClassName, "Tovin.Timer");
    EXPECT_EQ(timer.Method, "Internal_Tick");
    ASSERT_TRUE(ScriptEngine::GetInstance().GetCalls()[1].Argument);
    EXPECT_NEAR(*ScriptEngine::GetInstance().GetCalls()[1].Argument, 0.035f, 1e-6f);
}

TEST_F(FreeStepTest, StoppedSceneCallsNoScript)
{
    RunFrame(true, false);
    EXPECT_EQ(CallsExceptTimer(), (std::vector<std::string>{"Step", "Step", "Step"}));
    EXPECT_EQ(ScriptEngine::GetInstance().GetCalls().size(), 3u);
}

TEST_F(FreeStepTest, UnknownScriptOrMissingInstanceIsLoggedEveryStep)
{
    Entity unknown = m_Scene->CreateEntity("Unknown");
    unknown.AddComponent<ScriptComponent>().ScriptID = 600;
    Entity idle = m_Scene->CreateEntity();
    idle.AddComponent<ScriptComponent>().ScriptID = 500;
    SceneTestAccess::SetPlaying(*m_Scene, true);
    Testing::LogCapture log;
    float elapsed = -1.0f;
    m_Scene->InvokeScriptPhase({1000000, 0, nullptr}, "OnUpdate", "Update", &elapsed);
    EXPECT_GE(elapsed, 0.0f);
    EXPECT_EQ(log.ConsoleText(),
              fmt::format("error: [Scripting] Entity '' (ID={}) has invalid script ID=500\n"
                          "error: [Scripting] Entity 'Unknown' (ID={}) has invalid script ID=600\n",
                          uint64_t(idle.GetUUID()), uint64_t(unknown.GetUUID())));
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
    EXPECT_EQ(scene->GetRefCount(), 2u);
}

#include <gtest/gtest.h>

#include "RuntimeTestSupport.h"
#include "Support/StandInCalls.h"
#include "Tovin/Core/TimeManager.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {
namespace {

using StandIns::StandInRecorder;

// What the player's frames showed of the sample scene.
struct PlayerProbe {
    std::vector<uint32_t> BeginScenes; // scene-renderer frames begun, per update
    std::vector<size_t> Quads;         // sprite quads drawn, per update
    std::vector<uint32_t> Box2DTicks;  // ticks of the 2D physics runner, per update
    uint32_t Ticks = 0;
    bool TaskAdded = false;
    float CrateBottom = 0.0f;
    float GroundTop = 0.0f;

    static void Tick(void* self, const StepContext*) { static_cast<PlayerProbe*>(self)->Ticks++; }
};

// The runtime layer, watched after each of its updates.
class ProbedRuntimeLayer : public RuntimeLayer {
public:
    ProbedRuntimeLayer(const std::filesystem::path& directory, PlayerProbe& probe) : RuntimeLayer(directory), m_Probe(probe) {}

    void OnUpdate(Timestep ts) override
    {
        if (!m_Probe.TaskAdded) {
            // Between the world step and the pose copy of the 2D physics runner.
            TimeTask task;
            task.Runner.ID = 0;
            task.Phase = 2;
            task.Priority = 150;
            task.UserData = &m_Probe;
            task.Callback = &PlayerProbe::Tick;
            GetScene()->GetTimeManager().AddTask(task);
            m_Probe.TaskAdded = true;
        }
        const uint32_t ticks = m_Probe.Ticks;
        const uint32_t begun = GetSceneRenderer()->GetRecordedFrame().BeginSceneCount;
        RuntimeLayer::OnUpdate(ts);
        m_Probe.Box2DTicks.push_back(m_Probe.Ticks - ticks);
        // The 2D recorder starts afresh with every scene begun, so what it holds now is this frame's.
        m_Probe.Quads.push_back(GetSceneRenderer()->GetRenderer2D()->GetRecordedCalls(Renderer2D::RecordedCall::Kind::Quad).size());
        m_Probe.BeginScenes.push_back(GetSceneRenderer()->GetRecordedFrame().BeginSceneCount - begun);

        Scene& scene = *GetScene();
        Entity crate = scene.FindEntityByTag("Crate");
        Entity ground = scene.FindEntityByTag("Ground");
        const TransformComponent crateTransform = scene.GetWorldSpaceTransform(crate);
        const TransformComponent groundTransform = scene.GetWorldSpaceTransform(ground);
        m_Probe.CrateBottom = crateTransform.Translation.y - crate.GetComponent<BoxCollider2DComponent>().Size.y * crateTransform.Scale.y;
        m_Probe.GroundTop = groundTransform.Translation.y + ground.GetComponent<BoxCollider2DComponent>().Size.y * groundTransform.Scale.y;
    }

private:
    PlayerProbe& m_Probe;
};

class ProbedRuntimeApplication : public RuntimeApplication {
public:
    ProbedRuntimeApplication(const ApplicationSpecification& specification, const std::filesystem::path& directory,
                             PlayerProbe& probe)
        : RuntimeApplication(specification, directory), m_Probe(probe) {}
    void OnInit() override { PushLayer(new ProbedRuntimeLayer(GetProjectDirectory(), m_Probe)); }

private:
    PlayerProbe& m_Probe;
};

TEST(PlayerTest, SampleProjectRunsItsBox2DSceneFor120Frames)
{
    ScopedCore core;
    ApplicationSpecification specification = MakeRuntimeSpecification();
    specification.MaxFrames = 120;
    PlayerProbe probe;
    {
        ProbedRuntimeApplication app(specification, TV_SANDBOX_PROJECT_DIR, probe);
        app.Run();
    }
    Application::SetIsRuntime(false);

    ASSERT_EQ(probe.BeginScenes.size(), 120u);
    for (size_t frame = 0; frame < 120; frame++) {
        EXPECT_EQ(probe.BeginScenes[frame], 1u) << frame;
        EXPECT_EQ(probe.Quads[frame], 1u) << frame;
        EXPECT_GE(probe.Box2DTicks[frame], 1u) << frame;
    }
    EXPECT_NEAR(probe.CrateBottom, probe.GroundTop, 0.05f);
    const std::string log = core.ReadLog();
    EXPECT_NE(log.find("[Scene] Starting scene Sandbox"), std::string::npos);
    EXPECT_EQ(log.find("has no active camera"), std::string::npos);
#ifdef TV_SANDBOX_HAS_SCRIPTS
    // The pack's app binary is the sample's script assembly: its Greeter ran on the player's runtime.
    const std::string app = core.ReadLog("APP.log");
    EXPECT_NE(app.find("Greeter OnCreate 2050 Speed 7"), std::string::npos) << app;
    // Through the internal calls: a component added, tested and removed, a noise sample.
    const std::string components = "Greeter components True True, noise ";
    const size_t at = app.find(components);
    ASSERT_NE(at, std::string::npos) << app;
    const float noise = std::stof(app.substr(at + components.size()));
    EXPECT_GE(noise, -1.0f);
    EXPECT_LE(noise, 1.0f);
#endif
}

} // namespace
} // namespace Tovin::Testing

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "RuntimeTestSupport.h"
#include "Support/StandInCalls.h"
#include "Tovin/Core/TimeManager.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/SceneRenderer/ScenePrepare.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {
namespace {

using StandIns::StandInRecorder;

// What the player's frames showed of the sample scene.
struct PlayerProbe {
    std::vector<uint32_t> BeginScenes; // scene-renderer frames begun, per update
    std::vector<size_t> Quads;         // sprite quads drawn, per update
    std::vector<uint32_t> Box2DTicks;  // ticks of the 2D physics runner, per update
    std::vector<size_t> StaticMeshes;  // static meshes submitted, per update
    std::vector<std::pair<size_t, size_t>> StaticMeshSources; // vertices and triangles of each submitted source
    uint32_t Ticks = 0;
    bool TaskAdded = false;
    float CrateBottom = 0.0f;
    float GroundTop = 0.0f;
    TransformComponent Crate;    // world transforms after the last update
    TransformComponent Pendulum; // the pendulum's simulated link
    TransformComponent Bowl;     // the pendulum scene's mesh-collider tray and the box dropped into it
    TransformComponent BowlCrate;

    static void Tick(void* self, const StepContext*) { static_cast<PlayerProbe*>(self)->Ticks++; }

    // The probe of the running sample; its prepare steps report into it.
    static inline PlayerProbe* s_Watched = nullptr;
    uint32_t FramesPrepared = 0;
    size_t StaticMeshesFiled = 0;
    // Called inside each frame's prepare step once the meshes are filed: the lists hold that frame's.
    static void InspectFrame(Scene&, const Ref<SceneRenderer>& renderer)
    {
        PlayerProbe* probe = s_Watched;
        if (!probe)
            return;
        probe->FramesPrepared++;
        probe->StaticMeshesFiled = 0;
        for (const auto& [key, entry] : renderer->GetDrawLists().StaticOpaque) {
            probe->StaticMeshesFiled += entry.InstanceCount;
            for (uint32_t i = 0; i < entry.InstanceCount; i++)
                probe->StaticMeshSources.emplace_back(entry.MeshSource->GetVertices().size(), entry.MeshSource->GetIndices().size());
        }
    }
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
        const uint32_t begun = m_Probe.FramesPrepared;
        m_Probe.StaticMeshesFiled = 0;
        RuntimeLayer::OnUpdate(ts);
        m_Probe.Box2DTicks.push_back(m_Probe.Ticks - ticks);
        // Every scene begun starts the staging blocks afresh, so what they hold now is this frame's.
        m_Probe.Quads.push_back(Testing::StagedQuads(*GetSceneRenderer()->GetRenderer2D()).size() / 4);
        m_Probe.BeginScenes.push_back(m_Probe.FramesPrepared - begun);
        m_Probe.StaticMeshes.push_back(m_Probe.StaticMeshesFiled);

        Scene& scene = *GetScene();
        Entity crate = scene.FindEntityByTag("Crate");
        Entity ground = scene.FindEntityByTag("Ground");
        const TransformComponent crateTransform = scene.GetWorldSpaceTransform(crate);
        const TransformComponent groundTransform = scene.GetWorldSpaceTransform(ground);
        m_Probe.CrateBottom = crateTransform.Translation.y - crate.GetComponent<BoxCollider2DComponent>().Size.y * crateTransform.Scale.y;
        m_Probe.GroundTop = groundTransform.Translation.y + ground.GetComponent<BoxCollider2DComponent>().Size.y * groundTransform.Scale.y;
        m_Probe.Crate = crateTransform;
        m_Probe.Pendulum = scene.GetWorldSpaceTransform(scene.FindEntityByTag("link"));
        m_Probe.Bowl = scene.GetWorldSpaceTransform(scene.FindEntityByTag("Bowl"));
        m_Probe.BowlCrate = scene.GetWorldSpaceTransform(scene.FindEntityByTag("BowlCrate"));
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

// The player's frames over the sample; returns the engine log.
std::string PlaySample(PlayerProbe& probe, std::string* appLog = nullptr, uint64_t frames = 120)
{
    static const bool inspecting = (ScenePrepare::AddDebugShapes(&PlayerProbe::InspectFrame), true);
    (void)inspecting;
    PlayerProbe::s_Watched = &probe;
    ScopedCore core;
    ApplicationSpecification specification = MakeRuntimeSpecification();
    specification.MaxFrames = frames;
    {
        ProbedRuntimeApplication app(specification, TV_SANDBOX_PROJECT_DIR, probe);
        app.Run();
    }
    Application::SetIsRuntime(false);
    PlayerProbe::s_Watched = nullptr;
    if (appLog)
        *appLog = core.ReadLog("APP.log");
    return core.ReadLog();
}

bool SameBits(const glm::vec3& a, const glm::vec3& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }
bool SameBits(const glm::quat& a, const glm::quat& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

TEST(PlayerTest, SampleProjectRunsItsBox2DSceneFor120Frames)
{
    PlayerProbe probe;
    std::string app;
    const std::string log = PlaySample(probe, &app);

    // The sample plays one tick of its 50 Hz runner per frame: 120 frames simulate 2.4 s.
    ASSERT_EQ(probe.BeginScenes.size(), 120u);
    for (size_t frame = 0; frame < 120; frame++) {
        // The sample's CaptureProbe renders one more frame every 60 frames.
        EXPECT_EQ(probe.BeginScenes[frame], frame % 60 == 0 ? 2u : 1u) << frame;
        EXPECT_EQ(probe.Quads[frame], 1u) << frame;
        EXPECT_EQ(probe.Box2DTicks[frame], 1u) << frame;
        // The ground and the crate, each a box read from the pack, and the seven visual geoms of the pendulum and
        // the three arms.
        EXPECT_EQ(probe.StaticMeshes[frame], 9u) << frame;
    }
    // Two boxes (24 vertices, 12 triangles) per frame; the geoms are the model's own shapes.
    size_t boxes = 0;
    for (const auto& [vertices, triangles] : probe.StaticMeshSources)
        boxes += vertices == 24u && triangles == 12u;
    EXPECT_EQ(boxes, 2u * (120u + 2u));
    EXPECT_NEAR(probe.CrateBottom, probe.GroundTop, 1e-3f);
    EXPECT_NE(log.find("[Scene] Starting scene Sandbox"), std::string::npos);
    EXPECT_EQ(log.find("has no active camera"), std::string::npos);
    // The sample asks for neither the IK overlay nor video.
    EXPECT_EQ(log.find("IK overlay enabled but no IK-owned actuators"), std::string::npos);
    EXPECT_EQ(log.find("FFmpeg is required for video recording"), std::string::npos);
#ifdef TV_SANDBOX_HAS_SCRIPTS
    // The pack's app binary is the sample's script assembly: its Greeter ran on the player's runtime.
    EXPECT_NE(app.find("Greeter OnCreate 2050 Speed 7"), std::string::npos) << app;
    // Through the internal calls: a component added, tested and removed, a noise sample.
    const std::string components = "Greeter components True True, noise ";
    const size_t at = app.find(components);
    ASSERT_NE(at, std::string::npos) << app;
    const float noise = std::stof(app.substr(at + components.size()));
    EXPECT_GE(noise, -1.0f);
    EXPECT_LE(noise, 1.0f);
    // It moved and turned itself and made, tested and destroyed an entity, and nothing went wrong after.
    const std::string moved = "Greeter moved to 0, 1, 0, rotated 0, 0, 0.5, spawned True";
    const size_t movedAt = app.find(moved);
    ASSERT_NE(movedAt, std::string::npos) << app;
    EXPECT_EQ(app.find("[error]", movedAt), std::string::npos) << app;
    EXPECT_EQ(log.find("[Scripting]"), std::string::npos) << log;
    // The Prober reached the 3D world and the MuJoCo scene from its first update.
    EXPECT_NE(app.find("Prober ray hit Ground3D, crate moving True, hinge at 0"), std::string::npos) << app;
    // The Lamp halved its light, set the title's text and queued a debug line on the scene renderer.
    const size_t lampAt = app.find("Lamp intensity 1, title hash 0x53c12df2ad48b2a4");
    ASSERT_NE(lampAt, std::string::npos) << app;
    EXPECT_EQ(app.find("[error]", lampAt), std::string::npos) << app;
    // The Mocap loaded the reference motion the build wrote and read its frame 25 back.
    EXPECT_NE(log.find("[MotionData] Loading 100 frames, 2 joints, 3 bodies at 50 FPS"), std::string::npos) << log;
    EXPECT_NE(log.find("[MotionData] Load successful"), std::string::npos) << log;
    const size_t mocapAt = app.find("Mocap 100 frames; frame 25: joint 1 -0.5000, body 2 at (2.000, 0.750, 0.000), "
                                    "rotation (0.000, 0.800, 0.000, 0.600)");
    ASSERT_NE(mocapAt, std::string::npos) << app;
    EXPECT_EQ(app.find("[error]", mocapAt), std::string::npos) << app;
    // The NetProbe's client and server met on loopback: one ping, one pong.
    const auto count = [&](const std::string& text) {
        size_t found = 0;
        for (size_t at = app.find(text); at != std::string::npos; at = app.find(text, at + 1))
            found++;
        return found;
    };
    EXPECT_EQ(count("NetProbe: server got 'ping' from #"), 1u) << app;
    EXPECT_TRUE(std::regex_search(app, std::regex("NetProbe: server got 'ping' from #[0-9]+ 127\\.0\\.0\\.1:[0-9]+\n"))) << app;
    EXPECT_EQ(count("NetProbe: client got 'pong'"), 1u) << app;
    EXPECT_EQ(app.find("NetProbe: no pong"), std::string::npos) << app;
#endif
}

// The pendulum scene's tray is a static mesh collider decomposed into convex parts (at the first run, from the
// cache after): the box dropped into it ends on its floor inside the walls, not on the top of its hull.
TEST(PlayerTest, TheSampleBoxRestsInsideTheDecomposedBowl)
{
    PlayerProbe probe;
    const std::string log = PlaySample(probe, nullptr, 300);
    const glm::vec3 local = probe.BowlCrate.Translation - probe.Bowl.Translation; // the tray's corner at its origin
    EXPECT_NEAR(local.y, 0.1f, 0.01f) << log; // the floor's top at 0.05, the box's half size 0.05
    for (const float across : {local.x, local.z}) {
        EXPECT_GT(across, 0.1f);
        EXPECT_LT(across, 0.5f);
    }
}

// However long the frames take, two runs step the same ticks and end in the same poses, to the bit.
TEST(PlayerTest, TwoRunsOfTheSampleEndInTheSamePoses)
{
    PlayerProbe first;
    PlayerProbe second;
    PlaySample(first);
    PlaySample(second);
    ASSERT_EQ(first.Ticks, 120u);
    EXPECT_EQ(second.Ticks, first.Ticks);
    EXPECT_TRUE(SameBits(first.Crate.Translation, second.Crate.Translation));
    EXPECT_TRUE(SameBits(first.Crate.Rotation, second.Crate.Rotation));
    EXPECT_TRUE(SameBits(first.Pendulum.Translation, second.Pendulum.Translation));
    EXPECT_TRUE(SameBits(first.Pendulum.Rotation, second.Pendulum.Rotation));
    EXPECT_NE(first.Pendulum.Translation, glm::vec3(0.0f)) << "the pendulum's link was found";
}

} // namespace
} // namespace Tovin::Testing

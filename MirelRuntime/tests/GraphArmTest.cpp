#include <gtest/gtest.h>

#include <array>
#include <string>

#include <mujoco/mujoco.h>

#include "RuntimeTestSupport.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {
namespace {

// The shoulder and elbow of the sample's GraphArm, whose graph bends its elbow, and of the plain Arm beside it.
struct GraphArmProbe {
    int Frames = 0;
    std::array<double, 2> GraphArm = {0.0, 0.0};
    std::array<double, 2> Arm = {0.0, 0.0};
};

class GraphArmLayer : public RuntimeLayer {
public:
    GraphArmLayer(const std::filesystem::path& directory, GraphArmProbe& probe) : RuntimeLayer(directory), m_Probe(probe) {}

    void OnUpdate(Timestep ts) override
    {
        RuntimeLayer::OnUpdate(ts);
        m_Probe.Frames++;
        Scene& scene = *GetScene();
        Ref<MujocoSceneInstance> graphArm = scene.FindEntityByTag("GraphArm").GetComponent<MujocoSceneComponent>().Instance;
        Ref<MujocoSceneInstance> arm = scene.FindEntityByTag("Arm").GetComponent<MujocoSceneComponent>().Instance;
        if (!graphArm || !arm || !graphArm->HasSimulation() || !arm->HasSimulation())
            return;
        m_Probe.GraphArm = {graphArm->GetData()->qpos[0], graphArm->GetData()->qpos[1]};
        m_Probe.Arm = {arm->GetData()->qpos[0], arm->GetData()->qpos[1]};
    }

private:
    GraphArmProbe& m_Probe;
};

class GraphArmApplication : public RuntimeApplication {
public:
    GraphArmApplication(const ApplicationSpecification& specification, const std::filesystem::path& directory,
                        GraphArmProbe& probe)
        : RuntimeApplication(specification, directory), m_Probe(probe) {}
    void OnInit() override { PushLayer(new GraphArmLayer(GetProjectDirectory(), m_Probe)); }

private:
    GraphArmProbe& m_Probe;
};

} // namespace

// The sample over 250 frames (250 MuJoCo ticks, 5 s): the GraphArm's graph (Rest Pose, then Set Joint Rotation
// on the elbow's body "lower" to the 0.4 a Map Range makes of 0.5, then Output) holds its elbow at 0.4 and its shoulder at rest, while the
// Arm beside it, driven by nothing, stays at rest as well.
TEST(GraphArmTest, TheSamplesGraphArmBendsItsElbow)
{
    GraphArmProbe probe;
    std::string log;
    {
        ScopedCore core;
        Application::SetIsRuntime(true);
        ApplicationSpecification specification = MakeRuntimeSpecification();
        specification.MaxFrames = 250;
        {
            GraphArmApplication player(specification, TV_SANDBOX_PROJECT_DIR, probe);
            player.Run();
        }
        Application::SetIsRuntime(false);
        log = core.ReadLog();
    }

    EXPECT_EQ(probe.Frames, 250);
    const size_t started = log.find("[Scene] Starting scene Sandbox");
    ASSERT_NE(started, std::string::npos) << log;
    EXPECT_EQ(log.find("[error]", started), std::string::npos) << log;
    EXPECT_NEAR(probe.GraphArm[1], 0.4, 0.01) << "elbow";
    EXPECT_NEAR(probe.GraphArm[0], 0.0, 0.01) << "shoulder";
    EXPECT_NEAR(probe.Arm[0], 0.0, 0.01) << "the plain arm's shoulder";
    EXPECT_NEAR(probe.Arm[1], 0.0, 0.01) << "the plain arm's elbow";
}

} // namespace Tovin::Testing

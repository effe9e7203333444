#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>

#include "RuntimeTestSupport.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {
namespace {

// Where the Waver's hand is at the frame its script reports.
struct WaverProbe {
    int Frames = 0;
    glm::vec3 Hand = glm::vec3(0.0f);
};

class WaverLayer : public RuntimeLayer {
public:
    WaverLayer(const std::filesystem::path& directory, WaverProbe& probe) : RuntimeLayer(directory), m_Probe(probe) {}

    void OnUpdate(Timestep ts) override
    {
        RuntimeLayer::OnUpdate(ts);
        if (++m_Probe.Frames != 50)
            return;
        Scene& scene = *GetScene();
        m_Probe.Hand = glm::vec3(scene.GetWorldSpaceTransformMatrix(scene.FindEntityByTag("Hand"))[3]);
    }

private:
    WaverProbe& m_Probe;
};

class WaverApplication : public RuntimeApplication {
public:
    WaverApplication(const ApplicationSpecification& specification, const std::filesystem::path& directory, WaverProbe& probe)
        : RuntimeApplication(specification, directory), m_Probe(probe) {}
    void OnInit() override { PushLayer(new WaverLayer(GetProjectDirectory(), m_Probe)); }

private:
    WaverProbe& m_Probe;
};

} // namespace

// The sample over 60 frames: the Waver (a skinned arm whose graph plays its "Wave" clip, looping at the graph's
// "Speed" 1) loads with its bone entities; at its 50th update, 1.0 s into the clip and inside the clip's hold
// from 0.5 s to 1.5 s, its script reports the elbow bent a quarter turn, and the hand, one bone beyond the
// elbow at (2, 2.5, 3), points along -X.
TEST(WaverTest, TheSamplesWaverBendsItsElbowAtSpeedOne)
{
    std::string log, app;
    WaverProbe probe;
    {
        ScopedCore core;
        Application::SetIsRuntime(true);
        ApplicationSpecification specification = MakeRuntimeSpecification();
        specification.MaxFrames = 60;
        {
            WaverApplication player(specification, TV_SANDBOX_PROJECT_DIR, probe);
            player.Run();
        }
        Application::SetIsRuntime(false);
        log = core.ReadLog();
        app = core.ReadLog("APP.log");
    }
    EXPECT_NE(app.find("Waver elbow 90.0 degrees, speed 1.0"), std::string::npos) << app;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    EXPECT_NEAR(probe.Hand.x, 1.0f, 1e-3f);
    EXPECT_NEAR(probe.Hand.y, 2.5f, 1e-3f);
    EXPECT_NEAR(probe.Hand.z, 3.0f, 1e-3f);
}

} // namespace Tovin::Testing

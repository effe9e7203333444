#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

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
        if (++m_Probe.Frames != 60)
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

// The elbow angles of the script's "Waver elbow {degrees} degrees" lines, in order.
std::vector<float> ReportedElbows(const std::string& log)
{
    static const std::regex line("Waver elbow (-?[0-9]+\\.[0-9]) degrees");
    std::vector<float> degrees;
    for (auto match = std::sregex_iterator(log.begin(), log.end(), line); match != std::sregex_iterator(); ++match)
        degrees.push_back(std::stof((*match)[1].str()));
    return degrees;
}

} // namespace

// The sample over 120 frames of 20 ms: the Waver (a skinned arm whose graph is a state machine of the quick
// states "Rest" and "Wave") loads with its bone entities and rests; its script fires the graph's "Wave" at its
// 10th update, and the machine cross-fades into the wave, whose hold from 0.5 s to 1.5 s bends the elbow a
// quarter turn, and back to rest once the wave's last 0.2 s have blended out. The script reports the elbow at
// rest (update 9), one second into the wave (update 60), when the hand, one bone beyond the elbow at
// (2, 2.5, 3), points along -X, and back at rest (update 115).
TEST(WaverTest, TheSamplesWaverWavesOnceWhenItsScriptSaysSo)
{
    std::string log, app;
    WaverProbe probe;
    {
        ScopedCore core;
        Application::SetIsRuntime(true);
        ApplicationSpecification specification = MakeRuntimeSpecification();
        specification.MaxFrames = 120;
        {
            WaverApplication player(specification, TV_SANDBOX_PROJECT_DIR, probe);
            player.Run();
        }
        Application::SetIsRuntime(false);
        log = core.ReadLog();
        app = core.ReadLog("APP.log");
    }
    const std::vector<float> elbows = ReportedElbows(app);
    ASSERT_EQ(elbows.size(), 3u) << app;
    EXPECT_NEAR(elbows[0], 0.0f, 0.5f) << app;
    EXPECT_NEAR(elbows[1], 90.0f, 0.5f) << app;
    EXPECT_NEAR(elbows[2], 0.0f, 0.5f) << app;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    EXPECT_NEAR(probe.Hand.x, 1.0f, 1e-3f);
    EXPECT_NEAR(probe.Hand.y, 2.5f, 1e-3f);
    EXPECT_NEAR(probe.Hand.z, 3.0f, 1e-3f);
}

} // namespace Tovin::Testing

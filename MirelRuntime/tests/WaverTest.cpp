#include <gtest/gtest.h>

#include <string>

#include "RuntimeTestSupport.h"

namespace Tovin::Testing {

// The sample over 60 frames: the Waver (a skinned arm whose animation component holds no graph yet) loads with
// its bone entities, and its script reports the elbow and the graph's speed (0 without a graph) at its 50th
// update.
TEST(WaverTest, TheSamplesWaverReportsItsElbowAndSpeed)
{
    std::string log, app;
    {
        ScopedCore core;
        Application::SetIsRuntime(true);
        ApplicationSpecification specification = MakeRuntimeSpecification();
        specification.MaxFrames = 60;
        {
            RuntimeApplication player(specification, TV_SANDBOX_PROJECT_DIR);
            player.Run();
        }
        Application::SetIsRuntime(false);
        log = core.ReadLog();
        app = core.ReadLog("APP.log");
    }
    EXPECT_NE(app.find("Waver elbow 0.0 degrees, speed 0.0"), std::string::npos) << app;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
}

} // namespace Tovin::Testing

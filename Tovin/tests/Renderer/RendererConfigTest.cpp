/*
 * Exercises the stored renderer configuration: its defaults, the copy made by SetConfig, and the
 * clamping of FramesInFlight with its warning. The configuration is global state shared by the
 * tests of this process, so a test that changes it affects the ones that run later. The clamping
 * test needs a running render thread, because the allowed range depends on the threading policy.
 */
#include <string>

#include <gtest/gtest.h>

#include "Renderer/RendererTestSupport.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t CountOccurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        count++;
    return count;
}

} // namespace

TEST(RendererConfigTest, DefaultsHoldBeforeSetConfig)
{
    // Nothing is set first, so this holds only while earlier tests leave the defaults in place.
    const RendererConfig& config = Renderer::GetConfig();
    EXPECT_EQ(config.FramesInFlight, 3u);
    EXPECT_TRUE(config.ComputeEnvironmentMaps);
    EXPECT_EQ(config.EnvironmentMapResolution, 1024u);
    EXPECT_EQ(config.IrradianceMapComputeSamples, 512u);
    EXPECT_TRUE(config.ShaderPackPath.empty());
    EXPECT_EQ(config.ResourceRoot, std::filesystem::path("."));
}

TEST(RendererConfigTest, SetConfigCopiesEveryField)
{
    // Every value differs from its default, so a field that SetConfig failed to copy would show.
    RendererConfig config;
    config.FramesInFlight = 2;
    config.ComputeEnvironmentMaps = false;
    config.EnvironmentMapResolution = 256;
    config.IrradianceMapComputeSamples = 64;
    config.ShaderPackPath = "Resources/ShaderPack.tsp";
    config.ResourceRoot = "/opt/game";
    Renderer::SetConfig(config);

    const RendererConfig& stored = Renderer::GetConfig();
    EXPECT_EQ(stored.FramesInFlight, 2u);
    EXPECT_FALSE(stored.ComputeEnvironmentMaps);
    EXPECT_EQ(stored.EnvironmentMapResolution, 256u);
    EXPECT_EQ(stored.IrradianceMapComputeSamples, 64u);
    EXPECT_EQ(stored.ShaderPackPath, std::filesystem::path("Resources/ShaderPack.tsp"));
    EXPECT_EQ(stored.ResourceRoot, std::filesystem::path("/opt/game"));
    // Puts the defaults back for the tests that follow.
    Renderer::SetConfig(RendererConfig {});
}

TEST(RendererConfigTest, FramesInFlightIsClampedToTheSupportedRangeWithOneWarning)
{
    struct Case { ThreadingPolicy Policy; uint32_t Requested; uint32_t Expected; };
    // The upper limit is 3 for both policies in effect, tried here as 4 to 3; the lower limit is 1
    // single-threaded and 2 multi-threaded, so a request of 1 is raised only in the second case.
    const Case cases[] = {
        { ThreadingPolicy::SingleThreaded, 4, 3 }, { ThreadingPolicy::SingleThreaded, 0, 1 },
        { ThreadingPolicy::SingleThreaded, 1, 1 }, { ThreadingPolicy::SingleThreaded, 2, 2 },
        { ThreadingPolicy::MultiThreaded, 0, 2 },  { ThreadingPolicy::MultiThreaded, 1, 2 },
        { ThreadingPolicy::MultiThreaded, 2, 2 },  { ThreadingPolicy::MultiThreaded, 3, 3 },
    };
    ScopedLog log;
    RendererScope renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "policy " << uint32_t(c.Policy) << ", requested " << c.Requested);
        RenderThread renderThread(c.Policy);
        renderThread.Run();

        // The log grows over all cases, so only the difference in hits belongs to this one.
        const size_t warningsBefore = CountOccurrences(log.CoreLogText(), "FramesInFlight");
        RendererConfig config;
        config.FramesInFlight = c.Requested;
        Renderer::SetConfig(config);
        EXPECT_EQ(Renderer::GetConfig().FramesInFlight, c.Expected);
        EXPECT_EQ(CountOccurrences(log.CoreLogText(), "FramesInFlight") - warningsBefore, c.Requested == c.Expected ? 0u : 1u);

        renderThread.Terminate();
    }
}

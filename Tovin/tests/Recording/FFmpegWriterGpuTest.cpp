/*
 * Records camera video through FFmpeg on a real Vulkan device, decodes the file again and compares
 * pixels. The base fixture sets up the device and the session; its painted test checks frame order
 * and the replacement of a lost image. The derived fixture has no painter: Record() draws the
 * fixture scene, checks the probed size and frame count and returns one block of rgb24 frames,
 * which the tests sample at projected world points. Teardown runs from the scene's owners down to
 * the device.
 */
#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Recording/CameraVideoSession.h"
#include "Renderer/LavapipeRenderer.h"
#include "Scene/SceneTestSupport.h"
#include "Support/FixtureScene.h"
#include "Support/TestSupport.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The camera writer on lavapipe: the copies, event queries and maps of a real Vulkan device.
class FFmpegWriterGpuTest : public RendererOnLavapipe {
protected:
    void SetUp() override
    {
        // The skip returns before the base SetUp, so no device is made on a machine without
        // ffmpeg.
        if (!HasRealFFmpeg())
            GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
        RendererOnLavapipe::SetUp();
        FFmpegLocator::ResetForTesting();
        m_Video.Arm(m_Dir.Path() / "session");
    }
    void TearDown() override
    {
        FFmpegLocator::ResetForTesting();
        // The scene's GPU objects go before the device.
        m_Video.Scene = nullptr;
        m_Assets.reset();
        // TearDown also runs after a skipped SetUp; m_Manager is then empty and the base has
        // nothing to undo.
        if (m_Manager)
            RendererOnLavapipe::TearDown();
    }

    // Optional so that TearDown can destroy it while the device still exists; a plain member would
    // live until after the base's TearDown.
    std::optional<ScopedRuntimeAssets> m_Assets {std::in_place};
    TempDirectory m_Dir;
    CameraVideoSession m_Video;
};

} // namespace

TEST_F(FFmpegWriterGpuTest, PaintedFramesReachTheFileInOrder)
{
    // The painter withholds the image of frame 3. The writer must still deliver 45 frames, which
    // at 30 a second end at 1.5 s.
    ScopedFramePainter painter({3});
    const std::vector<Data::EpisodeVideoInfo> infos = m_Video.Record({{0, 45}});
    EXPECT_EQ(infos[0].ToTimestamp, 1.5);
    EXPECT_EQ(ProbeVideo(m_Video.File(0, 0))["nb_read_frames"], "45");
    const std::vector<uint8_t> rgb = DecodeRgb(m_Video.File(0, 0));
    ASSERT_EQ(rgb.size(), size_t(45) * 64 * 48 * 3);
    // Frame 3 is compared with picture 2, the last good image before it; frames from 4 on must
    // show their own number, so the repeat shifts nothing. The tolerance of 4 is for the lossy
    // encoding.
    for (uint32_t k = 0; k < 45; ++k)
        EXPECT_LE(PaintedDifference(rgb, k, k == 3 ? 2 : k), 4) << "frame " << k;
}

// The renderer's fixture scene drawn by the writer's own scene renderers, with no painter: the regions of every
// decoded frame hold what the fixture's direct render shows, within the 10 levels the encoding may cost.
class FFmpegWriterFixtureGpuTest : public FFmpegWriterGpuTest {
protected:
    static constexpr uint32_t kFrames = 4;
    // Three bytes a pixel in tight rows: 256 * 144 * 3 = 110592, so frame 2 starts at byte 221184.
    static constexpr size_t kFrameBytes = size_t(FixtureScene::Width) * FixtureScene::Height * 3;

    // The fixture recorded as one episode of kFrames; the decoded rgb24 frames.
    std::vector<uint8_t> Record()
    {
        m_Fixture = CreateFixtureScene();
        m_Video.Scene = m_Fixture.Scene;
        // The state takes a raw pointer, so m_Fixture and m_Video.Scene must hold the scene for
        // the whole recording.
        m_Video.State.Scene = m_Fixture.Scene.Raw();
        m_Video.Config.Cameras = {RecordedCamera(m_Fixture.Camera, "front", FixtureScene::Width, FixtureScene::Height)};
        m_Video.Record({{0, kFrames}});

        std::map<std::string, std::string> probe = ProbeVideo(m_Video.File(0, 0));
        EXPECT_EQ(probe["width"], "256");
        EXPECT_EQ(probe["height"], "144");
        EXPECT_EQ(probe["nb_read_frames"], std::to_string(kFrames));
        std::vector<uint8_t> rgb = DecodeRgb(m_Video.File(0, 0));
        EXPECT_EQ(rgb.size(), kFrames * kFrameBytes);
        // The size check above does not stop the test; a short decode is filled with zeros so that
        // Region() cannot read past the end.
        rgb.resize(kFrames * kFrameBytes);
        return rgb;
    }
    void TearDown() override
    {
        // The fixture holds the scene too, so it lets go before the base TearDown takes the device
        // down.
        m_Fixture = {};
        FFmpegWriterGpuTest::TearDown();
    }

    // Projects the world point to its pixel and reads the colour there in the given frame. The
    // caller keeps frame below kFrames.
    glm::vec3 Region(const std::vector<uint8_t>& rgb, uint32_t frame, const glm::vec3& point) const
    {
        return FixtureRegion(rgb.data() + frame * kFrameBytes, 3, m_Fixture.Project(point));
    }
    static float Mean(const glm::vec3& colour) { return (colour.r + colour.g + colour.b) / 3.0f; }
    // The distance between the strongest and weakest channel: 0 for pure grey, 10 for {90, 100,
    // 95}.
    static float Spread(const glm::vec3& colour)
    {
        return std::max({colour.r, colour.g, colour.b}) - std::min({colour.r, colour.g, colour.b});
    }

    FixtureScene m_Fixture;
};

TEST_F(FFmpegWriterFixtureGpuTest, TheDarkSkyAndThePointLightsPoolReachTheFile)
{
    const std::vector<uint8_t> rgb = Record();
    for (uint32_t k = 0; k < kFrames; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const glm::vec3 sky = FixtureRegion(rgb.data() + k * kFrameBytes, 3, {FixtureScene::Width / 2, 2});
        EXPECT_LE(std::max({sky.r, sky.g, sky.b}), 16.0f) << "no sky light: the top row stays dark";
        const glm::vec3 red = Region(rgb, k, {2.0f, 0.5f, 2.0f});
        EXPECT_GT(red.r, red.g + 20.0f) << "the point light's pool";
        // Red alone could come from a tint over the whole image, so a far point on the ground must
        // be at least 20 levels less red.
        EXPECT_GT(red.r, Region(rgb, k, {-3.0f, 0.5f, -3.0f}).r + 20.0f) << "the pool ends within the light's radius";
    }
}

TEST_F(FFmpegWriterFixtureGpuTest, TheSunlitGroundAndTheCratesShadowReachTheFile)
{
    const std::vector<uint8_t> rgb = Record();
    for (uint32_t k = 0; k < kFrames; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const glm::vec3 lit = Region(rgb, k, {-2.5f, 0.5f, 2.0f});
        EXPECT_GT(lit.g, lit.r + 10.0f) << "sunlit ground";
        EXPECT_GT(lit.g, lit.b + 10.0f);
        const glm::vec3 shadowed = Region(rgb, k, {-0.85f, 0.5f, -0.2f});
        // The 10 is the encoding's allowance: with a lit mean of 100 the shadow may reach 50.
        EXPECT_LE(Mean(shadowed), 0.4f * Mean(lit) + 10.0f) << "ground in the crate's shadow";
        const glm::vec3 top = Region(rgb, k, {0.0f, 1.5f, 0.0f});
        const glm::vec3 front = Region(rgb, k, {0.0f, 1.0f, 0.5f});
        EXPECT_LE(Spread(top), 25.0f) << "the crate is grey";
        EXPECT_LE(Spread(front), 25.0f);
        // With a front mean of 100 the top needs at least 120, since the allowance is added to its
        // side.
        EXPECT_GE(Mean(top) + 10.0f, 1.3f * Mean(front)) << "the sun is above";
        EXPECT_GT(Mean(front) + 10.0f, Mean(shadowed));
    }
}

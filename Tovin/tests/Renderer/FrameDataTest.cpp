/*
 * Checks the functions that turn camera, screen, light and ambient occlusion settings into the
 * blocks a frame's shaders read. Inputs are small hand-picked numbers, so most expected values can
 * be worked out by hand and compared exactly. The light blocks are also checked at their capacity,
 * and the ambient occlusion constants over many calls, since they carry state from one frame to
 * the next.
 */
#include <gtest/gtest.h>

#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "Support/LogCapture.h"
#include "Tovin/Renderer/SceneRenderer/FrameData.h"

using namespace Tovin;
using namespace Tovin::Testing;

TEST(FrameDataTest, CameraBlockFromTheProjection)
{
    // glm indexes by column, then row, so [2][3] is the term that puts -z into w and [3][2] is the
    // depth translation.
    glm::mat4 projection(0.0f);
    projection[0][0] = 2.0f;
    projection[1][1] = 4.0f;
    projection[2][2] = 0.5f;
    projection[2][3] = -1.0f;
    projection[3][2] = 0.25f;
    const glm::mat4 view = glm::lookAtRH(glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const CameraBlock block = ComputeCameraBlock(projection, view);
    EXPECT_EQ(block.TanHalfFov, glm::vec2(0.5f, 0.25f));
    // Scale and offset take 0..1 screen coordinates to view space at depth 1. With x scale 1 and
    // offset -0.5, 0 gives -0.5 and 1 gives 0.5; y runs from 0.25 down to -0.25.
    EXPECT_EQ(block.NdcToViewScale, glm::vec2(1.0f, -0.5f));
    EXPECT_EQ(block.NdcToViewOffset, glm::vec2(-0.5f, 0.25f));
    // P[2][2] x -P[3][2] is negative: the scale takes -P[2][2].
    EXPECT_EQ(block.DepthLinearize, glm::vec2(-0.25f, -0.5f));
    // The inverse is rounded, so this product is compared with a tolerance.
    const glm::mat4 identity = block.InverseViewProjection * block.ViewProjection;
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++)
            EXPECT_NEAR(identity[c][r], c == r ? 1.0f : 0.0f, 1e-5f);
    // The last column of the inverse view is the eye position given to lookAtRH.
    EXPECT_NEAR(glm::length(glm::vec3(block.InverseView[3]) - glm::vec3(1.0f, 2.0f, 3.0f)), 0.0f, 1e-5f);
}

TEST(FrameDataTest, ScreenBlockFromTheRenderSize)
{
    const ScreenBlock block = ComputeScreenBlock(1921, 1081);
    EXPECT_EQ(block.FullSize, glm::vec2(1921.0f, 1081.0f));
    EXPECT_EQ(block.HalfSize, glm::vec2(960.0f, 540.0f)); // integer halves
    EXPECT_EQ(block.InvFullSize, glm::vec2(1.0f / 1921.0f, 1.0f / 1081.0f));
    // Taken from the full size, not from the truncated half: 2/1921 rather than 1/960.
    EXPECT_EQ(block.InvHalfSize, glm::vec2(2.0f / 1921.0f, 2.0f / 1081.0f));
}

TEST(FrameDataTest, SceneBlockWithoutAMainLight)
{
    const glm::mat4 inverseView = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 2.0f, 10.0f));
    const SceneBlock block = ComputeSceneBlock(DirectionalLightRecord(), inverseView, 0.0f);
    EXPECT_EQ(block.MainLightDirection, glm::vec3(0.0f));
    EXPECT_EQ(block.MainLightRadiance, glm::vec3(0.0f));
    EXPECT_EQ(block.MainLightIntensity, 0.0f);
    // Without a light the shadow amount is 1, not 0 like the other light values.
    EXPECT_EQ(block.MainLightShadowAmount, 1.0f);
    EXPECT_EQ(block.CameraPosition, glm::vec3(0.0f, 2.0f, 10.0f));
    EXPECT_EQ(block.EnvironmentIntensity, 0.0f);
}

TEST(FrameDataTest, LightBlocksHoldTheirCapacityAndWarnOncePerKind)
{
    LogCapture log;
    std::vector<PointLightRecord> points(1500);
    // The two marked lights sit on either side of the limit: 1023 is the last one kept, 1024 the
    // first one dropped.
    points[1023].Intensity = 7.0f;
    points[1024].Intensity = 9.0f;
    auto pointBlock = std::make_unique<PointLightBlock>();
    FillPointLightBlock(*pointBlock, points);
    EXPECT_EQ(pointBlock->LightCount, 1024u);
    EXPECT_EQ(pointBlock->Lights[1023].Intensity, 7.0f);
    EXPECT_EQ(log.Count("SceneRenderer: 1500 point lights, 1024 drawn"), 1u);

    auto spotBlock = std::make_unique<SpotLightBlock>();
    FillSpotLightBlock(*spotBlock, std::vector<SpotLightRecord>(3));
    EXPECT_EQ(spotBlock->LightCount, 3u);
    // The used size follows the light count, not the capacity.
    EXPECT_EQ(SpotLightBlock::UsedSize(spotBlock->LightCount), 256u);
    EXPECT_EQ(log.Count("spot lights"), 0u);
}

TEST(FrameDataTest, AmbientOcclusionFrameConstantsFollowTheOptions)
{
    SceneRendererOptions options;
    options.GTAONoisePerFrame = true;
    options.GTAOQuality = 7;
    options.GTAOFlag = true;
    CameraBlock camera;
    camera.NdcToViewScale = {2.0f, -4.0f};
    const ScreenBlock screen = ComputeScreenBlock(100, 50);
    GTAOConstants constants;
    // The index lives in the constants and advances by one each call: 63 at frame 63, 0 at frame
    // 64, 1 at frame 65. The same object must therefore be passed every frame.
    for (int frame = 1; frame <= 65; frame++) {
        UpdateGTAOFrameConstants(constants, options, camera, screen, 500.0f);
        EXPECT_EQ(constants.NoiseIndex, frame % 64);
    }
    // Quality is clamped to 1..3: 7 becomes 3 here, and 0 becomes 1 below.
    EXPECT_EQ(constants.Quality, 3u);
    EXPECT_EQ(constants.Flag, 1u);
    EXPECT_EQ(constants.FarPlane, 500.0f);
    EXPECT_EQ(constants.ViewPixelScale, glm::vec2(2.0f / 100.0f, -4.0f / 50.0f));

    options.GTAONoisePerFrame = false;
    options.GTAOQuality = 0;
    // HalfRes is an input that the caller sets before the update. It doubles the pixel scale, from
    // 2/100 to 4/100 in x.
    constants.HalfRes = 1;
    UpdateGTAOFrameConstants(constants, options, camera, screen, 500.0f);
    // Switching the per-frame noise off resets the index instead of freezing it at its last value.
    EXPECT_EQ(constants.NoiseIndex, 0);
    EXPECT_EQ(constants.Quality, 1u);
    EXPECT_EQ(constants.ViewPixelScale, glm::vec2(4.0f / 100.0f, -8.0f / 50.0f));
}

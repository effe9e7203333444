/*
 * Checks the matrices a SceneCamera builds against values worked out by hand, with depth reversed
 * and standard. Each case sets parameters, then calls SetViewport, which is the step that rebuilds
 * both matrices. The edge cases cover offset, empty and wrapped rectangles and an unknown
 * projection type.
 */
#include <gtest/gtest.h>

#include "Tovin/Scene/SceneCamera.h"

using namespace Tovin;

namespace {

struct Expected {
    // M00 and M11 hold for both matrices, since reversing depth changes only the [2][2] and [3][2]
    // terms.
    float M00, M11, Reversed22, Reversed32, Standard22, Standard32;
};

void ExpectProjections(const SceneCamera& camera, const Expected& e)
{
    const glm::mat4& reversed = camera.GetProjectionMatrix();
    const glm::mat4& standard = camera.GetStandardDepthProjectionMatrix();
    for (const glm::mat4* m : {&reversed, &standard}) {
        EXPECT_FLOAT_EQ((*m)[0][0], e.M00);
        EXPECT_FLOAT_EQ((*m)[1][1], e.M11);
    }
    // The tighter tolerance fits the smallest value: 1e-6 would be one percent of 0.0001.
    EXPECT_NEAR(reversed[2][2], e.Reversed22, 1e-7f);
    EXPECT_NEAR(reversed[3][2], e.Reversed32, 1e-6f);
    EXPECT_NEAR(standard[2][2], e.Standard22, 1e-6f);
    EXPECT_NEAR(standard[3][2], e.Standard32, 1e-6f);
}

} // namespace

TEST(SceneCameraTest, PerspectiveAndOrthographicMatrices)
{
    SceneCamera camera;
    camera.SetViewport(0, 0, 1920, 1080);
    // With 45 degrees, near 0.1 and far 1000: M11 = 1 / tan(22.5°) = 2.4142, M00 = 2.4142 * 1080 /
    // 1920 = 1.358, reversed [2][2] = 0.1 / 999.9.
    ExpectProjections(camera, {1.3579952f, 2.4142134f, 0.00010001f, 0.10001f, -1.0001f, -0.10001f});
    EXPECT_EQ(camera.GetProjectionMatrix()[2][3], -1.0f);
    EXPECT_EQ(camera.GetStandardDepthProjectionMatrix()[3][3], 0.0f);

    const glm::mat4 perspective = camera.GetProjectionMatrix();
    camera.SetOrthographic(10.0f, -1.0f, 1.0f);
    EXPECT_EQ(camera.GetProjectionMatrix(), perspective) << "parameters apply at the next viewport";
    camera.SetViewport(0, 0, 1920, 1080);
    // Height 10 gives 2 / 10 = 0.2, and width 10 * 1920 / 1080 = 17.78 gives 0.1125.
    ExpectProjections(camera, {0.1125f, 0.2f, 0.5f, 0.5f, -0.5f, 0.5f});
    EXPECT_EQ(camera.GetProjectionMatrix()[3][0], 0.0f);
    EXPECT_EQ(camera.GetProjectionMatrix()[3][3], 1.0f);

    camera.SetPerspective(45.0f, 0.1f, 1000.0f);
    camera.SetViewport(0, 0, 1920, 1080);
    EXPECT_EQ(camera.GetProjectionMatrix(), perspective);
}

TEST(SceneCameraTest, ViewportEdgeCases)
{
    SceneCamera offset, origin;
    offset.SetViewport(100, 50, 740, 530);
    origin.SetViewport(0, 0, 640, 480);
    // Only the size counts: 740 - 100 = 640 and 530 - 50 = 480.
    EXPECT_EQ(offset.GetProjectionMatrix(), origin.GetProjectionMatrix());
    EXPECT_EQ(offset.GetStandardDepthProjectionMatrix(), origin.GetStandardDepthProjectionMatrix());
    EXPECT_EQ(offset.GetViewportLeft(), 100u);
    EXPECT_EQ(offset.GetViewportBottom(), 530u);

    // An empty rectangle and an unknown projection type keep the matrices but store the bounds.
    const glm::mat4 kept = origin.GetProjectionMatrix();
    origin.SetViewport(0, 0, 0, 480);
    origin.SetViewport(5, 7, 5, 7);
    EXPECT_EQ(origin.GetProjectionMatrix(), kept);
    EXPECT_EQ(origin.GetViewportRight(), 5u);
    origin.SetProjectionType(SceneCamera::ProjectionType(2));
    origin.SetViewport(0, 0, 1920, 1080);
    EXPECT_EQ(origin.GetProjectionMatrix(), kept);
    EXPECT_EQ(origin.GetViewportRight(), 1920u);

    // right = left - 1: the width wraps to 4294967295.
    SceneCamera wrapped;
    wrapped.SetViewport(10, 0, 9, 1080);
    const float h = 2.4142134f;
    EXPECT_FLOAT_EQ(wrapped.GetProjectionMatrix()[0][0], h * 1080.0f / 4294967295.0f);
}

/*
 * Compares the editor camera with numbers worked out by hand: its starting pose, both projection
 * matrices, viewport changes, zooming and flying. Each test builds its own camera, but the UI
 * input switch is shared by the whole process. The last test follows that switch as updates turn
 * it off while flying and on again, and leaves it on.
 */
#include <gtest/gtest.h>

#include "Tovin/Editor/EditorCamera.h"
#include "Tovin/UI/UI.h"

using namespace Tovin;

namespace {

// A 45 degree vertical field of view, a 1280 x 720 viewport, and near and far planes at 0.1 and
// 1000. The expected matrices below follow from these.
EditorCamera MakeCamera() { return EditorCamera(45.0f, 1280.0f, 720.0f, 0.1f, 1000.0f); }

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

} // namespace

TEST(EditorCameraTest, StartsOnTheOrbitLookingAtTheOrigin)
{
    EditorCamera camera = MakeCamera();
    // The distance is 5 * sqrt(3) = 8.660254 at 45 degrees of pitch and yaw: the height is
    // 8.660254 * 0.7071 = 6.1237, and the other two axes are 8.660254 * 0.5 = 4.3301.
    ExpectNear(camera.GetPosition(), {-4.330127f, 6.123724f, -4.330127f});
    EXPECT_FLOAT_EQ(camera.GetDistance(), 8.660254f);
    ExpectNear(camera.GetPosition() + camera.GetForwardDirection() * camera.GetDistance(), glm::vec3(0.0f));
    EXPECT_EQ(camera.GetMode(), CameraMode::Orbit);
    EXPECT_FLOAT_EQ(camera.GetExposure(), 0.8f);
    const glm::mat4& reversed = camera.GetProjectionMatrix();
    // 1 / tan(22.5 degrees) = 2.4142. The horizontal entry is that divided by the aspect ratio.
    EXPECT_NEAR(reversed[1][1], 2.4142134f, 1e-5f);
    EXPECT_NEAR(reversed[0][0], 2.4142134f * 720.0f / 1280.0f, 1e-5f);
    // With reversed depth the near plane maps to 1 and the far plane to 0, which makes this entry
    // n * f / (f - n) and positive.
    EXPECT_NEAR(reversed[3][2], 0.1f * 1000.0f / 999.9f, 1e-6f);
    EXPECT_NEAR(camera.GetStandardDepthProjectionMatrix()[2][2], 1000.0f / (0.1f - 1000.0f), 1e-6f);
    // The view maps the position to the origin.
    ExpectNear(glm::vec3(camera.GetViewMatrix() * glm::vec4(camera.GetPosition(), 1.0f)), glm::vec3(0.0f));
}

TEST(EditorCameraTest, ViewportSizes)
{
    EditorCamera camera = MakeCamera();
    const glm::mat4 initial = camera.GetProjectionMatrix();
    // A zero width gives no usable aspect ratio, so the size is stored but the last projection
    // stays.
    camera.SetViewportSize(0, 500);
    EXPECT_EQ(camera.GetProjectionMatrix(), initial);
    EXPECT_EQ(camera.GetViewportWidth(), 0u);
    EXPECT_EQ(camera.GetViewportHeight(), 500u);
    camera.SetViewportSize(1000, 500);
    EXPECT_NEAR(camera.GetProjectionMatrix()[0][0], 2.4142134f * 0.5f, 1e-5f);
}

TEST(EditorCameraTest, ZoomScrollAndInactiveUpdates)
{
    EditorCamera camera = MakeCamera();
    const glm::vec3 focal = camera.GetFocalPoint();
    const glm::vec3 forward = camera.GetForwardDirection();
    // zoom speed = (8.660254 * 0.2)^2 = 3; 2.6 leaves 0.86 of distance, which moves into the focal point.
    camera.Zoom(2.6f);
    EXPECT_FLOAT_EQ(camera.GetDistance(), 1.0f);
    ExpectNear(camera.GetFocalPoint(), focal + forward * (8.660254f - 2.6f * 3.0f), 1e-4f);

    // Inactive: nothing moves, the overlay gets its input back.
    UI::SetInputEnabled(false);
    EditorCameraInput input;
    input.RightButton = true;
    input.ScrollY = 100.0f;
    input.Mouse = {300.0f, 200.0f};
    const glm::vec3 position = camera.GetPosition();
    camera.OnUpdate(Timestep(0.016f), input);
    EXPECT_EQ(camera.GetPosition(), position);
    EXPECT_TRUE(UI::IsInputEnabled());

    // Ten large scroll steps push the fly speed into its upper limit of 2, and ten the other way
    // into its lower limit of 0.0005.
    camera.SetActive(true);
    for (int i = 0; i < 10; i++)
        camera.OnUpdate(Timestep(0.016f), input);
    EXPECT_EQ(camera.GetMode(), CameraMode::Fly);
    EXPECT_FLOAT_EQ(camera.GetFlySpeed(), 2.0f);
    EXPECT_FALSE(UI::IsInputEnabled());
    input.ScrollY = -100.0f;
    for (int i = 0; i < 10; i++)
        camera.OnUpdate(Timestep(0.016f), input);
    EXPECT_FLOAT_EQ(camera.GetFlySpeed(), 0.0005f);

    // Moving the mouse while turning keeps the pitch inside its limit.
    input.ScrollY = 0.0f;
    for (int i = 0; i < 50; i++) {
        // The mouse position is absolute, so it has to keep growing for each update to see
        // movement.
        input.Mouse.y += 500.0f;
        camera.OnUpdate(Timestep(0.016f), input);
        EXPECT_LE(std::abs(camera.GetPitch()), 1.5607964f);
    }
    // The limit is pi / 2 - 0.01, just short of looking straight up or down. Equality shows that
    // the loop really reached it.
    EXPECT_FLOAT_EQ(camera.GetPitch(), 1.5607964f);

    // Keeps the mouse where it was and leaves the buttons released, so flying ends without a jump.
    camera.OnUpdate(Timestep(0.016f), EditorCameraInput{input.Mouse});
    EXPECT_EQ(camera.GetMode(), CameraMode::None);
    EXPECT_TRUE(UI::IsInputEnabled());
}

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Renderer/SceneFixtureOnLavapipe.h"
#include "Tovin/Renderer/ImageFiles.h"

namespace Tovin::Testing {
namespace {

TEST_F(SceneFixtureOnLavapipe, ThePointLightsPoolShowsInARepeatableFrame)
{
    const std::vector<glm::u8vec4> picture = Render();
    const std::filesystem::path output = std::getenv("TV_TEST_OUTPUT_DIR") ? std::getenv("TV_TEST_OUTPUT_DIR") : ".";
    EXPECT_TRUE(ImageFiles::WritePng(output / "scene-fixture.png", kWidth, kHeight, picture.data(), kWidth * 4));

    const glm::vec3 sky = Region(picture, {kWidth / 2, 2});
    EXPECT_LE(std::max({sky.r, sky.g, sky.b}), 8.0f) << "no sky light: the top row stays dark";
    const glm::vec3 red = Region(picture, Project({2.0f, 0.5f, 2.0f}));
    EXPECT_GT(red.r, red.g + 20.0f) << "the point light's pool";
    EXPECT_GT(red.r, red.b + 20.0f);
    const glm::vec3 far = Region(picture, Project({-3.0f, 0.5f, -3.0f}));
    EXPECT_GT(red.r, far.r + 20.0f) << "the pool ends within the light's radius";

    EXPECT_EQ(Render(), picture) << "the same frame twice gives the same bytes";
}

TEST_F(SceneFixtureOnLavapipe, TheSunLightsTheGroundAndTheCrateCastsItsShadow)
{
    const std::vector<glm::u8vec4> picture = Render();
    const glm::vec3 lit = Region(picture, Project({-2.5f, 0.5f, 2.0f}));
    EXPECT_GT(lit.g, lit.r + 10.0f);
    EXPECT_GT(lit.g, lit.b + 10.0f);
    const glm::vec3 shadowed = Region(picture, Project({-0.85f, 0.5f, -0.2f}));
    EXPECT_LE(Mean(shadowed), 0.4f * Mean(lit)) << "ground in the crate's shadow";

    const glm::vec3 top = Region(picture, Project({0.0f, 1.5f, 0.0f}));
    const glm::vec3 front = Region(picture, Project({0.0f, 1.0f, 0.5f}));
    for (const glm::vec3& face : {top, front}) {
        EXPECT_LE(std::max({face.r, face.g, face.b}) - std::min({face.r, face.g, face.b}), 15.0f) << "the crate is grey";
    }
    EXPECT_GE(Mean(top), 1.3f * Mean(front)) << "the sun is above";
    EXPECT_GT(Mean(front), Mean(shadowed));
}

TEST_F(SceneFixtureOnLavapipe, WithoutSunlightTheShadowIsGone)
{
    m_Sun.GetComponent<DirectionalLightComponent>().Intensity = 0.0f;
    const std::vector<glm::u8vec4> picture = Render();
    const glm::vec3 lit = Region(picture, Project({-2.5f, 0.5f, 2.0f}));
    const glm::vec3 shadowed = Region(picture, Project({-0.85f, 0.5f, -0.2f}));
    for (int c = 0; c < 3; c++)
        EXPECT_NEAR(lit[c], shadowed[c], 3.0f) << "channel " << c;
}

// The shadow maps clear only what the last frame's casters reached: once the crate has moved, its old shadow
// is gone and the frame is the one a new renderer draws of the moved scene. Without ambient occlusion: after
// another test in the process, its noise on the ground differs between the two renderers' frames.
TEST_F(SceneFixtureOnLavapipe, AMovedCrateLeavesNoShadowWhereItStood)
{
    m_Renderer->GetOptions().EnableGTAO = false;
    Render();
    for (auto entity : m_Scene->GetAllEntitiesWith<StaticMeshComponent>()) {
        TransformComponent& transform = Entity(entity, m_Scene.Raw()).GetComponent<TransformComponent>();
        if (transform.Translation.y == 1.0f)
            transform.Translation = {2.5f, 1.0f, -2.0f};
    }
    const std::vector<glm::u8vec4> moved = Render();
    const glm::vec3 lit = Region(moved, Project({-2.5f, 0.5f, 2.0f}));
    const glm::vec3 left = Region(moved, Project({-0.85f, 0.5f, -0.2f}));
    EXPECT_GT(Mean(left), 0.8f * Mean(lit)) << "the ground where the crate's shadow was";

    CreateRenderer(FixtureSpecification());
    m_Renderer->GetOptions().EnableGTAO = false;
    EXPECT_EQ(Render(), moved);
}

// The 2D items go over the composite: a blue sprite before the crate shows, the ground beside it keeps its
// green.
TEST_F(SceneFixtureOnLavapipe, ASpriteInFrontOfTheCrateShowsOverTheComposite)
{
    Entity sprite = m_Scene->CreateEntity("Sprite");
    sprite.GetComponent<TransformComponent>().Translation = {0.0f, 1.0f, 1.5f};
    sprite.AddComponent<SpriteRendererComponent>().Color = {0.2f, 0.3f, 0.9f, 1.0f};
    const std::vector<glm::u8vec4> picture = Render();
    const glm::vec3 blue = Region(picture, Project({0.0f, 1.0f, 1.5f}));
    EXPECT_GT(blue.b, blue.r + 50.0f) << blue.r << " " << blue.g << " " << blue.b;
    EXPECT_GT(blue.b, blue.g + 50.0f);
    const glm::vec3 lit = Region(picture, Project({-2.5f, 0.5f, 2.0f}));
    EXPECT_GT(lit.g, lit.b + 10.0f) << "the ground beside the sprite";
}

} // namespace
} // namespace Tovin::Testing

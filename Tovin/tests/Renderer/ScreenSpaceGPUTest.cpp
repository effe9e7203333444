#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Renderer/SceneFixtureOnLavapipe.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/ImageFiles.h"
#include "Tovin/Renderer/MaterialAsset.h"

namespace Tovin::Testing {
namespace {

// The fixture frame with a screen-space effect on and off, compared by regions.
class ScreenSpaceOnLavapipe : public SceneFixtureOnLavapipe {
protected:
    // The material of the fixture's box whose centre is at that height (ground 0, crate 1).
    Ref<MaterialAsset> BoxMaterial(float height)
    {
        for (auto entity : m_Scene->GetAllEntitiesWith<StaticMeshComponent>()) {
            Entity box(entity, m_Scene.Raw());
            if (box.GetComponent<TransformComponent>().Translation.y == height)
                return AssetManager::GetAsset<MaterialAsset>(box.GetComponent<StaticMeshComponent>().MaterialTable->GetMaterial(0));
        }
        return nullptr;
    }

    static void Save(const std::vector<glm::u8vec4>& picture, const char* name)
    {
        const std::filesystem::path output = std::getenv("TV_TEST_OUTPUT_DIR") ? std::getenv("TV_TEST_OUTPUT_DIR") : ".";
        ImageFiles::WritePng(output / name, kWidth, kHeight, picture.data(), kWidth * 4);
    }
};

TEST_F(ScreenSpaceOnLavapipe, AmbientOcclusionDarkensTheCreaseAndLeavesOpenGround)
{
    ASSERT_TRUE(m_Renderer->GetOptions().EnableGTAO) << "on by the creation record's override";
    const std::vector<glm::u8vec4> on = Render();
    m_Renderer->GetOptions().EnableGTAO = false;
    const std::vector<glm::u8vec4> off = Render();
    Save(on, "ao-on.png");
    Save(off, "ao-off.png");
    auto darkening = [&](const glm::vec3& point) {
        return 1.0f - Mean(Region(on, Project(point))) / Mean(Region(off, Project(point)));
    };

    // The ground at the crate's front and side, and the foot of its front face.
    for (const glm::vec3& crease : {glm::vec3(0.0f, 0.5f, 0.6f), glm::vec3(0.0f, 0.55f, 0.5f), glm::vec3(-0.6f, 0.5f, 0.3f)})
        EXPECT_GE(darkening(crease), 0.1f) << crease.x << ", " << crease.y << ", " << crease.z;
    // Flat ground seen at a grazing angle, near and far, lit and in the lamp's pool.
    for (const glm::vec3& open : {glm::vec3(-3.0f, 0.5f, 2.0f), glm::vec3(-2.5f, 0.5f, -1.0f), glm::vec3(3.0f, 0.5f, -3.0f),
                                  glm::vec3(2.5f, 0.5f, 3.5f)})
        EXPECT_NEAR(darkening(open), 0.0f, 0.02f) << open.x << ", " << open.z;
}

// The bent-normals setting keeps the term in the low byte of RED32UI images: its denoiser and composite programs
// give the frame the RED8UI ones give.
TEST_F(ScreenSpaceOnLavapipe, TheBentNormalsTermImagesGiveTheSameFrame)
{
    const std::vector<glm::u8vec4> narrow = Render();
    // The setting takes effect at the next resize: away from the fixture's size and back.
    m_Renderer->GetOptions().GTAOBentNormals = true;
    m_Renderer->SetViewportSize(kWidth / 2, kHeight / 2);
    m_Renderer->SetViewportSize(kWidth, kHeight);
    const std::vector<glm::u8vec4> wide = Render();
    ASSERT_EQ(m_Renderer->GetResources().GTAOImage->GetSpecification().Format, ImageFormat::RED32UI);
    ASSERT_EQ(wide.size(), narrow.size());
    size_t differing = 0;
    for (size_t i = 0; i < wide.size(); i++)
        differing += wide[i] != narrow[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}

// At the default sample distribution power of 2 the pass runs the program that squares the steps' distances; any
// other power runs the one with the pow. The float just above 2 gives the general program the same distances, to
// rounding, and so the frame the squared program gives; a steeper power gives another frame.
TEST_F(ScreenSpaceOnLavapipe, TheSquaredStepsProgramGivesTheFrameOfThePowerOfTwo)
{
    ASSERT_EQ(m_Renderer->GetGTAOConstants().SampleDistributionPower, 2.0f);
    const std::vector<glm::u8vec4> squared = Render();
    m_Renderer->GetGTAOConstants().SampleDistributionPower = std::nextafter(2.0f, 3.0f);
    const std::vector<glm::u8vec4> general = Render();
    m_Renderer->GetGTAOConstants().SampleDistributionPower = 4.0f;
    const std::vector<glm::u8vec4> steeper = Render();
    auto differing = [&](const std::vector<glm::u8vec4>& other) {
        size_t count = 0;
        for (size_t i = 0; i < squared.size(); i++)
            count += other[i] != squared[i] ? 1 : 0;
        return count;
    };
    EXPECT_EQ(differing(general), 0u);
    EXPECT_GT(differing(steeper), 0u);
}

TEST_F(ScreenSpaceOnLavapipe, TheDebugViewShowsTheOcclusionTermInGrey)
{
    m_Renderer->GetOptions().ShowAODebug = true;
    const std::vector<glm::u8vec4> view = Render();
    Save(view, "ao-debug.png");
    // The crease at the crate's front against open ground: grey levels, darker where occluded.
    const glm::vec3 crease = Region(view, Project({0.0f, 0.5f, 0.6f})), open = Region(view, Project({-3.0f, 0.5f, 2.0f}));
    for (const glm::vec3& grey : {crease, open}) {
        EXPECT_NEAR(grey.r, grey.g, 1.0f);
        EXPECT_NEAR(grey.r, grey.b, 1.0f);
    }
    EXPECT_LT(crease.r + 20.0f, open.r);
    EXPECT_GT(open.r, 230.0f) << "open ground is unoccluded";

    m_Renderer->GetOptions().EnableGTAO = false;
    const std::vector<glm::u8vec4> off = Render();
    const glm::vec3 lit = Region(off, Project({0.0f, 0.5f, 0.6f}));
    EXPECT_GT(std::abs(lit.r - lit.b) + std::abs(lit.g - lit.b), 2.0f) << "without the AO the view is the final image";
}

TEST_F(ScreenSpaceOnLavapipe, ReflectionsMirrorTheRedCrateInTheMetalGround)
{
    SceneRendererSpecification specification = FixtureSpecification();
    specification.SSRMode = 2;
    CreateRenderer(specification);
    Ref<MaterialAsset> ground = BoxMaterial(0.0f), crate = BoxMaterial(1.0f);
    ASSERT_TRUE(ground && crate);
    ground->SetMetalness(1.0f);
    ground->SetRoughness(0.05f);
    crate->SetAlbedoColor({0.9f, 0.05f, 0.05f});
    for (auto entity : m_Scene->GetAllEntitiesWith<PointLightComponent>())
        Entity(entity, m_Scene.Raw()).GetComponent<PointLightComponent>().Intensity = 0.0f;

    const std::vector<glm::u8vec4> on = Render();
    m_Renderer->GetOptions().EnableSSR = false;
    const std::vector<glm::u8vec4> off = Render();
    Save(on, "ssr-on.png");
    Save(off, "ssr-off.png");
    // Ground in front of the crate, whose mirror image there is the crate's front face.
    for (float z : {1.0f, 1.5f}) {
        const glm::vec3 with = Region(on, Project({0.0f, 0.5f, z})), without = Region(off, Project({0.0f, 0.5f, z}));
        EXPECT_GT(with.r, 2.0f * std::max(with.g, with.b) + 20.0f) << z;
        EXPECT_LT(without.r, std::max(without.g, without.b) + 10.0f) << z;
    }
}

} // namespace
} // namespace Tovin::Testing

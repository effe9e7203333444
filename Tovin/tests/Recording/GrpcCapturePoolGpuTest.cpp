/*
 * Captures scenes through the pool on a real Vulkan device, where image copies have a row pitch of
 * the device's choosing. The first tests keep the painter, which gives each camera a flat colour,
 * so every pixel has a known value. The later ones drop it and let the scene renderer draw, then
 * compare lit, shaded and red-lit places found by projecting world points into the image. Pool,
 * scene and assets are released in that order before the device.
 */
#include <algorithm>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "Recording/CaptureTestSupport.h"
#include "Renderer/LavapipeRenderer.h"
#include "Scene/SceneTestSupport.h"
#include "Support/FixtureScene.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/MaterialTable.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Recording/GrpcCapturePool.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/MeshFactory.h"
#include "Tovin/Scene/Components/LightComponents.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The pool on lavapipe: the final image's copy to the host and its row pitch come from a real Vulkan device.
class GrpcCapturePoolGpuTest : public RendererOnLavapipe {
protected:
    void TearDown() override
    {
        // The renderers and the scene's GPU objects go before the device.
        m_Pool.reset();
        m_Scene = nullptr;
        m_Assets.reset();
        if (m_Manager)
            RendererOnLavapipe::TearDown();
    }

    // These members are optional so that they can be destroyed at a chosen moment: the assets
    // before the device, the pool before the scene, and the painter by tests that want real
    // drawing.
    std::optional<ScopedRuntimeAssets> m_Assets {std::in_place};
    std::optional<ScopedCameraPainter> m_Painter {std::in_place};
    Ref<Scene> m_Scene = Ref<Scene>::Create("Capture");
    std::optional<GrpcCapturePool> m_Pool {std::in_place};
};

} // namespace

TEST_F(GrpcCapturePoolGpuTest, CamerasOfOneSizeShareARendererAndKeepTheirColours)
{
    Entity front = AddCamera(*m_Scene, "Front", {0.5f, 0.25f, 0.75f});
    Entity side = AddCamera(*m_Scene, "Side", {1.25f, -2.5f, 0.125f});
    const CaptureResult first = m_Pool->Capture(m_Scene, front, 64, 48);
    ASSERT_TRUE(first.Ok);
    // The result's rows are tight whatever the device's pitch: 64 pixels * 4 bytes = 256.
    EXPECT_EQ(first.Stride, 256u);
    // Channels are cut off, not rounded: 0.25 * 255 = 63.75 gives 63 and 0.75 * 255 = 191.25 gives
    // 191.
    EXPECT_TRUE(AllPixels(first.Data, 64 * 48, {127, 63, 191, 255}));
    const CaptureResult second = m_Pool->Capture(m_Scene, side, 64, 48);
    ASSERT_TRUE(second.Ok);
    // 1.25 and -2.5 lie outside [0, 1] and must clamp to 255 and 0 instead of wrapping.
    EXPECT_TRUE(AllPixels(second.Data, 64 * 48, CameraBytes({1.25f, -2.5f, 0.125f})));
    // Entries are kept by size, not by camera, so two cameras at 64 x 48 need one.
    EXPECT_EQ(m_Pool->GetEntryCount(), 1u);

    // A row here is only 30 * 4 = 120 bytes. Any padding copied along with it would show up as
    // wrong pixels from the second row on.
    const CaptureResult small = m_Pool->Capture(m_Scene, side, 30, 7); // rows narrower than the device's pitch
    ASSERT_TRUE(small.Ok);
    EXPECT_TRUE(AllPixels(small.Data, 30 * 7, CameraBytes({1.25f, -2.5f, 0.125f})));
    EXPECT_EQ(m_Pool->GetEntryCount(), 2u);
}

TEST_F(GrpcCapturePoolGpuTest, SizesAboveTheDevicesLargestImageAreRefused)
{
    // Asked of the device, since the limit differs between devices.
    const uint32_t largest = Device()->getLimits().maxImageDimension2D;
    EXPECT_GE(largest, 4096u);
    Entity camera = AddCamera(*m_Scene, "Camera", {});
    LogCapture log;
    // The height is valid, so the width alone, one above the limit, causes the refusal.
    EXPECT_FALSE(m_Pool->Capture(m_Scene, camera, int32_t(largest) + 1, 16).Ok);
    EXPECT_TRUE(log.Contains(fmt::format("GrpcCapturePool::Capture — invalid size {}x16", largest + 1))) << log.Text();
    // The size is refused before an entry is made, so a bad request costs no GPU memory.
    EXPECT_EQ(m_Pool->GetEntryCount(), 0u);
}

// The scene renderer's own drawing, without the painter: a green slab under a red point light seen from
// above, no sky light, captured at 256 x 144.
TEST_F(GrpcCapturePoolGpuTest, CapturesWhatTheSceneRendererDraws)
{
    m_Painter.reset();
    Ref<RuntimeAssetManager> assets = Ref<RuntimeAssetManager>::Create();
    // Made active before the mesh and its material are created, and kept until the pool and the
    // scene are gone.
    Project::SetActiveAssetManager(assets);
    {
        // The block ends the local material reference and the entity handles before the assets are
        // shut down below.
        Entity slab = m_Scene->CreateEntity("Slab");
        // One unit high around the origin, so its top lies at y = 0.5, the height of the point
        // tested below.
        StaticMeshComponent& mesh = slab.AddComponent<StaticMeshComponent>(MeshFactory::CreateBox({10.0f, 1.0f, 10.0f}));
        Ref<MaterialAsset> material = Ref<MaterialAsset>::Create();
        material->SetAlbedoColor({0.3f, 0.5f, 0.2f});
        mesh.MaterialTable->SetMaterial(0, AssetManager::AddMemoryOnlyAsset(material));

        Entity lamp = m_Scene->CreateEntity("Lamp");
        PointLightComponent& light = lamp.AddComponent<PointLightComponent>();
        light.Radiance = {1.0f, 0.0f, 0.0f};
        light.Intensity = 10.0f;
        light.Radius = 2.5f;
        // Half a unit above the slab's top; with a radius of 2.5 the light reaches about 2.4 units
        // across it.
        lamp.GetComponent<TransformComponent>().Translation = {2.0f, 1.0f, 2.0f};

        const glm::mat4 view = glm::lookAt(glm::vec3(0.0f, 3.0f, 6.0f), glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        Entity camera = m_Scene->CreateEntity("Camera");
        camera.AddComponent<CameraComponent>();
        // The camera's transform is the inverse of the view matrix: its last column is the
        // position (0, 3, 6), its upper 3 x 3 part the rotation.
        const glm::mat4 world = glm::inverse(view);
        camera.GetComponent<TransformComponent>().Translation = glm::vec3(world[3]);
        camera.GetComponent<TransformComponent>().SetRotation(glm::quat_cast(glm::mat3(world)));
        // The viewport gets the image's size, so that the projection read below has the same
        // aspect ratio as the captured picture.
        m_Scene->OnViewportResize(0, 0, 256, 144);

        const CaptureResult result = m_Pool->Capture(m_Scene, camera, 256, 144);
        ASSERT_TRUE(result.Ok);
        // Rows are tight at 256 pixels, so pixel(16, 1) is at byte (256 + 16) * 4 = 1088.
        auto pixel = [&](int x, int y) { return result.Data + (size_t(y) * 256 + x) * 4; };
        for (int x = 0; x < 256; x += 16)
            EXPECT_LE(std::max({pixel(x, 0)[0], pixel(x, 0)[1], pixel(x, 0)[2]}), 8) << "no sky light: the top row is dark";

        const glm::mat4 projection = camera.GetComponent<CameraComponent>().Camera.GetProjectionMatrix();
        const glm::vec4 clip = projection * view * glm::vec4(2.0f, 0.5f, 2.0f, 1.0f);
        // Dividing by w gives -1 to 1, which is mapped to pixels: x = 0 becomes column 128. The y
        // axis is turned over because rows count downwards, so y = 1 becomes row 0.
        const int x = int((clip.x / clip.w * 0.5f + 0.5f) * 256), y = int((0.5f - clip.y / clip.w * 0.5f) * 144);
        const uint8_t* pool = pixel(x, y);
        EXPECT_GT(int(pool[0]), int(pool[1]) + 20) << "the red light's pool on the slab";
    }
    // Done here and not left to TearDown, because the local asset manager must outlive the pool
    // and the scene that use its assets, and be inactive before it is shut down.
    m_Pool.reset();
    m_Scene = nullptr;
    Project::SetActiveAssetManager(nullptr);
    assets->Shutdown();
    AssetImporter::Shutdown();
}

// The scene renderer's fixture scene, captured at its own size without the painter: the sun lights the ground
// and the crate shades it.
TEST_F(GrpcCapturePoolGpuTest, CapturesTheSunlitFixtureScene)
{
    m_Painter.reset();
    const FixtureScene fixture = CreateFixtureScene();
    // The empty scene is replaced, and m_Scene then keeps the fixture's scene until TearDown has
    // reset the pool.
    m_Scene = fixture.Scene;
    const CaptureResult result = m_Pool->Capture(m_Scene, fixture.Camera, FixtureScene::Width, FixtureScene::Height);
    ASSERT_TRUE(result.Ok);
    // FixtureRegion is given no stride, so the rows must be tight: 256 * 4 = 1024 bytes.
    ASSERT_EQ(result.Stride, FixtureScene::Width * 4);
    auto region = [&](const glm::vec3& point) { return FixtureRegion(result.Data, 4, fixture.Project(point)); };

    const glm::vec3 top = FixtureRegion(result.Data, 4, {FixtureScene::Width / 2, 2});
    EXPECT_LE(std::max({top.r, top.g, top.b}), 8.0f) << "no sky light: the top row stays dark";
    const glm::vec3 lit = region({-2.5f, 0.5f, 2.0f});
    EXPECT_GT(lit.g, lit.r + 10.0f) << "sunlit ground";
    EXPECT_GT(lit.g, lit.b + 10.0f);
    const glm::vec3 shadowed = region({-0.85f, 0.5f, -0.2f});
    // Sums compare like means: with a lit sum of 300 the shadow may reach 120. No video encoding
    // lies between, so no allowance is added.
    EXPECT_LE(shadowed.r + shadowed.g + shadowed.b, 0.4f * (lit.r + lit.g + lit.b)) << "ground in the crate's shadow";
    const glm::vec3 pool = region({2.0f, 0.5f, 2.0f});
    EXPECT_GT(pool.r, pool.g + 20.0f) << "the red light's pool";
}

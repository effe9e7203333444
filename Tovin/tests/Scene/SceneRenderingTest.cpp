/*
 * Gathers and renders frames of a scene on a null device and checks what the frame received:
 * camera, lights, mesh draw lists, environment and 2D vertices. Render flushes the previous frame,
 * gathers the scene into the renderer and runs the queued commands; after that Frame and Lists
 * describe the new frame until the next Render. The fixture's renderer is immediate, so a frame's
 * 2D passes wait for the following flush, and a test that needs them flushes once more itself. Two
 * tests look further, at the device's command trace and at how long a released asset lives.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/Renderer2DReader.h"
#include "Support/SceneRendererFixtures.h"
#include "Support/StandInCalls.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {
namespace {

using StandIns::StandInRecorder;

class SceneRenderingTest : public testing::Test {
protected:
    void SetUp() override
    {
        StandInRecorder::Reset();
        m_Camera = m_Scene->CreateEntity("Camera");
        m_Camera.AddComponent<CameraComponent>();
        m_Camera.GetComponent<TransformComponent>().Translation = {0.0f, 0.0f, 10.0f};
        m_Scene->OnViewportResize(0, 0, 1920, 1080);
    }

    // One frame, whose commands the render thread then runs. The renderer is immediate: its lists and frame
    // data stay until the next frame flushes them first.
    void Render()
    {
        m_Renderer->FlushDrawList();
        m_Scene->OnRenderRuntime(m_Renderer);
        RenderCommandScope scope;
        Renderer::GetRenderCommandQueue().Execute();
    }
    // Both accessors return references into the renderer, so what they show changes with the next
    // Render; copy a value that has to outlive it.
    const SceneFrameData& Frame() const { return m_Renderer->GetFrameData(); }
    const SceneDrawLists& Lists() const { return m_Renderer->GetDrawLists(); }
    // Runs inside the initialiser of m_Renderer, while the fixture is still being built, so it is
    // static and uses no member.
    static SceneRendererSpecification ImmediateSpecification()
    {
        SceneRendererSpecification specification = Testing::TestSceneRendererSpecification(1920, 1080);
        specification.Immediate = true;
        return specification;
    }
    // A source of three submeshes with one material, registered in memory.
    static AssetHandle AddSource()
    {
        Ref<MeshSource> source = Ref<MeshSource>::Create();
        source->GetSubmeshes().resize(3);
        source->GetMaterials() = {AssetManager::AddMemoryOnlyAsset(Ref<MaterialAsset>::Create())};
        return AssetManager::AddMemoryOnlyAsset(source);
    }
    // Where the first glyph quad of a text starting with `c` begins, under the transform.
    static glm::vec3 FirstGlyphCorner(const Ref<Font>& font, uint32_t c, const glm::mat4& transform)
    {
        const FontGlyphSet& glyphs = font->GetGlyphSet();
        // The scale makes the span from descender to ascender one unit high: with an ascender of 1
        // and a descender of -0.25 it is 1 / 1.25 = 0.8. The glyph must exist in the font, because
        // the result of Find is dereferenced unchecked.
        const double fsScale = 1.0 / (glyphs.Metrics.AscenderY - glyphs.Metrics.DescenderY);
        const FontGlyph& glyph = *glyphs.Find(c);
        return glm::vec3(transform * glm::vec4(float(fsScale * glyph.PlaneLeft), float(fsScale * glyph.PlaneBottom), 0.0f, 1.0f));
    }

    // Members are built from top to bottom and destroyed in reverse: device, renderer core and
    // assets are there before the scene and its renderer are made, and go only after them.
    Testing::NullDeviceScope m_Device;
    Testing::NullRendererScope m_RendererCore;
    ScopedRuntimeAssets m_Assets;
    Ref<Scene> m_Scene = Ref<Scene>::Create("Gathered");
    Ref<SceneRenderer> m_Renderer = Testing::CreateReadySceneRenderer(ImmediateSpecification());
    Entity m_Camera;
};

TEST_F(SceneRenderingTest, LastPrimaryCameraDrawsAndNoneWarnsEveryFrame)
{
    Entity later = m_Scene->CreateEntity("Later");
    later.AddComponent<CameraComponent>();
    // Both cameras are primary by default, so position tells them apart: a view moved by -5 in x
    // is the inverse of this transform, while the camera from SetUp would give -10 in z.
    later.GetComponent<TransformComponent>().Translation = {5.0f, 0.0f, 0.0f};
    Render();
    EXPECT_EQ(Frame().Camera.View, glm::translate(glm::mat4(1.0f), glm::vec3(-5.0f, 0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(Frame().Camera.FieldOfView, 45.0f * 0.017453292f);
    EXPECT_EQ(m_Renderer->GetScene(), m_Scene);
    // The camera's projection is rebuilt for the scene's viewport.
    EXPECT_EQ(later.GetComponent<CameraComponent>().Camera.GetViewportRight(), 1920u);

    later.GetComponent<CameraComponent>().Primary = false;
    m_Camera.GetComponent<CameraComponent>().Primary = false;
    // Two frames without a camera must give two warnings, so the message is not held back after
    // the first; the count of the bare tag shows that the scene wrote nothing else.
    Testing::LogCapture log;
    Render();
    Render();
    EXPECT_EQ(log.Count("[Scene]"), 2u) << log.Text();
    EXPECT_EQ(log.Count("warning: [Scene] Scene Gathered has no active camera\n"), 2u);
    EXPECT_EQ(Frame().Camera.View, glm::mat4(1.0f)) << "no scene begun: the flushed frame's camera stays reset";
}

TEST_F(SceneRenderingTest, DirectionalLightsFillFourSlotsAndReportTheFifth)
{
    Entity parent = m_Scene->CreateEntity("Parent");
    // The vector holds Euler angles in radians, so the parent is turned by 1 radian about z,
    // enough to change x and y of a child's direction if it were applied.
    parent.GetComponent<TransformComponent>().SetRotation(glm::quat(glm::vec3(0.0f, 0.0f, 1.0f)));
    for (int i = 0; i < 3; i++) {
        Entity light = m_Scene->CreateChildEntity(parent, "Sun");
        light.AddComponent<DirectionalLightComponent>().Intensity = 2.0f;
    }
    Render();
    for (int i = 0; i < 3; i++) {
        const DirectionalLight& slot = Frame().Lights.DirectionalLights[i];
        EXPECT_NEAR(slot.Direction.x, -0.57735f, 1e-5f) << "the parent's rotation is not applied";
        EXPECT_NEAR(slot.Direction.y, -0.57735f, 1e-5f);
        EXPECT_NEAR(slot.Direction.z, -0.57735f, 1e-5f);
        EXPECT_FLOAT_EQ(slot.Intensity, 2.0f);
    }
    // Three lights leave the fourth slot at its defaults. Its shadow flag is on, so the zero
    // intensity, not the flag, shows that it is empty.
    const DirectionalLight& unused = Frame().Lights.DirectionalLights[3];
    EXPECT_EQ(unused.Direction, glm::vec3(0.0f));
    EXPECT_EQ(unused.Intensity, 0.0f);
    EXPECT_EQ(unused.ShadowAmount, 1.0f);
    EXPECT_TRUE(unused.CastShadows);

    // Six lights now compete for four slots. The three new ones, of default intensity 1, take
    // slots 0 to 2 and one older light of intensity 2 takes slot 3; the two left over share a
    // single error.
    for (int i = 0; i < 3; i++)
        m_Scene->CreateEntity("Extra").AddComponent<DirectionalLightComponent>();
    Testing::LogCapture log;
    Render();
    EXPECT_EQ(log.Count("error: "), 1u) << log.Text();
    EXPECT_EQ(log.Count("error: [Scene] More than 4 directional lights in scene!\n"), 1u) << "once per frame";
    EXPECT_FLOAT_EQ(Frame().Lights.DirectionalLights[0].Intensity, 1.0f) << "the newest light comes first";
    EXPECT_FLOAT_EQ(Frame().Lights.DirectionalLights[3].Intensity, 2.0f);
}

TEST_F(SceneRenderingTest, PointAndSpotRecordsAreCopiedByteForByte)
{
    Entity parent = m_Scene->CreateEntity("Parent");
    parent.GetComponent<TransformComponent>().Translation = {1.0f, 2.0f, 3.0f};
    Entity point = m_Scene->CreateChildEntity(parent, "Point");
    point.GetComponent<TransformComponent>().Translation = {1.0f, 0.0f, 0.0f};
    PointLightComponent& pointLight = point.AddComponent<PointLightComponent>();
    pointLight.Radiance = {0.5f, 0.25f, 1.0f};
    pointLight.Intensity = 3.0f;
    pointLight.LightSize = 0.75f;

    Entity spot = m_Scene->CreateEntity("Spot");
    spot.GetComponent<TransformComponent>().Translation = {4.0f, 5.0f, 6.0f};
    spot.GetComponent<TransformComponent>().SetRotation(glm::quat(glm::vec3(0.0f, 0.0f, glm::half_pi<float>())));
    SpotLightComponent& spotLight = spot.AddComponent<SpotLightComponent>();
    spotLight.SoftShadows = true;
    spotLight.CastsShadows = true;
    spotLight.Angle = 30.0f;

    Render();
    ASSERT_EQ(Frame().PointLights->LightCount, 1u);
    // The comparison below covers every byte, so fields not set here must hold PointLight's
    // default values in the gathered record too. The position is in world space: parent (1, 2, 3)
    // plus child (1, 0, 0).
    PointLight expectedPoint;
    expectedPoint.Position = {2.0f, 2.0f, 3.0f};
    expectedPoint.Intensity = 3.0f;
    expectedPoint.Radiance = {0.5f, 0.25f, 1.0f};
    expectedPoint.MinRadius = 1.0f;
    expectedPoint.Radius = 10.0f;
    expectedPoint.Falloff = 1.0f;
    expectedPoint.SourceSize = 0.75f;
    expectedPoint.CastsShadows = true;
    EXPECT_EQ(std::memcmp(&Frame().PointLights->Lights[0], &expectedPoint, sizeof(PointLight)), 0);

    // The spot as the scene hands it over; the renderer's copy has its shadow fields rewritten.
    ASSERT_EQ(Frame().SpotLights->LightCount, 1u);
    ASSERT_EQ(m_Scene->GetLightEnvironment().SpotLights.size(), 1u);
    const SpotLight gathered = m_Scene->GetLightEnvironment().SpotLights[0];
    EXPECT_NEAR(gathered.Direction.x, 0.0f, 1e-6f);
    // A quarter turn about z carries +x onto +y, which is the direction expected of the light.
    EXPECT_NEAR(gathered.Direction.y, 1.0f, 1e-6f);
    SpotLight expectedSpot;
    expectedSpot.Position = {4.0f, 5.0f, 6.0f};
    expectedSpot.Intensity = 1.0f;
    // Taken over from the gathered record, because the rotation may leave rounding errors that a
    // byte comparison would reject; the direction itself was checked with a tolerance above.
    expectedSpot.Direction = gathered.Direction;
    expectedSpot.AngleAttenuation = 5.0f;
    expectedSpot.Radiance = {1.0f, 1.0f, 1.0f};
    expectedSpot.Range = 10.0f;
    expectedSpot.Angle = 30.0f;
    expectedSpot.Falloff = 1.0f;
    expectedSpot.CastsShadows = true;
    EXPECT_EQ(std::memcmp(&gathered, &expectedSpot, sizeof(SpotLight)), 0);
    EXPECT_EQ(gathered.ShadowCandidate, 1u);
    EXPECT_EQ(gathered.ShadowAtlasScale, 0.5f);
}

TEST_F(SceneRenderingTest, MeshesAreSubmittedWithTheirWorldMatrix)
{
    const AssetHandle source = AddSource();
    // The source has three submeshes, but the static mesh lists only submesh 0, so one shown
    // entity makes one static draw.
    const AssetHandle staticMesh = AssetManager::AddMemoryOnlyAsset(Ref<StaticMesh>::Create(source, std::vector<uint32_t>{0}));
    Entity parent = m_Scene->CreateEntity("Parent");
    parent.GetComponent<TransformComponent>().Scale = {2.0f, 2.0f, 2.0f};
    Entity shown = m_Scene->CreateChildEntity(parent, "Shown");
    shown.GetComponent<TransformComponent>().Translation = {1.0f, 0.0f, 0.0f};
    shown.AddComponent<StaticMeshComponent>(staticMesh);
    m_Scene->CreateEntity("Hidden").AddComponent<StaticMeshComponent>(staticMesh).Visible = false;
    m_Scene->CreateEntity("Missing").AddComponent<StaticMeshComponent>(AssetHandle());
    Entity animated = m_Scene->CreateEntity("Animated");
    animated.AddComponent<SubmeshComponent>().AssetID = AssetManager::AddMemoryOnlyAsset(Ref<Mesh>::Create(source));
    animated.GetComponent<SubmeshComponent>().SubmeshIndex = 2;

    Render();
    ASSERT_EQ(Lists().StaticOpaque.size(), 1u);
    const auto& [key, submitted] = *Lists().StaticOpaque.begin();
    EXPECT_EQ(key.MeshHandle, staticMesh);
    EXPECT_EQ(submitted.InstanceCount, 1u);
    EXPECT_EQ(submitted.MeshSource->Handle, source);
    EXPECT_EQ(submitted.MaterialTable, shown.GetComponent<StaticMeshComponent>().MaterialTable);
    ASSERT_EQ(Lists().Transforms.size(), 2u) << "the shown static mesh and the submesh";
    // The parent's scale also stretches the child's offset: 1 x 2 puts the mesh at x = 2, with
    // scale 2.
    const glm::mat4 world = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(2.0f, 0.0f, 0.0f)), glm::vec3(2.0f));
    const InstanceTransform expected = InstanceTransform::FromMatrix(world);
    // The draw's instance list holds indices into the shared Transforms array, so the matrix is
    // looked up through it and the test does not depend on whether the static mesh or the submesh
    // was gathered first.
    EXPECT_EQ(std::memcmp(&Lists().Transforms[Lists().InstanceLists.at(key).Indices[0]], &expected, sizeof(InstanceTransform)), 0);
    ASSERT_EQ(Lists().Opaque.size(), 1u);
    EXPECT_EQ(Lists().Opaque.begin()->second.SubmeshIndex, 2u);
}

TEST_F(SceneRenderingTest, TileGridsPlaceOneMeshPerTile)
{
    const AssetHandle source = AddSource();
    Entity grid = m_Scene->CreateEntity("Grid");
    grid.GetComponent<TransformComponent>().Translation = {10.0f, 0.0f, 0.0f};
    grid.GetComponent<TransformComponent>().Scale = {2.0f, 1.0f, 3.0f};
    TileRendererComponent& tiles = grid.AddComponent<TileRendererComponent>();
    tiles.StaticMesh = AssetManager::AddMemoryOnlyAsset(Ref<StaticMesh>::Create(source, std::vector<uint32_t>{0}));
    tiles.Width = 3;
    tiles.Height = 2;
    tiles.Materials = {Ref<MaterialTable>::Create(1), Ref<MaterialTable>::Create(1)};
    std::array<AssetHandle, 2> materials;
    for (size_t i = 0; i < 2; i++) {
        materials[i] = AssetManager::AddMemoryOnlyAsset(Ref<MaterialAsset>::Create());
        tiles.Materials[i]->SetMaterial(0, materials[i]);
    }
    tiles.MaterialIDs = {1, 0, 1, 9, 1};

    // The counts and indices below need all six tiles, whatever the camera sees, so culling is
    // off.
    m_Renderer->GetOptions().EnableFrustumCulling = false;
    Render();
    ASSERT_EQ(Lists().Transforms.size(), 6u);
    const glm::mat4 world = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, 0.0f, 0.0f)), glm::vec3(2.0f, 1.0f, 3.0f));
    for (uint32_t r = 0; r < 2; r++)
        for (uint32_t c = 0; c < 3; c++) {
            const InstanceTransform& tile = Lists().Transforms[r * 3 + c];
            // Columns run along x and rows along z, before the grid's own scale: tile 5, at column
            // 2 and row 1, lands at (10 + 2 x 2, 0, 1 x 3) = (14, 0, 3). The w components of the
            // rows hold this translation.
            const glm::vec4 origin = world * glm::vec4(float(c), 0.0f, float(r), 1.0f);
            EXPECT_EQ(glm::vec3(tile.Rows[0].w, tile.Rows[1].w, tile.Rows[2].w), glm::vec3(origin)) << r << c;
            EXPECT_EQ(tile.Rows[0].x, world[0][0]);
        }
    // Tile i takes table ID i: 1, 0, 1, 9 (past the tables: the first), 1, and past the IDs the first.
    const AssetHandle mesh = tiles.StaticMesh;
    // The material is part of the key, so the one grid splits into two instance lists over the
    // same Transforms array.
    EXPECT_EQ(Lists().InstanceLists.at({mesh, materials[1], 0, false}).Indices, (std::vector<uint32_t>{0, 2, 4}));
    EXPECT_EQ(Lists().InstanceLists.at({mesh, materials[0], 0, false}).Indices, (std::vector<uint32_t>{1, 3, 5}));

    // A grid with no columns or no rows is empty, even with the other side above zero. The grid is
    // the only mesh in the scene, so Transforms has to be empty as well.
    for (auto [width, height] : {std::pair {0u, 2u}, std::pair {3u, 0u}}) {
        tiles.Width = width;
        tiles.Height = height;
        Render();
        EXPECT_TRUE(Lists().Transforms.empty());
    }
}

TEST_F(SceneRenderingTest, SkyLightsChooseTheEnvironment)
{
    Render();
    ASSERT_TRUE(Frame().Environment) << "no sky light: black";
    EXPECT_EQ(Frame().Environment->RadianceMap, Renderer::GetBlackCubeTexture());
    EXPECT_EQ(Frame().EnvironmentIntensity, 0.0f);
    EXPECT_EQ(Frame().SkyboxLod, 1.0f);

    Ref<Environment> first = Ref<Environment>::Create();
    Ref<Environment> second = Ref<Environment>::Create();
    // Both sky lights have a registered map, and they differ in map, so the frame shows which one
    // won. It is the earlier one, whereas among primary cameras the later one wins.
    Entity a = m_Scene->CreateEntity("A");
    SkyLightComponent& skyA = a.AddComponent<SkyLightComponent>();
    skyA.EnvironmentMap = AssetManager::AddMemoryOnlyAsset(first);
    skyA.Intensity = 2.0f;
    skyA.Lod = 3.0f;
    Entity b = m_Scene->CreateEntity("B");
    b.AddComponent<SkyLightComponent>().EnvironmentMap = AssetManager::AddMemoryOnlyAsset(second);
    Render();
    EXPECT_EQ(Frame().Environment, first) << "the first in pool order decides";
    EXPECT_EQ(Frame().EnvironmentIntensity, 2.0f);
    EXPECT_EQ(Frame().SkyboxLod, 3.0f);

    m_Scene->DestroyEntity(a);
    m_Scene->DestroyEntity(b);
    Entity dynamic = m_Scene->CreateEntity("Dynamic");
    SkyLightComponent& sky = dynamic.AddComponent<SkyLightComponent>();
    // With no map of its own, the light gets a generated one: the first Render writes its handle
    // into the component, and the second must keep it instead of building another.
    sky.EnvironmentMap = 0;
    sky.DynamicSky = true;
    Render();
    const AssetHandle generated = dynamic.GetComponent<SkyLightComponent>().EnvironmentMap;
    Render();
    EXPECT_EQ(dynamic.GetComponent<SkyLightComponent>().EnvironmentMap, generated) << "built once";
    ASSERT_TRUE(AssetManager::GetMemoryAsset(generated));
    EXPECT_EQ(Frame().Environment, AssetManager::GetMemoryAsset(generated));
    ASSERT_TRUE(Frame().Environment->RadianceMap);
    EXPECT_EQ(Frame().Environment->RadianceMap->GetSpecification().DebugName, "PreethamSky");
    EXPECT_EQ(Frame().Environment->RadianceMap, Frame().Environment->IrradianceMap);
}

TEST_F(SceneRenderingTest, SpritesAndTextsDrawIntoTheTwo2DRenderers)
{
    Entity quad = m_Scene->CreateEntity("Quad");
    quad.GetComponent<TransformComponent>().Translation = {1.0f, 2.0f, 0.0f};
    quad.AddComponent<SpriteRendererComponent>().Color = {1.0f, 0.0f, 0.0f, 1.0f};
    m_Scene->CreateEntity("Fresh").AddComponent<SpriteRendererComponent>().Texture = AssetHandle();
    Entity label = m_Scene->CreateEntity("Label");
    label.AddComponent<TextComponent>().TextString = "world";
    m_Renderer->GetDebugRenderer().DrawLine({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f});

    Render();
    const Renderer2D& world = *m_Renderer->GetRenderer2D();
    const std::vector<QuadVertex> quads = Testing::StagedQuads(world);
    ASSERT_EQ(quads.size(), 4u) << "a texture handle that names no asset draws nothing";
    // The quad is one unit wide and centred on the translation, so its first corner is (1 - 0.5, 2
    // - 0.5).
    EXPECT_EQ(quads[0].Position, glm::vec3(0.5f, 1.5f, 0.0f));
    EXPECT_EQ(quads[0].Color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(quads[0].TexIndex, 0.0f);
    const std::vector<TextVertex> glyphs = Testing::StagedGlyphs(world);
    ASSERT_EQ(glyphs.size(), 5u * 4u) << "one quad a letter of \"world\", in the default font";
    EXPECT_EQ(world.GetBatchSet(Renderer2DBatchKind::Text).GetBatches()[0].Slots[0], Font::GetDefaultFont()->GetAtlasTexture());
    EXPECT_EQ(Testing::StagedLines(world).size(), 2u) << "the debug queue is replayed";
    EXPECT_TRUE(m_Renderer->GetDebugRenderer().GetRenderQueue().empty());
    EXPECT_EQ(world.GetStatistics().DrawCalls, 0u) << "an immediate frame's 2D passes wait for its flush";
    // Render leaves the passes waiting, so this extra flush is what turns the staged quads, glyphs
    // and lines into draw calls, one for each kind.
    m_Renderer->FlushDrawList();
    EXPECT_EQ(world.GetStatistics().DrawCalls, 3u) << "quads, text and lines";
    EXPECT_EQ(world.GetTargetFramebuffer(), m_Renderer->GetExternalCompositeFramebuffer());
    EXPECT_EQ(m_Renderer->GetExternalCompositeFramebuffer()->GetImage(0), m_Renderer->GetFinalPassImage());
    EXPECT_EQ(m_Renderer->GetScreenSpaceRenderer2D()->GetStatistics().QuadCount, 0u) << "no screen-space item";

    // A rotated screen-space text: its shadow is offset on screen and unrotated.
    TransformComponent& transform = label.GetComponent<TransformComponent>();
    transform.Translation = {100.0f, 200.0f, 0.5f};
    transform.Scale = {2.0f, 3.0f, 1.0f};
    transform.SetRotation(glm::quat(glm::vec3(0.0f, 0.0f, 0.3f)));
    TextComponent& text = label.GetComponent<TextComponent>();
    text.ScreenSpace = true;
    text.DropShadow = true;
    text.ShadowDistance = 4.0f;
    Render();
    const std::vector<TextVertex> texts = Testing::StagedGlyphs(*m_Renderer->GetScreenSpaceRenderer2D());
    // Shadow and text have 5 letters of 4 vertices each, 40 in all. The shadow comes first, at 0
    // to 19, and the text starts at 20.
    ASSERT_EQ(texts.size(), 2u * 5u * 4u);
    // The shadow lies 4 further in x and 4 less in y, at (100 + 4, 200 - 4), and 0.01 further in
    // z. The distance is not multiplied by the scale, and the text's turn of 0.3 is left out.
    const glm::mat4 shadow = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(104.0f, 196.0f, 0.51f)), glm::vec3(2.0f, 3.0f, 1.0f));
    const glm::vec3 corner = FirstGlyphCorner(Font::GetDefaultFont(), 'w', shadow);
    EXPECT_NEAR(texts[0].Position.x, corner.x, 1e-4f);
    EXPECT_NEAR(texts[0].Position.y, corner.y, 1e-4f);
    EXPECT_NEAR(texts[0].Position.z, corner.z, 1e-6f);
    EXPECT_EQ(texts[0].Color, text.ShadowColor);
    EXPECT_EQ(texts[20].Color, text.Color);
    EXPECT_NE(texts[20].Position.z - texts[0].Position.z, 0.0f) << "the text itself lies under the shadow";
    EXPECT_EQ(Testing::StagedGlyphs(*m_Renderer->GetRenderer2D()).size(), 0u) << "nothing in world space now";

    // Without a final image (the render thread has not run the set-up) nothing 2D is drawn.
    m_Renderer = Ref<SceneRenderer>::Create(nullptr, Testing::TestSceneRendererSpecification(1920, 1080));
    Render();
    EXPECT_EQ(m_Renderer->GetRenderer2D()->GetStatistics().DrawCalls, 0u);
}

// An immediate renderer's owner reads the final image as soon as its flush returns: by then the 2D items
// must be on the composite, whether the owner runs its commands inline already or not.
TEST_F(SceneRenderingTest, AnImmediateFrames2DPassesAreRecordedOverItsCompositeByItsFlush)
{
    m_Scene->CreateEntity("Quad").AddComponent<SpriteRendererComponent>();
    auto* device = static_cast<rhi::null::IDevice*>(Renderer::GetDevice());
    // Runs what is waiting in the queue and hands back the device's trace. At the top of the loop
    // the result is dropped: the call is there to clear out earlier commands.
    const auto runQueue = [device] {
        RenderCommandScope scope;
        Renderer::GetRenderCommandQueue().Execute();
        return rhi::null::ToText(device->takeTrace());
    };
    for (const bool ownerInline : {false, true}) {
        SCOPED_TRACE(ownerInline ? "owner inline" : "owner queued");
        runQueue();
        if (ownerInline)
            Renderer::BeginInlineSubmission();
        // Calls the scene and the flush directly, since Render would also run the queue and hide
        // which commands the flush recorded by itself.
        m_Scene->OnRenderRuntime(m_Renderer);
        m_Renderer->FlushDrawList();
        if (ownerInline)
            Renderer::EndInlineSubmission();
        const std::string flushed = rhi::null::ToText(device->takeTrace());
        // The composite's draw is the last pass over "SceneComposite" (the first one clears it).
        const size_t composite = flushed.rfind("beginMarker \"SceneComposite\"");
        ASSERT_NE(composite, std::string::npos) << flushed;
        ASSERT_NE(flushed.find("drawIndexed", composite), std::string::npos) << flushed;
        // The first 2D pass in the whole trace and the first one after the composite must be the
        // same. Two failed searches would be equal too, so the check after this one makes sure
        // that a pass was found.
        EXPECT_EQ(flushed.find("beginMarker \"Renderer2D\""), flushed.find("beginMarker \"Renderer2D\"", composite))
            << "no 2D pass before the composite:\n" << flushed;
        const size_t quads = flushed.find("beginMarker \"Renderer2D\"", composite);
        ASSERT_NE(quads, std::string::npos) << "the sprite's pass after the composite:\n" << flushed;
        EXPECT_NE(flushed.find("drawIndexed 6 1 0 0 0", quads), std::string::npos) << flushed;
        EXPECT_EQ(runQueue().find("Renderer2D"), std::string::npos) << "nothing of the frame left for the render thread";
    }
}

TEST_F(SceneRenderingTest, DeferredReleasesOutliveTheFramesInFlight)
{
    Ref<MeshSource> source = Ref<MeshSource>::Create();
    const AssetHandle handle = AssetManager::AddMemoryOnlyAsset(source);
    // With the local reference dropped, the asset manager's hold is what keeps the asset, and the
    // weak reference shows when it dies.
    WeakRef<MeshSource> watch = source;
    source = nullptr;

    // The handle stops being valid at once, but the object has to stay, as frames in flight may
    // still use it.
    Scene::ReleaseAssetDeferred(handle);
    EXPECT_FALSE(AssetManager::IsAssetHandleValid(handle));
    const uint64_t released = Scene::GetDebugFrameCounter();
    // Frames in flight (3) plus two more gather calls keep it; the options do not matter.
    while (Scene::GetDebugFrameCounter() < released + 4) {
        // The loop ends only because this call moves the counter on. At one a call, four calls
        // keep the asset alive and the fifth, after the loop, lets it go.
        m_Scene->DrawMujocoColliders(m_Renderer, true);
        EXPECT_TRUE(watch.IsValid()) << Scene::GetDebugFrameCounter();
    }
    m_Scene->DrawMujocoColliders(m_Renderer, true);
    EXPECT_FALSE(watch.IsValid());

    // The scene is asked for its colliders with the options as they stand and again with them
    // shown in view 1; neither call may leave a draw in the two lists.
    m_Scene->CreateEntity("Box").AddComponent<BoxColliderComponent>();
    m_Scene->DrawPhysicsColliders(m_Renderer);
    m_Renderer->GetOptions().ShowPhysicsColliders = true;
    m_Renderer->GetOptions().PhysicsColliderView = 1;
    m_Scene->DrawPhysicsColliders(m_Renderer);
    EXPECT_TRUE(Lists().Collider.empty() && Lists().StaticCollider.empty()) << "no unit meshes in the player";
}

} // namespace
} // namespace Tovin

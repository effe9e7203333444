#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>

#include "Scene/SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/SceneRendererFixtures.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/MeshFactory.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/StorageBuffer.h"
#include "Tovin/Renderer/StorageBufferSet.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {
namespace {

// An immediate renderer on the null device with a camera at (0, 3, 6) looking at the origin, and box meshes.
class SceneRendererFrameTest : public testing::Test {
protected:
    SceneRendererFrameTest()
    {
        SceneRendererSpecification specification = TestSceneRendererSpecification(256, 144);
        specification.Immediate = true;
        m_Renderer = CreateReadySceneRenderer(specification);
        const glm::mat4 reversed = glm::perspectiveRH_ZO(glm::radians(45.0f), 16.0f / 9.0f, 1000.0f, 0.1f);
        const glm::mat4 standard = glm::perspectiveRH_ZO(glm::radians(45.0f), 16.0f / 9.0f, 0.1f, 1000.0f);
        m_Camera.Camera = Tovin::Camera(reversed, standard);
        m_Camera.ViewMatrix = glm::lookAtRH(glm::vec3(0.0f, 3.0f, 6.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        m_Camera.Near = 0.1f;
        m_Camera.Far = 1000.0f;
        m_Box = AssetManager::GetAsset<StaticMesh>(MeshFactory::CreateBox(glm::vec3(1.0f)));
        m_Source = AssetManager::GetAsset<MeshSource>(m_Box->GetMeshSource());
    }

    // A dynamic mesh over the box's source with its own material (rigged when asked, on a copy of the source).
    Ref<Mesh> DynamicBox(Ref<MeshSource>& source, bool rigged = false, uint32_t materialFlags = 0)
    {
        source = m_Source;
        if (rigged) {
            source = Ref<MeshSource>::Create();
            source->GetSubmeshes() = m_Source->GetSubmeshes();
            source->GetSubmeshes()[0].IsRigged = true;
            source->GetBoneInfos().resize(2);
            source->SetVertexBuffer(m_Source->GetVertexBuffer());
            source->SetIndexBuffer(m_Source->GetIndexBuffer());
            AssetManager::AddMemoryOnlyAsset(source);
        }
        Ref<Mesh> mesh = Ref<Mesh>::Create(source->Handle);
        Ref<MaterialAsset> material = Ref<MaterialAsset>::Create();
        material->GetMaterial()->SetFlags(materialFlags);
        mesh->GetMaterials()->SetMaterial(0, AssetManager::AddMemoryOnlyAsset(material));
        AssetManager::AddMemoryOnlyAsset(mesh);
        return mesh;
    }

    // The frame flushed and its commands run; the null device's trace, one call a line.
    std::string Flush()
    {
        m_Renderer->FlushDrawList();
        {
            RenderCommandScope scope;
            Renderer::GetRenderCommandQueue().Execute();
        }
        return rhi::null::ToText(static_cast<rhi::null::IDevice*>(Renderer::GetDevice())->takeTrace());
    }

    // Each stretch of the trace between a begin marker of that name (a render pass's) and its end.
    static std::vector<std::vector<std::string>> Sections(const std::string& trace, const std::string& marker)
    {
        std::vector<std::vector<std::string>> sections;
        std::istringstream in(trace);
        int depth = -1;
        for (std::string line; std::getline(in, line);) {
            if (depth < 0) {
                if (line == "beginMarker \"" + marker + "\"") {
                    depth = 0;
                    sections.emplace_back();
                }
                continue;
            }
            if (line.rfind("beginMarker", 0) == 0)
                depth++;
            else if (line == "endMarker" && depth-- == 0)
                continue;
            sections.back().push_back(line);
        }
        return sections;
    }
    // The lines of a stretch that start with the word.
    static std::vector<std::string> Lines(const std::vector<std::string>& lines, const char* word = "drawIndexed")
    {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.rfind(word, 0) == 0)
                found.push_back(line);
        return found;
    }
    // The object-index buffer as the upload lays it out from the lists: camera lists, then shadow lists.
    static std::vector<uint32_t> ExpectedObjectIndexes(const SceneDrawLists& lists, uint32_t spots)
    {
        std::vector<uint32_t> expected;
        auto append = [&](const InstanceList& list) {
            for (uint32_t index : list.Indices)
                expected.push_back(index * 3);
        };
        for (const auto& [key, list] : lists.InstanceLists)
            append(list);
        for (const auto& [key, shadow] : lists.ShadowLists) {
            for (const InstanceList& list : shadow.Cascades)
                append(list);
            for (uint32_t s = 0; s < spots; s++)
                append(shadow.Spots[s]);
        }
        return expected;
    }

    std::vector<uint32_t> ObjectIndexes(uint32_t count) const
    {
        const Ref<StorageBuffer> buffer = m_Renderer->GetResources().ObjectIndexBuffer->GetAtFrame(0);
        rhi::IDevice* device = Renderer::GetDevice();
        const auto* bytes = static_cast<const uint32_t*>(device->mapBuffer(buffer->GetHandle(), rhi::CpuAccessMode::Read));
        std::vector<uint32_t> values(bytes, bytes + count);
        device->unmapBuffer(buffer->GetHandle());
        return values;
    }

    NullRendererScope m_Core;
    ScopedRuntimeAssets m_Assets;
    Ref<Scene> m_Scene = Ref<Scene>::Create("Frame");
    Ref<SceneRenderer> m_Renderer;
    SceneRendererCamera m_Camera;
    Ref<StaticMesh> m_Box;
    Ref<MeshSource> m_Source;
};

glm::mat4 At(float x, float y = 0.0f, float z = 0.0f) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)); }

} // namespace

TEST_F(SceneRendererFrameTest, UploadLaysOutTheListsInKeyOrderAndCountsTheSavedDraws)
{
    Ref<MeshSource> source;
    const Ref<Mesh> dynamic = DynamicBox(source);
    m_Renderer->BeginScene(m_Camera);
    m_Renderer->SubmitMesh(dynamic, source, 0, nullptr, At(0.0f), {});
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, nullptr, At(1.0f));
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, nullptr, At(-1.0f));
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, nullptr, At(0.0f, 0.0f, 500.0f)); // behind the camera
    const SceneDrawLists& lists = m_Renderer->GetDrawLists();
    ASSERT_EQ(lists.Transforms.size(), 4u) << "the culled instance keeps its slot";
    uint32_t cameraIndexes = 0;
    for (const auto& [key, list] : lists.InstanceLists)
        cameraIndexes += uint32_t(list.Indices.size());
    EXPECT_EQ(cameraIndexes, 3u);
    const std::vector<uint32_t> expected = ExpectedObjectIndexes(lists, 0);
    EXPECT_GT(expected.size(), cameraIndexes) << "shadow lists follow the camera lists";
    // Offsets by key order: the static box's run and the dynamic box's, whichever handle is lower first.
    const bool staticFirst = lists.InstanceLists.begin()->first.MeshHandle == uint64_t(m_Box->Handle);
    const uint32_t staticOffset = staticFirst ? 0 : 1, dynamicOffset = staticFirst ? 2 : 0;

    const std::string trace = Flush();
    EXPECT_EQ(ObjectIndexes(uint32_t(expected.size())), expected);
    const DrawStatistics& statistics = m_Renderer->GetStatistics();
    EXPECT_EQ(statistics.DrawCallCount, 2u);
    EXPECT_EQ(statistics.MeshCount, 2u);
    EXPECT_EQ(statistics.InstanceCount, 3u);
    EXPECT_EQ(statistics.SavedDrawCount, 1u);
    EXPECT_TRUE(m_Renderer->GetDrawLists().Transforms.empty());
    EXPECT_TRUE(m_Renderer->GetDrawLists().StaticOpaque.empty());
    // The geometry pass: one instanced draw per entry (36 indices a box), each pushing its run's offset first.
    const std::vector<std::string> geometry = Sections(trace, "GeometryScene").at(0);
    EXPECT_EQ(Lines(geometry), (std::vector<std::string>{"drawIndexed 36 2 0 0 0", "drawIndexed 36 1 0 0 0"}));
    const std::vector<std::string> pushes = Lines(geometry, "setPushConstants");
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].rfind(fmt::format("setPushConstants 64 {{{:#x},", staticOffset), 0), 0u) << pushes[0];
    EXPECT_EQ(pushes[1].rfind(fmt::format("setPushConstants 64 {{{:#x},", dynamicOffset), 0), 0u) << pushes[1];
}

TEST_F(SceneRendererFrameTest, ShadowPassesDrawEachCastersOwnListsIntoItsTiles)
{
    // A sun above, and two spot lights looking down on x = -2 and x = 2 from 3 units up.
    SceneLights& lights = m_Scene->GetLightEnvironment();
    lights.DirectionalLights[0].Direction = glm::normalize(glm::vec3(0.3f, 1.0f, 0.2f));
    lights.DirectionalLights[0].Intensity = 1.0f;
    for (float x : {-2.0f, 2.0f}) {
        SpotLightRecord spot;
        spot.Position = {x, 3.0f, 0.0f};
        spot.Direction = {0.0f, 1.0f, 0.0f};
        spot.Range = 10.0f;
        spot.Angle = 120.0f;
        lights.SpotLights.push_back(spot);
    }
    m_Renderer->SetScene(m_Scene);
    m_Renderer->CascadeSplitLambda = 0.0f; // cascade 0 reaches a quarter of the depth range
    Ref<MeshSource> source, riggedSource;
    const Ref<Mesh> dynamic = DynamicBox(source);
    const Ref<Mesh> rigged = DynamicBox(riggedSource, true);
    m_Renderer->BeginScene(m_Camera);
    ASSERT_EQ(m_Renderer->GetFrameData().SpotCandidates.size(), 2u);
    // The first instance of the dynamic key lies far outside every cascade and spot; the second at the origin,
    // under both spots. The rigged caster is under both too.
    m_Renderer->SubmitMesh(dynamic, source, 0, nullptr, At(0.0f, -5000.0f), {});
    m_Renderer->SubmitMesh(dynamic, source, 0, nullptr, At(0.0f), {});
    m_Renderer->SubmitMesh(rigged, riggedSource, 0, nullptr, At(0.0f, 0.5f), {});
    const DrawKey key{dynamic->Handle, dynamic->GetMaterials()->GetMaterial(0), 0, false};
    const ShadowInstanceLists& shadow = m_Renderer->GetDrawLists().ShadowLists.at(key);
    ASSERT_EQ(shadow.Cascades[0].Indices, (std::vector<uint32_t>{1})) << "only the second instance casts";
    ASSERT_TRUE(shadow.Cascades[1].Indices.empty()) << "cascade 1 lies far down the view";
    ASSERT_EQ(shadow.Spots[0].Indices, (std::vector<uint32_t>{1}));
    ASSERT_EQ(shadow.Spots[1].Indices, (std::vector<uint32_t>{1}));
    const std::vector<SpotShadowCandidate> candidates = m_Renderer->GetFrameData().SpotCandidates;
    const std::vector<uint32_t> expected = ExpectedObjectIndexes(m_Renderer->GetDrawLists(), 2);

    const std::string trace = Flush();
    EXPECT_EQ(ObjectIndexes(uint32_t(expected.size())), expected);
    // Cascade 0: the dynamic key draws its one casting instance from its own list, the rigged key its camera
    // run; cascade 1 (which the dynamic caster misses) only the rigged run.
    const auto cascades = Sections(trace, "Dir Shadow Map");
    ASSERT_EQ(cascades.size(), 2u);
    EXPECT_EQ(Lines(cascades[0]), (std::vector<std::string>{"drawIndexed 36 1 0 0 0", "drawIndexed 36 1 0 0 0"}));
    EXPECT_EQ(Lines(cascades[1]), (std::vector<std::string>{"drawIndexed 36 1 0 0 0"}));
    // Spots: each tile's viewport, then the dynamic caster and the rigged one, once per tile.
    const std::vector<std::string> spot = Sections(trace, "SpotShadowMap").at(0);
    EXPECT_EQ(Lines(spot).size(), 4u);
    for (const SpotShadowCandidate& candidate : candidates) {
        const std::string tile = fmt::format("viewport {{{},{},{},{},0,1}} scissor {{{},{},{},{}}}", candidate.TileX,
                                             candidate.TileX + candidate.TileSize, candidate.TileY, candidate.TileY + candidate.TileSize,
                                             candidate.TileX, candidate.TileX + candidate.TileSize, candidate.TileY,
                                             candidate.TileY + candidate.TileSize);
        EXPECT_GE(std::count_if(spot.begin(), spot.end(), [&](const std::string& line) { return line.find(tile) != std::string::npos; }),
                  2)
            << tile;
    }
}

TEST_F(SceneRendererFrameTest, AQueuedFrameDrawsWhatAnImmediateOneDraws)
{
    // Every kind of list: static, selected static, dynamic, rigged and selected rigged, under the sun and a spot.
    SceneLights& lights = m_Scene->GetLightEnvironment();
    lights.DirectionalLights[0].Direction = glm::normalize(glm::vec3(0.3f, 1.0f, 0.2f));
    lights.DirectionalLights[0].Intensity = 1.0f;
    SpotLightRecord spot;
    spot.Position = {0.0f, 3.0f, 0.0f};
    spot.Direction = {0.0f, 1.0f, 0.0f};
    spot.Range = 10.0f;
    spot.Angle = 120.0f;
    lights.SpotLights.push_back(spot);
    Ref<MeshSource> source, riggedSource;
    const Ref<Mesh> dynamic = DynamicBox(source);
    const Ref<Mesh> rigged = DynamicBox(riggedSource, true);
    auto runCommands = [] {
        {
            RenderCommandScope scope;
            Renderer::GetRenderCommandQueue().Execute();
        }
        return rhi::null::ToText(static_cast<rhi::null::IDevice*>(Renderer::GetDevice())->takeTrace());
    };
    auto frame = [&](SceneRenderer& renderer) {
        runCommands(); // what came before the frame
        renderer.SetScene(m_Scene);
        renderer.BeginScene(m_Camera);
        renderer.SubmitStaticMesh(m_Box, m_Source, nullptr, At(1.0f));
        renderer.SubmitStaticMesh(m_Box, m_Source, nullptr, At(-1.0f), nullptr, true);
        renderer.SubmitMesh(dynamic, source, 0, nullptr, At(0.0f, 0.0f, 1.0f), {});
        renderer.SubmitMesh(rigged, riggedSource, 0, nullptr, At(0.0f, 0.5f), {});
        renderer.SubmitMesh(rigged, riggedSource, 0, nullptr, At(2.0f, 0.5f), {}, nullptr, true);
        renderer.EndScene();
        if (renderer.GetSpecification().Immediate)
            return Flush();
        // The flush handed its lists to the queued commands, which draw from them once they run.
        EXPECT_TRUE(renderer.GetDrawLists().StaticOpaque.empty());
        EXPECT_TRUE(renderer.GetDrawLists().InstanceLists.empty());
        return runCommands();
    };
    const std::string immediate = frame(*m_Renderer);
    SceneRendererSpecification specification = TestSceneRendererSpecification(256, 144);
    const Ref<SceneRenderer> queued = CreateReadySceneRenderer(specification);
    frame(*queued); // the first queued frame latches the resources
    const std::string trace = frame(*queued);
    EXPECT_EQ(Lines(Sections(trace, "SpotShadowMap").at(0)).size(), 5u); // one draw a key
    EXPECT_EQ(Lines(Sections(trace, "SelectedGeometry").at(0)).size(), 2u);
    // The draws with their state and push blocks, leaving out the timers (queued renderers time on the GPU)
    // and the composite's block, which holds the time.
    auto draws = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("drawIndexed", 0) == 0 || line.rfind("setGraphicsState", 0) == 0 ||
                (line.rfind("setPushConstants", 0) == 0 && line.rfind("setPushConstants 24 ", 0) != 0))
                lines.push_back(line);
        return lines;
    };
    EXPECT_EQ(draws(trace), draws(immediate));
    EXPECT_GT(draws(trace).size(), 20u);
}

} // namespace Tovin::Testing

// A table the caller edits between two submissions of one frame files the second under its new material,
// and a run of one mesh under one table files every instance under the table's material.
TEST_F(SceneRendererFrameTest, StaticSubmissionsReadTheirMaterialTablesAsTheyAreNow)
{
    Ref<MaterialAsset> casting = Ref<MaterialAsset>::Create(), shadowless = Ref<MaterialAsset>::Create();
    shadowless->GetMaterial()->SetFlags(16);
    const AssetHandle castingHandle = AssetManager::AddMemoryOnlyAsset(casting);
    const AssetHandle shadowlessHandle = AssetManager::AddMemoryOnlyAsset(shadowless);
    const Ref<MaterialTable> table = Ref<MaterialTable>::Create(1);
    table->SetMaterial(0, castingHandle);

    m_Renderer->BeginScene(m_Camera);
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, table, At(1.0f));
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, table, At(2.0f));
    table->SetMaterial(0, shadowlessHandle);
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, table, At(-1.0f));
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, nullptr, At(-2.0f)); // the mesh's own table

    const SceneDrawLists& lists = m_Renderer->GetDrawLists();
    const DrawKey castingKey{m_Box->Handle, castingHandle, 0, false}, shadowlessKey{m_Box->Handle, shadowlessHandle, 0, false};
    EXPECT_EQ(lists.InstanceLists.at(castingKey).Indices, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(lists.InstanceLists.at(shadowlessKey).Indices, (std::vector<uint32_t>{2}));
    EXPECT_EQ(lists.StaticShadow.at(castingKey).InstanceCount, 2u);
    EXPECT_EQ(lists.StaticShadow.count(shadowlessKey), 0u) << "the new material casts no shadow";
    const DrawKey ownKey{m_Box->Handle, m_Box->GetMaterials()->GetMaterial(0), 0, false};
    EXPECT_EQ(lists.InstanceLists.at(ownKey).Indices, (std::vector<uint32_t>{3}));
    EXPECT_EQ(lists.StaticOpaque.at(ownKey).MaterialTable, nullptr);
    Flush();
}

// A run of one mesh's static submissions waits to be filed, but whatever comes between them (a dynamic mesh,
// a read of the lists, an edit of the mesh's own table) sees and keeps the order of submission.
TEST_F(SceneRendererFrameTest, StaticRunsKeepTheirPlaceAmongOtherSubmissions)
{
    Ref<MeshSource> source;
    const Ref<Mesh> dynamic = DynamicBox(source);
    const AssetHandle ownMaterial = m_Box->GetMaterials()->GetMaterial(0);
    Ref<MaterialAsset> other = Ref<MaterialAsset>::Create();
    const AssetHandle otherMaterial = AssetManager::AddMemoryOnlyAsset(other);
    const DrawKey ownKey{m_Box->Handle, ownMaterial, 0, false}, otherKey{m_Box->Handle, otherMaterial, 0, false};
    const DrawKey dynamicKey{dynamic->Handle, dynamic->GetMaterials()->GetMaterial(0), 0, false};

    m_Renderer->BeginScene(m_Camera);
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, nullptr, At(1.0f));
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, nullptr, At(2.0f));
    m_Renderer->SubmitMesh(dynamic, source, 0, nullptr, At(0.0f), {});
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, nullptr, At(-1.0f));
    EXPECT_EQ(m_Renderer->GetDrawLists().InstanceLists.at(ownKey).Indices, (std::vector<uint32_t>{0, 1, 3}));
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, nullptr, At(0.0f, 0.0f, 500.0f)); // behind the camera
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, nullptr, At(-2.0f));
    m_Box->GetMaterials()->SetMaterial(0, otherMaterial);
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, nullptr, At(3.0f));
    m_Box->GetMaterials()->SetMaterial(0, ownMaterial);

    const SceneDrawLists& lists = m_Renderer->GetDrawLists();
    ASSERT_EQ(lists.Transforms.size(), 7u);
    EXPECT_EQ(lists.Transforms[4].Rows[2].w, 500.0f);
    EXPECT_EQ(lists.Transforms[5].Rows[0].w, -2.0f);
    EXPECT_EQ(lists.InstanceLists.at(ownKey).Indices, (std::vector<uint32_t>{0, 1, 3, 5}));
    EXPECT_EQ(lists.InstanceLists.at(otherKey).Indices, (std::vector<uint32_t>{6}));
    EXPECT_EQ(lists.InstanceLists.at(dynamicKey).Indices, (std::vector<uint32_t>{2}));
    EXPECT_EQ(lists.StaticOpaque.at(ownKey).InstanceCount, 4u);
    EXPECT_EQ(lists.StaticShadow.at(ownKey).InstanceCount, 5u) << "the culled instance still casts";
    Flush();
    EXPECT_EQ(m_Renderer->GetStatistics().InstanceCount, 6u);
}

// An immediate renderer may begin a scene before its owner flushes the last one: the run of static submissions
// that was open then is culled by the old camera, and the new scene's first repeat is culled by its own, so a
// later frame of the first camera finds no answer that was worked out for the second.
TEST_F(SceneRendererFrameTest, AStaticRunEndsWithItsScene)
{
    SceneRendererCamera away = m_Camera;
    away.ViewMatrix = glm::lookAtRH(glm::vec3(0.0f, 3.0f, 6.0f), glm::vec3(0.0f, 3.0f, 12.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const DrawKey key{m_Box->Handle, m_Box->GetMaterials()->GetMaterial(0), 0, false};

    m_Renderer->BeginScene(m_Camera);
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, nullptr, At(1.0f));
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, nullptr, At(2.0f));
    m_Renderer->EndScene();
    m_Renderer->BeginScene(away);
    m_Renderer->SubmitStaticMesh(m_Box, m_Source, nullptr, At(3.0f)); // behind this camera
    EXPECT_EQ(m_Renderer->GetDrawLists().StaticOpaque.at(key).InstanceCount, 2u);
    m_Renderer->EndScene();
    Flush();

    m_Renderer->BeginScene(m_Camera);
    for (float x : {1.0f, 2.0f, 3.0f})
        m_Renderer->SubmitStaticMesh(m_Box, m_Source, nullptr, At(x));
    EXPECT_EQ(m_Renderer->GetDrawLists().StaticOpaque.at(key).InstanceCount, 3u) << "every box is in front of this camera";
    m_Renderer->EndScene();
    Flush();
}

// A submission passes its objects on without references; a run whose opener was filed nowhere (culled, and
// its material casts no shadow) keeps them itself, so its waiting submissions are filed with live objects
// when the submitter has let go of them, and the frame's end lets go in turn.
TEST_F(SceneRendererFrameTest, AStaticRunKeepsItsObjectsUntilItIsFiled)
{
    Ref<StaticMesh> mesh = Ref<StaticMesh>::Create(m_Source->Handle);
    Ref<MaterialAsset> material = Ref<MaterialAsset>::Create();
    material->GetMaterial()->SetFlags(16); // casts no shadow
    mesh->GetMaterials()->SetMaterial(0, AssetManager::AddMemoryOnlyAsset(material));
    const WeakRef<StaticMesh> kept(mesh);
    const DrawKey key{mesh->Handle, mesh->GetMaterials()->GetMaterial(0), 0, false};

    m_Renderer->BeginScene(m_Camera);
    m_Renderer->SubmitStaticMesh(mesh, m_Source, nullptr, At(0.0f, 0.0f, 500.0f)); // behind the camera
    m_Renderer->SubmitStaticMesh(mesh, m_Source, nullptr, At(1.0f));
    mesh = nullptr;
    ASSERT_TRUE(kept.IsValid());
    const SceneDrawLists& lists = m_Renderer->GetDrawLists();
    ASSERT_EQ(lists.Transforms.size(), 2u);
    EXPECT_EQ(lists.InstanceLists.at(key).Indices, (std::vector<uint32_t>{1}));
    EXPECT_EQ(lists.StaticOpaque.at(key).Mesh.Raw(), kept.Lock().Raw());
    EXPECT_FALSE(lists.ShadowLists.contains(key));
    Flush();
    EXPECT_FALSE(kept.IsValid());
}

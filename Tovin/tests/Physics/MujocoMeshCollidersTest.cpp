/*
 * Builds MuJoCo scenes from entities that carry mesh colliders and checks the compiled model, the
 * log and, in one test, the simulated motion. Each test fills the fixture's scene, calls Build to
 * compile it over a floor document, then looks geoms, meshes and bodies up by names made from
 * entity ids. Hulls come from a ready hull asset, from a decomposition whose result is cached on
 * disk, or are replaced by one geom of the whole mesh. The decomposition backend is process-wide
 * state that several tests replace and the fixture's teardown resets.
 */
#include <gtest/gtest.h>

#include <mujoco/mujoco.h>

#include "Physics/DecompositionFixtures.h"
#include "Physics/MujocoTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/ConvexHullAsset.h"
#include "Tovin/Physics/Mujoco/Decomposition/ConvexDecomposition.h"
#include "Tovin/Physics/Mujoco/MjcfSpec.h"
#include "Tovin/Physics/Mujoco/MujocoCompileProgress.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Physics/Mujoco/MujocoSpecBuilder.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// A right-angled corner at the given point with three legs of length 1. The four faces are wound
// so that their normals point outwards: 0, 2, 1 gives -z and 1, 2, 3 gives (1, 1, 1). Tests that
// want a broken hull start from this and spoil one thing.
ConvexHullData Tetrahedron(glm::vec3 at)
{
    return {{at, at + glm::vec3(1, 0, 0), at + glm::vec3(0, 1, 0), at + glm::vec3(0, 0, 1)},
            {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}};
}

class MujocoMeshCollidersTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The project directory is the temporary one, so bakes are cached below m_Dir, where
        // CacheFiles counts them, and each test starts with no cache.
        Ref<Project> project = Ref<Project>::Create();
        project->Config.ProjectDirectory = m_Dir.Path();
        Project::SetActiveProject(project);
        m_Floor = AddScene(R"(<mujoco><worldbody><geom name="floor" type="plane" size="5 5 0.1"/></worldbody></mujoco>)");
    }
    void TearDown() override
    {
        // The backend outlives the test body, and one test installs a lambda that captures a local
        // by reference. Without this reset a later test would bake through a stub, or through a
        // dangling reference.
        ConvexDecomposition::SetBackendForTesting(nullptr);
        Project::SetActiveProject(nullptr);
    }

    AssetHandle AddScene(const std::string& xml)
    {
        // The counter keeps file names apart, so a second scene in the same test does not
        // overwrite the first.
        const std::filesystem::path path = m_Dir.Path() / fmt::format("scene{}.xml", m_Count++);
        WriteTextFile(path, xml);
        return AssetManager::AddMemoryOnlyAsset(Ref<MujocoSceneAsset>::Create(path));
    }
    Ref<MujocoSceneInstance> Build(MujocoCompileProgress* progress = nullptr)
    {
        // Compiles the scene as it is at this moment. An instance does not pick up components
        // added afterwards, so tests change the entity and call Build again.
        return Ref<MujocoSceneInstance>::Create(m_Floor, m_Scene.Raw(), glm::mat4(1.0f), progress, UUID(0));
    }
    // The document the builder makes of the scene's colliders, as text.
    std::string Document()
    {
        // The builder needs an instance to work with, so one is built first. The spec is then
        // parsed afresh from the floor file and filled a second time, which gives text that can be
        // searched for exact vertices and faces.
        Ref<MujocoSceneInstance> instance = Build();
        Ref<MujocoSceneAsset> asset = MujocoSceneAsset::Find(m_Floor);
        std::string error;
        std::unique_ptr<MjcfSpec> spec = MjcfSpec::Parse(asset->Path, MjcfSource::Disk(), error);
        std::vector<MujocoColliderBody> bodies;
        MujocoSpecBuilder(*spec, *m_Scene, *asset, *instance, bodies).AddSceneEntities(0);
        return spec->Write();
    }
    // A static mesh over a mesh source of the given submeshes (each a mesh of its own).
    static AssetHandle AddStaticMesh(const std::vector<DecompositionMesh>& parts)
    {
        // The parts are appended to shared vertex and index buffers. A part's indices stay
        // relative to its own first vertex; BaseVertex carries the offset.
        Ref<MeshSource> source = Ref<MeshSource>::Create();
        for (const DecompositionMesh& part : parts) {
            Submesh submesh;
            // The bases are buffer sizes before this part is appended, so they have to be read
            // ahead of the push_back loops. The index buffer holds whole triangles while BaseIndex
            // counts single indices, hence the factor 3: after a cube of 12 triangles the next
            // part starts at index 36.
            submesh.BaseVertex = uint32_t(source->GetVertices().size());
            submesh.BaseIndex = uint32_t(source->GetIndices().size() * 3);
            submesh.VertexCount = uint32_t(part.Vertices.size());
            submesh.IndexCount = uint32_t(part.Triangles.size() * 3);
            for (const glm::vec3& v : part.Vertices)
                source->GetVertices().push_back({v});
            for (const auto& t : part.Triangles)
                source->GetIndices().push_back({t[0], t[1], t[2]});
            source->GetSubmeshes().push_back(submesh);
        }
        const AssetHandle sourceHandle = AssetManager::AddMemoryOnlyAsset(source);
        return AssetManager::AddMemoryOnlyAsset(Ref<StaticMesh>::Create(sourceHandle));
    }
    Entity AddBowl(AssetHandle mesh, bool decomposition)
    {
        Entity bowl = m_Scene->CreateEntity("Bowl");
        // The second component is what asks for hulls. Without it the builder makes one geom of
        // the whole mesh.
        bowl.AddComponent<MujocoMeshColliderComponent>().StaticMesh = mesh;
        if (decomposition)
            bowl.AddComponent<PhysicsDecompositionComponent>();
        return bowl;
    }
    static std::string Uuid(Entity entity) { return std::to_string(uint64_t(entity.GetUUID())); }
    static int Id(const Ref<MujocoSceneInstance>& instance, int type, const std::string& name)
    {
        // mj_name2id returns -1 for an unknown name, so the tests read 0 or more as present and a
        // negative value as absent.
        return mj_name2id(instance->GetModel(), type, name.c_str());
    }
    std::filesystem::path CacheDirectory() const { return m_Dir.Path() / "Cache" / "Mujoco" / "Convex"; }
    size_t CacheFiles() const
    {
        // The directory does not exist until something has been cached, and iterating over a
        // missing one would throw, so that case counts as 0.
        std::error_code error;
        return std::filesystem::exists(CacheDirectory(), error)
                   ? size_t(std::distance(std::filesystem::directory_iterator(CacheDirectory()), {}))
                   : 0;
    }

    // Members are constructed from top to bottom and destroyed in reverse. The scene therefore
    // comes after the renderer, directory and asset scopes and its reference is dropped before
    // them; keep that order when adding members.
    NullRendererScope m_Renderer;
    TempDirectory m_Dir;
    int m_Count = 0;
    ScopedRuntimeAssets m_Assets;
    Ref<Scene> m_Scene = Ref<Scene>::Create("Mujoco");
    AssetHandle m_Floor = 0;
};

// The tray, its box and a run of 2 s at 500 Hz: the box's height at the end (MuJoCo z, engine y).
double DropBoxInto(const Ref<MujocoSceneInstance>& instance, Entity box, glm::dvec2* where = nullptr)
{
    // The step count is fixed, so it amounts to 2 s only with a timestep of 0.002. It steps the
    // instance's own data, so a second call would carry on from where the first one ended.
    const mjModel* model = instance->GetModel();
    mjData* data = instance->GetData();
    for (int step = 0; step < 1000; ++step)
        mj_step(model, data);
    const int body = MujocoSpecBuilder::FindBody(model, box.GetUUID());
    if (where)
        *where = {data->xpos[3 * body], data->xpos[3 * body + 1]};
    // xpos holds three numbers per body, so index 3 * body + 2 is z. mj_step computes it before
    // integrating, which leaves it one step behind qpos; that does not matter for a box at rest.
    return data->xpos[3 * body + 2];
}

} // namespace

TEST_F(MujocoMeshCollidersTest, HullPartsBecomeMeshGeomsScaledByTheEntity)
{
    Ref<ConvexHullAsset> hulls = ConvexHullAsset::Create();
    hulls->Hulls = {Tetrahedron({0, 0, 0}), Tetrahedron({2, 0, 0}), Tetrahedron({4, 0, 0})};
    Entity rock = m_Scene->CreateEntity("Rock");
    rock.GetComponent<TransformComponent>().Scale = {2.0f, 1.0f, 1.0f};
    rock.AddComponent<MujocoMeshColliderComponent>().ConvexHullAsset = AssetManager::AddMemoryOnlyAsset(hulls);
    rock.AddComponent<MujocoJointComponent>().Type = MujocoJointComponent::Free;

    LogCapture log;
    Ref<MujocoSceneInstance> instance = Build();
    ASSERT_TRUE(instance->HasSimulation()) << log.Text();
    const std::string id = Uuid(rock);
    // The first part takes the plain name and the following ones count from _1. Geom and mesh
    // share the suffix, so comparing geom_dataid with the mesh id shows that each part refers to
    // its own mesh.
    for (const char* suffix : {"", "_1", "_2"}) {
        const int geom = Id(instance, mjOBJ_GEOM, "mirel_geom_" + id + suffix);
        ASSERT_GE(geom, 0) << suffix;
        EXPECT_EQ(instance->GetModel()->geom_type[geom], mjGEOM_MESH);
        EXPECT_EQ(instance->GetModel()->geom_dataid[geom], Id(instance, mjOBJ_MESH, "mirel_mesh_" + id + suffix));
    }
    EXPECT_FALSE(log.Contains("PhysicsDecompositionComponent")) << "a hull asset needs none";
    // The document's vertices: x doubled by the entity's scale, the third part from x = 8.
    EXPECT_NE(Document().find("vertex=\"8 0 0 10 0 0 8 1 0 8 0 1\""), std::string::npos) << Document();

    // A box collider on the entity takes the plain name; the parts the next free suffixes.
    rock.AddComponent<MujocoBoxColliderComponent>();
    instance = Build();
    ASSERT_TRUE(instance->HasSimulation());
    EXPECT_EQ(instance->GetModel()->geom_type[Id(instance, mjOBJ_GEOM, "mirel_geom_" + id)], mjGEOM_BOX);
    // With the plain name taken by the box, the three parts move to _1, _2 and _3, so _3 is the
    // last of them.
    EXPECT_EQ(instance->GetModel()->geom_type[Id(instance, mjOBJ_GEOM, "mirel_geom_" + id + "_3")], mjGEOM_MESH);
}

TEST_F(MujocoMeshCollidersTest, PartsMujocoWouldRefuseAreSkipped)
{
    // Four hulls with one defect each surround a good one at position 1, which shows that a bad
    // part is dropped without losing the entity or the compile.
    Ref<ConvexHullAsset> hulls = ConvexHullAsset::Create();
    ConvexHullData pastEnd = Tetrahedron({2, 0, 0});
    // Four vertices allow indices 0 to 3. This changes the second corner of the second face from 1
    // to 9.
    pastEnd.Indices[4] = 9;
    // All four points lie in the plane z = 0, so the faces add up to a volume of zero although
    // there are enough vertices and the indices are in range.
    ConvexHullData flat{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, Tetrahedron({0, 0, 0}).Indices};
    ConvexHullData twice = Tetrahedron({4, 0, 0});
    // Both copies run the edge from 0 to 2 in the same direction, whereas a closed, consistently
    // wound surface runs an edge once each way.
    twice.Indices[3] = 0, twice.Indices[4] = 2, twice.Indices[5] = 1; // the first face again
    hulls->Hulls = {pastEnd, Tetrahedron({0, 0, 0}), flat, twice, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}}};
    Entity rock = m_Scene->CreateEntity("Rock");
    rock.AddComponent<MujocoMeshColliderComponent>().ConvexHullAsset = AssetManager::AddMemoryOnlyAsset(hulls);

    LogCapture log;
    Ref<MujocoSceneInstance> instance = Build();
    ASSERT_TRUE(instance->HasSimulation()) << log.Text();
    // The number in a message is the position in Hulls, counting skipped parts too. Geom names
    // count only the parts that were kept, so the hull at position 1 gets the plain name.
    for (const char* message : {"Convex hull 0 of 'Rock' skipped: index 9 past 4 vertices",
                                "Convex hull 2 of 'Rock' skipped: faces enclose no volume",
                                "Convex hull 3 of 'Rock' skipped: faces have inconsistent orientation",
                                "Convex hull 4 of 'Rock' skipped: fewer than 4 vertices"})
        EXPECT_TRUE(log.Contains(message)) << message << "\n" << log.Text();
    EXPECT_GE(Id(instance, mjOBJ_GEOM, "mirel_geom_" + Uuid(rock)), 0);
    // The absent _1 shows that none of the four bad hulls became a geom.
    EXPECT_LT(Id(instance, mjOBJ_GEOM, "mirel_geom_" + Uuid(rock) + "_1"), 0);
}

TEST_F(MujocoMeshCollidersTest, ABakeIsCachedForTheNextBuild)
{
    Entity bowl = AddBowl(AddStaticMesh({Tray()}), true);
    LogCapture first;
    Ref<MujocoSceneInstance> instance = Build();
    ASSERT_TRUE(instance->HasSimulation()) << first.Text();
    EXPECT_TRUE(first.Contains("warning: [Mujoco] No cached convex mesh collider found for 'Bowl'; baking at runtime."));
    EXPECT_GE(Id(instance, mjOBJ_GEOM, "mirel_geom_" + Uuid(bowl) + "_1"), 0) << "several parts";
    // All parts of the bowl share one cache file, although the model has several geoms for them.
    EXPECT_EQ(CacheFiles(), 1u);

    int calls = 0;
    // This stub counts its calls and returns no hulls. If the second build baked again, the count
    // would rise and the _1 geom would be gone, so the geom found below can only come from the
    // cache.
    ConvexDecomposition::SetBackendForTesting([&](const DecompositionMesh&, const ConvexDecompositionSettings&,
                                                  ConvexDecompositionProgress*, const std::atomic<bool>*, int32_t, int32_t) {
        ++calls;
        return std::vector<ConvexHullData>{};
    });
    LogCapture second;
    instance = Build();
    ASSERT_TRUE(instance->HasSimulation());
    EXPECT_FALSE(second.Contains("No cached convex mesh collider")) << second.Text();
    EXPECT_EQ(calls, 0);
    EXPECT_GE(Id(instance, mjOBJ_GEOM, "mirel_geom_" + Uuid(bowl) + "_1"), 0);
}

TEST_F(MujocoMeshCollidersTest, WithoutHullsOneGeomHoldsTheWholeMesh)
{
    // An empty result is not an error: the build goes on with one geom of the raw mesh. Nothing is
    // written to the cache either, as the count of 0 below shows.
    ConvexDecomposition::SetBackendForTesting([](const DecompositionMesh&, const ConvexDecompositionSettings&,
                                                 ConvexDecompositionProgress*, const std::atomic<bool>*, int32_t, int32_t) {
        return std::vector<ConvexHullData>{};
    });
    Entity bowl = AddBowl(AddStaticMesh({UnitCube()}), true);
    LogCapture log;
    Ref<MujocoSceneInstance> instance = Build();
    ASSERT_TRUE(instance->HasSimulation()) << log.Text();
    EXPECT_TRUE(log.Contains("No convex hulls for 'Bowl' (fromCache=false, isRuntime=true). Falling back to single mesh geom."))
        << log.Text();
    EXPECT_FALSE(log.Contains("has no PhysicsDecompositionComponent"));
    EXPECT_GE(Id(instance, mjOBJ_GEOM, "mirel_geom_" + Uuid(bowl)), 0);
    EXPECT_EQ(CacheFiles(), 0u);

    // No decomposition component: one mesh of both submeshes' triangles.
    m_Scene->DestroyEntity(bowl);
    // The second cube is moved 2 along x, so the submeshes differ in their vertices. The old bowl
    // is gone by now, which leaves a single face list in the document.
    DecompositionMesh moved = UnitCube();
    for (glm::vec3& v : moved.Vertices)
        v.x += 2.0f;
    Entity two = AddBowl(AddStaticMesh({UnitCube(), moved}), false);
    LogCapture single;
    instance = Build();
    ASSERT_TRUE(instance->HasSimulation()) << single.Text();
    EXPECT_TRUE(single.Contains("Entity 'Bowl' has no PhysicsDecompositionComponent — falling back to single raw mesh geom "
                                "(MuJoCo will auto-convex-hull)."));
    const std::string document = Document();
    const size_t face = document.find("face=\"");
    ASSERT_NE(face, std::string::npos);
    // The opening text of the attribute is 6 characters long, so the list runs from face + 6 to
    // the next quote. Indices are separated by single spaces, so spaces plus one gives their
    // number: 2 cubes of 12 triangles with 3 corners make 72.
    const std::string faces = document.substr(face + 6, document.find('"', face + 6) - face - 6);
    EXPECT_EQ(std::count(faces.begin(), faces.end(), ' ') + 1, 2 * 12 * 3) << "both submeshes";
    EXPECT_GE(Id(instance, mjOBJ_GEOM, "mirel_geom_" + Uuid(two)), 0);
}

TEST_F(MujocoMeshCollidersTest, TheProgressRecordShowsTheBakeAndEndsIt)
{
    // The exception leaves the backend in the middle of a bake and has to reach the caller of
    // Build. IsBaking must be cleared on that path as well, while the item name stays on the last
    // entity.
    ConvexDecomposition::SetBackendForTesting([](const DecompositionMesh&, const ConvexDecompositionSettings&,
                                                 ConvexDecompositionProgress*, const std::atomic<bool>*, int32_t,
                                                 int32_t) -> std::vector<ConvexHullData> { throw std::runtime_error("kit"); });
    AddBowl(AddStaticMesh({UnitCube()}), true);
    MujocoCompileProgress progress;
    EXPECT_THROW(Build(&progress), std::runtime_error);
    EXPECT_FALSE(progress.IsBaking);
    EXPECT_EQ(progress.GetCurrentItemName(), "Bowl");
}

// Mesh colliders with mesh data get bodies; without, the entity gets none and a collider below it attaches
// as below a plain entity.
TEST_F(MujocoMeshCollidersTest, EntitiesWithoutMeshDataGetNoBody)
{
    const AssetHandle cube = AddStaticMesh({UnitCube()});
    for (const bool withMesh : {true, false}) {
        Ref<Scene> scene = Ref<Scene>::Create("Mujoco");
        // A new scene for each round, so the entities of the first round do not appear in the
        // second build.
        m_Scene = scene;
        Entity jointed = m_Scene->CreateEntity("Rock");
        jointed.AddComponent<MujocoMeshColliderComponent>().StaticMesh = withMesh ? cube : AssetHandle(0);
        jointed.AddComponent<MujocoJointComponent>().Type = MujocoJointComponent::Free;
        Entity welded = m_Scene->CreateEntity("Statue");
        welded.AddComponent<MujocoMeshColliderComponent>().StaticMesh = withMesh ? cube : AssetHandle(0);
        Entity below = m_Scene->CreateChildEntity(jointed, "Pebble");
        below.GetComponent<TransformComponent>().Translation = {0.0f, 3.0f, 0.0f};
        below.AddComponent<MujocoBoxColliderComponent>();
        below.AddComponent<MujocoJointComponent>().Type = MujocoJointComponent::Free;

        LogCapture log;
        Ref<MujocoSceneInstance> instance = Build();
        ASSERT_TRUE(instance->HasSimulation()) << log.Text();
        const mjModel* model = instance->GetModel();
        for (Entity entity : {jointed, welded}) {
            const std::string warning = fmt::format("Mesh collider of entity '{}' ({}) has no mesh data; entity skipped",
                                                    entity.Name(), Uuid(entity));
            // The body's presence and the warning are opposites: with mesh data there is a body
            // and no warning, without it a warning and no body.
            EXPECT_EQ(MujocoSpecBuilder::FindBody(model, entity.GetUUID()) >= 0, withMesh) << entity.Name();
            EXPECT_EQ(log.Contains(warning), !withMesh) << log.Text();
        }
        const int pebble = MujocoSpecBuilder::FindBody(model, below.GetUUID());
        ASSERT_GT(pebble, 0);
        // Body 0 is the world in MuJoCo. Pebble hangs below another body when Rock has one, and
        // directly below the world when Rock was skipped; it is not lost with its parent.
        EXPECT_EQ(model->body_parentid[pebble] == 0, !withMesh);
    }
}

// The tray as a static mesh collider: decomposed, a box dropped into it rests on its floor inside the
// walls, where it rests in the same scene written for MuJoCo from five boxes; one mesh geom of the whole
// tray is its hull, and the box rests on its top.
TEST_F(MujocoMeshCollidersTest, ABoxRestsInsideTheDecomposedTray)
{
    MujocoTaskSettings& settings = m_Scene->GetSettings().MujocoSettings;
    settings.Mode = 2;
    settings.Substeps = 1;
    settings.Task.Runner.ID = 255;
    // 500 Hz with one substep gives a timestep of 1 / 500 = 0.002 s, checked below, which
    // DropBoxInto relies on for its 2 s.
    settings.Task.Runner.Frequency = 500.0;
    const AssetHandle tray = AddStaticMesh({Tray()});
    Entity box = m_Scene->CreateEntity("BowlCrate");
    // The engine is y-up, so this is (0.3, -0.3, 0.6) in MuJoCo. The bounds further down allow 0.2
    // to each side of the drop point.
    box.GetComponent<TransformComponent>().Translation = {0.3f, 0.6f, 0.3f};
    box.GetComponent<TransformComponent>().Scale = glm::vec3(0.1f);
    box.AddComponent<MujocoBoxColliderComponent>();
    box.AddComponent<MujocoJointComponent>().Type = MujocoJointComponent::Free;

    Entity bowl = AddBowl(tray, true);
    Ref<MujocoSceneInstance> decomposed = Build();
    ASSERT_TRUE(decomposed->HasSimulation());
    EXPECT_NEAR(decomposed->GetModel()->opt.timestep, 0.002, 1e-12);
    glm::dvec2 where;
    const double height = DropBoxInto(decomposed, box, &where);

    char error[1000];
    // The reference runs on plain MuJoCo without the builder. Model and data are raw allocations
    // that have to be freed by hand.
    mjModel* model = mj_loadXML(MujocoData("TrayOfBoxes.xml").c_str(), nullptr, error, sizeof(error));
    ASSERT_NE(model, nullptr) << error;
    mjData* data = mj_makeData(model);
    for (int step = 0; step < 1000; ++step)
        mj_step(model, data);
    const int crate = mj_name2id(model, mjOBJ_BODY, "crate");
    const double raw = data->xpos[3 * crate + 2];
    mj_deleteData(data);
    mj_deleteModel(model);
    EXPECT_NEAR(raw, 0.1, 0.01);
    EXPECT_NEAR(height, raw, 0.01);
    // Inside the walls: MuJoCo x is the engine's x, y the engine's -z.
    EXPECT_GT(where.x, 0.1);
    EXPECT_LT(where.x, 0.5);
    EXPECT_GT(where.y, -0.5);
    EXPECT_LT(where.y, -0.1);

    // Build reads the box's transform again, so it drops from the same height. The hull closes the
    // tray's opening, and the box ends at 0.25 instead of 0.1.
    bowl.RemoveComponentIfExists<PhysicsDecompositionComponent>();
    Ref<MujocoSceneInstance> hull = Build();
    ASSERT_TRUE(hull->HasSimulation());
    EXPECT_NEAR(DropBoxInto(hull, box), 0.25, 0.01);
}

/*
 * Tests how a MujocoSceneInstance is built from an asset plus the scene's collider entities, and
 * how the two sides stay in step while it runs. Build compiles the model and writes runtime ids
 * into the collider components; Instantiate then links or creates an entity for geoms, bodies and
 * sites. A frame is SyncFromEntities, a simulation call and SyncToEntities, in that order. The
 * task settings and the arena limit are read during a build, so tests set them first. Other tests
 * cover failed builds, which must keep the old model, and compare a run with plain MuJoCo step by
 * step.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <mujoco/mujoco.h>
#include <yaml-cpp/yaml.h>

#include "Physics/MujocoTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Physics/Mujoco/MujocoArena.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Physics/Mujoco/MujocoSpecBuilder.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class MujocoSceneInstanceTest : public testing::Test {
protected:
    // The first scene of a test is written to scene0.xml, a name that FailedRebuildsKeepTheModel
    // relies on.
    AssetHandle AddScene(const std::string& xml)
    {
        const std::filesystem::path path = m_Dir.Path() / fmt::format("scene{}.xml", m_Count++);
        WriteTextFile(path, xml);
        return AssetManager::AddMemoryOnlyAsset(Ref<MujocoSceneAsset>::Create(path));
    }
    AssetHandle AddFixture(const std::string& name)
    {
        return AssetManager::AddMemoryOnlyAsset(Ref<MujocoSceneAsset>::Create(MujocoData(name)));
    }
    // Without a root entity the instance gets UUID 0. The scene is passed as it stands, so
    // entities have to be set up before this call to become part of the model.
    Ref<MujocoSceneInstance> Build(AssetHandle asset, Entity root = {}, const glm::mat4& rootTransform = glm::mat4(1.0f))
    {
        return Ref<MujocoSceneInstance>::Create(asset, m_Scene.Raw(), rootTransform, nullptr,
                                                root.IsValid() ? root.GetUUID() : UUID(0));
    }
    // Gives -1 for a name the model does not have, which tests use to show that a geom is absent.
    static int Geom(const Ref<MujocoSceneInstance>& instance, const std::string& name)
    {
        return mj_name2id(instance->GetModel(), mjOBJ_GEOM, name.c_str());
    }
    // Bodies, geoms and joints made from entities carry the decimal UUID in their names, which is
    // how tests find them.
    static std::string Uuid(Entity entity) { return std::to_string(uint64_t(entity.GetUUID())); }
    // Changes the scene's settings, not an instance, so it takes effect on the next Build.
    void SetTask(int32_t mode, int32_t substeps, double frequency)
    {
        MujocoTaskSettings& settings = m_Scene->GetSettings().MujocoSettings;
        settings.Mode = mode;
        settings.Substeps = substeps;
        settings.Task.Runner.ID = 255;
        settings.Task.Runner.Frequency = frequency;
    }

    // Visuals of the scene's own geoms carry materials, which need the shader library.
    NullRendererScope m_Renderer;
    TempDirectory m_Dir;
    int m_Count = 0;
    ScopedRuntimeAssets m_Assets;
    // Declared last and so destroyed first, while the assets, the directory and the renderer above
    // still exist.
    Ref<Scene> m_Scene = Ref<Scene>::Create("Mujoco");
};

constexpr const char* Floor = R"(<mujoco><worldbody><geom name="floor" type="plane" size="5 5 0.1"/></worldbody></mujoco>)";

} // namespace

TEST_F(MujocoSceneInstanceTest, CollidersBecomeBodiesAndGeoms)
{
    const AssetHandle floor = AddScene(Floor);
    // Built before there are any colliders, to show that the generated name prefix comes from
    // entities alone.
    Ref<MujocoSceneInstance> bare = Build(floor);
    ASSERT_TRUE(bare->HasSimulation());
    for (int i = 0; i < bare->GetModel()->nbody; i++) {
        const char* name = mj_id2name(bare->GetModel(), mjOBJ_BODY, i);
        // mj_id2name gives null for a body without a name, and a std::string must not be made from
        // null, so the pointer is tested first.
        EXPECT_FALSE(name && std::string(name).starts_with("mirel_"));
    }

    Entity box = m_Scene->CreateEntity("Box");
    // Three different factors, so that a swapped axis shows. They give half sizes (1, 2, 3),
    // expected below as (1, 3, 2) because the geom's own Z runs along the entity's Y. The geom's
    // turn of -90 degrees about X makes up for the swap.
    box.GetComponent<TransformComponent>().Scale = {2.0f, 4.0f, 6.0f};
    box.AddComponent<MujocoBoxColliderComponent>().Density = 800.0f;
    box.AddComponent<MujocoSphereColliderComponent>();
    Entity sphere = m_Scene->CreateEntity("Sphere");
    sphere.GetComponent<TransformComponent>().Scale = {1.0f, 3.0f, 2.0f};
    sphere.AddComponent<MujocoSphereColliderComponent>().Radius = 0.5f;
    sphere.AddComponent<MujocoJointComponent>().Type = MujocoJointComponent::Free;
    Entity capsule = m_Scene->CreateEntity("Capsule");
    capsule.GetComponent<TransformComponent>().Scale = {2.0f, 3.0f, 4.0f};
    capsule.AddComponent<MujocoCapsuleColliderComponent>() = {500.0f, 0.25f, 1.0f};
    // Has no collider, so Arm must look past it to Capsule for its parent body while still
    // counting this entity's offset.
    Entity offset = m_Scene->CreateChildEntity(capsule, "Offset");
    offset.GetComponent<TransformComponent>().Translation = {0.0f, 2.0f, 0.0f};
    Entity arm = m_Scene->CreateChildEntity(offset, "Arm");
    arm.GetComponent<TransformComponent>().Translation = {1.0f, 0.0f, 0.0f};
    arm.AddComponent<MujocoCylinderColliderComponent>();
    // MuJoCo accepts free joints only on bodies directly below the world, and Arm becomes a child
    // of Capsule's body.
    arm.AddComponent<MujocoJointComponent>().Type = MujocoJointComponent::Free;

    LogCapture log;
    Ref<MujocoSceneInstance> instance = Build(floor);
    ASSERT_TRUE(instance->HasSimulation()) << log.Text();
    const mjModel* model = instance->GetModel();
    // The first geom of an entity carries the plain name; further ones get a numbered suffix. Both
    // collider components of the box record the first one's id.
    const int boxGeom = Geom(instance, "mirel_geom_" + Uuid(box));
    ASSERT_GE(boxGeom, 0);
    EXPECT_EQ(std::vector<double>(model->geom_size + 3 * boxGeom, model->geom_size + 3 * boxGeom + 3),
              (std::vector<double>{1.0, 3.0, 2.0}));
    EXPECT_NEAR(model->geom_quat[4 * boxGeom], 0.70710677, 1e-7);
    EXPECT_NEAR(model->geom_quat[4 * boxGeom + 1], -0.70710677, 1e-7);
    EXPECT_GE(Geom(instance, "mirel_geom_" + Uuid(box) + "_1"), 0) << "the second geom of an entity";
    EXPECT_EQ(box.GetComponent<MujocoBoxColliderComponent>().RuntimeGeomID, boxGeom);
    EXPECT_EQ(box.GetComponent<MujocoSphereColliderComponent>().RuntimeGeomID, boxGeom) << "the unsuffixed first geom";
    // The density of 800 is not used here: a body without a joint cannot move, so it is expected
    // to weigh nothing.
    EXPECT_EQ(model->body_mass[model->geom_bodyid[boxGeom]], 0.0) << "no joint: no mass";

    // A sphere cannot be stretched, so the largest scale counts: 0.5 * 3 = 1.5.
    EXPECT_EQ(model->geom_size[3 * Geom(instance, "mirel_geom_" + Uuid(sphere))], 1.5);
    const int capsuleGeom = Geom(instance, "mirel_geom_" + Uuid(capsule));
    // The radius is 0.25 * 4, using the larger of the X and Z scales, and the half length is 1.0 *
    // 3 from the Y scale.
    EXPECT_EQ(model->geom_size[3 * capsuleGeom], 1.0);
    EXPECT_EQ(model->geom_size[3 * capsuleGeom + 1], 3.0);

    const int freeJoint = mj_name2id(model, mjOBJ_JOINT, ("mirel_joint_" + Uuid(sphere)).c_str());
    ASSERT_GE(freeJoint, 0);
    EXPECT_EQ(model->jnt_type[freeJoint], mjJNT_FREE);
    EXPECT_TRUE(log.Contains("MuJoCo does not support free joints on child bodies. Skipping joint creation for entity 'Arm'"));

    // Placed relative to the collider ancestor, in its body frame (the entity's own axes): the offsets (1, 0, 0)
    // and (0, 2, 0) scaled by the capsule's (2, 3, 4).
    const int armBody = arm.GetComponent<MujocoCylinderColliderComponent>().RuntimeBodyID;
    // Body 0 is the world, so a collider that got a body of its own has an id above zero.
    ASSERT_GT(armBody, 0);
    EXPECT_EQ(model->body_parentid[armBody], capsule.GetComponent<MujocoCapsuleColliderComponent>().RuntimeBodyID);
    EXPECT_NEAR(model->body_pos[3 * armBody], 2.0, 1e-6);
    EXPECT_NEAR(model->body_pos[3 * armBody + 1], 6.0, 1e-6);
    EXPECT_NEAR(model->body_pos[3 * armBody + 2], 0.0, 1e-5);
}

// The scene reader builds each root at its world placement; the start's bake keeps that instance and
// builds only a root that has none.
TEST_F(MujocoSceneInstanceTest, EachRootIsCompiledOncePerStart)
{
    const AssetHandle floor = AddScene(Floor);
    // The doubled braces are fmt's escape for single ones; the remaining {} takes the asset's
    // handle.
    SceneSerializer::DeserializeEntities(YAML::Load(fmt::format(R"([
        {{Entity: 1, TagComponent: {{Tag: Robot}}, MujocoSceneComponent: {{MujocoScene: {}}},
         TransformComponent: {{Position: [5, 0, 0], Rotation: [0, 0, 0], Scale: [1, 1, 1]}}}}])",
                                                                uint64_t(floor))),
                                         m_Scene, nullptr);
    Entity read = m_Scene->GetEntityMap().at(UUID(1));
    const Ref<MujocoSceneInstance> built = read.GetComponent<MujocoSceneComponent>().Instance;
    ASSERT_TRUE(built);
    EXPECT_EQ(built->GetCompileCount(), 1u);
    // The position read from the file has already reached the instance, although the transform
    // stands after the scene component in the text.
    EXPECT_EQ(built->RootOffset, glm::vec3(5.0f, 0.0f, 0.0f));
    // Added by code and not by the reader, so it has no instance until the bake.
    Entity added = m_Scene->CreateEntity("Added");
    added.AddComponent<MujocoSceneComponent>().MujocoScene = floor;

    m_Scene->BakeMujocoInstances();
    // Compares the reference and not just the count: a replacement would have a compile count of 1
    // as well.
    EXPECT_EQ(read.GetComponent<MujocoSceneComponent>().Instance, built);
    EXPECT_EQ(built->GetCompileCount(), 1u);
    const Ref<MujocoSceneInstance> baked = added.GetComponent<MujocoSceneComponent>().Instance;
    ASSERT_TRUE(baked);
    EXPECT_EQ(baked->GetCompileCount(), 1u);
    EXPECT_EQ(m_Scene->GetMujocoSceneInstances().size(), 2u);
}

TEST_F(MujocoSceneInstanceTest, TimestepFollowsTheMujocoTask)
{
    const AssetHandle pendulum = AddFixture("Pendulum.xml");
    struct Case {
        int32_t Mode, Substeps;
        double Frequency, Timestep;
    };
    // Mode 2 divides the task's period by the substeps: 1 / 50 / 4 = 0.005. Modes 0 and 1 ignore
    // the substeps and take 1 / 50 = 0.02. A frequency or substep count of zero cannot be divided
    // by, and the timestep stays at 0.01.
    const Case cases[] = {{2, 4, 50.0, 0.005}, {0, 4, 50.0, 0.02}, {1, 4, 50.0, 0.02}, {2, 4, 0.0, 0.01}, {2, 0, 50.0, 0.01}};
    for (const Case& c : cases) {
        SetTask(c.Mode, c.Substeps, c.Frequency);
        LogCapture log;
        Ref<MujocoSceneInstance> instance = Build(pendulum);
        EXPECT_DOUBLE_EQ(instance->GetModel()->opt.timestep, c.Timestep) << c.Mode << " " << c.Substeps;
        EXPECT_EQ(log.Contains("Set model timestep to 0.005"), c.Timestep == 0.005);
    }
    char error[1000];
    mjModel* raw = mj_loadXML(MujocoData("Pendulum.xml").c_str(), nullptr, error, sizeof(error));
    ASSERT_NE(raw, nullptr);
    // nstack counts doubles, so the extra 8,000,000 are 64 MB on top of what the model asks for.
    EXPECT_EQ(Build(pendulum)->GetModel()->nstack, raw->nstack + 8'000'000);
    mj_deleteModel(raw);
}

TEST_F(MujocoSceneInstanceTest, ArenasAboveTheLimitAreRefused)
{
    // 40,000 world geoms and 480 DOFs: the formula alone asks 3.7 GB.
    EXPECT_EQ(MujocoArena::ToMB(MujocoArena::Bytes(40'000, 480, 0)), 3'687u);
    // This goes through the arithmetic alone; no model of that size is built.
    EXPECT_FALSE(MujocoArena::WithinLimit(MujocoArena::Bytes(40'000, 480, 0)));
    EXPECT_EQ(MujocoArena::GetLimitMB(), 256u);

    char error[1000];
    mjModel* raw = mj_loadXML(MujocoData("Pendulum.xml").c_str(), nullptr, error, sizeof(error));
    ASSERT_NE(raw, nullptr);
    // The same sum as an instance makes, in bytes: the stack's doubles times 8, plus the added
    // 64,000,000.
    const uint64_t needed = MujocoArena::ToMB(uint64_t(raw->nstack) * 8 + 64'000'000);
    mj_deleteModel(raw);
    // The limit is shared by the whole process. Restoring it in a destructor also covers an early
    // return, so that later tests do not inherit a small one.
    struct RestoreLimit {
        ~RestoreLimit() { MujocoArena::SetLimitMB(MujocoArena::DefaultLimitMB); }
    } restore;
    const AssetHandle pendulum = AddFixture("Pendulum.xml");
    // One below and exactly at the need: the limit itself is still allowed.
    for (const uint64_t limit : {needed - 1, needed}) {
        MujocoArena::SetLimitMB(limit);
        LogCapture log;
        Ref<MujocoSceneInstance> instance = Build(pendulum);
        const std::string refusal = fmt::format("MuJoCo model 'Pendulum' needs a {} MB arena, above the {} MB limit", needed, limit);
        EXPECT_EQ(instance->HasSimulation(), limit == needed) << log.Text();
        EXPECT_EQ(log.Contains(refusal), limit != needed) << log.Text();
    }
}

TEST_F(MujocoSceneInstanceTest, FailedRebuildsKeepTheModel)
{
    LogCapture log;
    // No asset has this handle, so the instance exists but has no simulation.
    Ref<MujocoSceneInstance> none = Build(AssetHandle(12345));
    EXPECT_FALSE(none->HasSimulation());
    EXPECT_TRUE(log.Contains("Failed to rebuild MuJoCo scene instance: invalid MuJoCo scene handle"));

    const AssetHandle floor = AddScene(Floor);
    Ref<MujocoSceneInstance> instance = Build(floor);
    ASSERT_TRUE(instance->HasSimulation());
    mjModel* before = instance->GetModel();
    // Overwrites the file of the floor scene while the instance is alive. The text is well-formed
    // XML that breaks MuJoCo's schema, and the rebuild meets it because it reads the file again.
    WriteTextFile(m_Dir.Path() / "scene0.xml", "<mujoco><worldbody><frame/></worldbody></mujoco>");
    // Drops the messages of the invalid handle, so the checks below see those of the rebuild.
    log.Clear();
    instance->RebuildFromScene(m_Scene.Raw(), nullptr);
    EXPECT_TRUE(log.Contains("Failed to compile MuJoCo spec (with proxies) for mujoco asset: scene0")) << log.Text();
    EXPECT_TRUE(log.Contains("MuJoCo Model Compile Error: XML Error: Schema violation")) << log.Text();
    // The same pointer means the old model was kept, and not replaced by an equal one.
    EXPECT_EQ(instance->GetModel(), before);
    // Stepping shows that the kept model and its data still work together.
    instance->SimulateWithSubsteps({}, 2);
    EXPECT_GT(instance->GetData()->time, 0.0);
}

TEST_F(MujocoSceneInstanceTest, EachRootKeepsItsOwnColliders)
{
    const AssetHandle floor = AddScene(Floor);
    // Two roots share one asset, so a difference between their models can come only from the
    // entities below each root.
    Entity first = m_Scene->CreateEntity("First");
    first.AddComponent<MujocoSceneComponent>().MujocoScene = floor;
    Entity second = m_Scene->CreateEntity("Second");
    second.AddComponent<MujocoSceneComponent>().MujocoScene = floor;
    Entity mine = m_Scene->CreateChildEntity(second, "Jointed");
    mine.AddComponent<MujocoBoxColliderComponent>();
    mine.AddComponent<MujocoJointComponent>();
    Entity shared = m_Scene->CreateEntity("Ground");
    shared.AddComponent<MujocoBoxColliderComponent>();
    // A child list naming an entity that does not exist (a damaged scene file).
    shared.GetComponent<RelationshipComponent>().Children.push_back(UUID(99));

    LogCapture log;
    Ref<MujocoSceneInstance> a = Build(floor, first);
    Ref<MujocoSceneInstance> b = Build(floor, second);
    // A negative id means the geom is absent: Jointed belongs to the second root, and the first
    // root's model must not contain it.
    EXPECT_LT(Geom(a, "mirel_geom_" + Uuid(mine)), 0);
    EXPECT_GE(Geom(b, "mirel_geom_" + Uuid(mine)), 0);
    EXPECT_GE(Geom(a, "mirel_geom_" + Uuid(shared)), 0) << "entities under no root join every instance";
    EXPECT_GE(Geom(b, "mirel_geom_" + Uuid(shared)), 0);
    EXPECT_TRUE(log.Contains(fmt::format("MuJoCo build: child 99 of entity 'Ground' ({}) does not exist; skipped", Uuid(shared))));

    // Both entities claim geom 0. They are added after the build, and only Instantiate looks at
    // such links; the child that comes first keeps the geom.
    Entity one = m_Scene->CreateChildEntity(first, "One");
    one.AddComponent<MujocoGeomComponent>().ID = 0;
    Entity other = m_Scene->CreateChildEntity(first, "Other");
    other.AddComponent<MujocoGeomComponent>().ID = 0;
    a->Instantiate(first);
    EXPECT_TRUE(log.Contains("Multiple child entities with same ID! (geom 0; keeping 'One')")) << log.Text();
    EXPECT_EQ(a->GeomEntities[0], one.GetUUID());
}

TEST_F(MujocoSceneInstanceTest, InstantiateLinksAndCreatesEntities)
{
    const AssetHandle scene = AddScene(R"(<mujoco>
  <asset><material name="glass" rgba="1 0 0 0.5" specular="0"/></asset>
  <worldbody>
    <geom name="floor" type="plane" size="5 5 0.1"/>
    <body name="link" pos="0 0 1"><joint/><geom name="rod" type="box" size="0.1 0.2 0.3" material="glass"/>
      <site name="link"/></body>
    <geom name="hidden" type="sphere" size="1" group="3" contype="0" conaffinity="0"/>
    <geom name="egg" type="ellipsoid" size="1 2 3"/>
  </worldbody>
</mujoco>)");
    Entity root = m_Scene->CreateEntity("Root");
    root.AddComponent<MujocoSceneComponent>().MujocoScene = scene;
    Entity box = m_Scene->CreateChildEntity(root, "Box");
    box.GetComponent<TransformComponent>().Translation = {2.0f, 0.5f, 0.0f};
    box.AddComponent<MujocoBoxColliderComponent>();
    // Its name resembles a generated one, but it has no collider. It must survive Instantiate, and
    // counts among the children below.
    Entity plain = m_Scene->CreateChildEntity(root, "mirel_geom_x1");
    (void)plain;
    Ref<MujocoSceneAsset> asset = MujocoSceneAsset::Find(scene);
    // One bit per geom group, with the bit of group 3 cleared. Find gives the asset that the
    // instance uses too, so the mask has to be changed before Instantiate.
    asset->VisibleGeomGroups = ~(1 << 3);
    Ref<MujocoSceneInstance> instance = Build(scene, root);
    instance->Instantiate(root);
    const mjModel* model = instance->GetModel();

    // Ids are looked up by name because MuJoCo numbers geoms body by body, not in the order of the
    // XML.
    const int boxGeom = Geom(instance, "mirel_geom_" + Uuid(box));
    // A geom that came from an entity is linked back to it. That entity gets the geom component
    // but no mesh, and its placement stays untouched.
    EXPECT_EQ(instance->GeomEntities[boxGeom], box.GetUUID());
    EXPECT_FALSE(box.HasComponent<StaticMeshComponent>());
    EXPECT_EQ(box.GetComponent<MujocoGeomComponent>().ID, boxGeom);
    EXPECT_EQ(box.GetComponent<MujocoGeomComponent>().GeomType, mjGEOM_BOX);
    EXPECT_EQ(box.GetComponent<TransformComponent>().Translation, glm::vec3(2.0f, 0.5f, 0.0f));
    EXPECT_EQ(instance->BodyEntities[model->geom_bodyid[boxGeom]], UUID(0)) << "the collider entity shows its own body";
    // The hidden sphere is missing from the six, and so is a second entity for the box's body.
    // Body and geom entities sit side by side below the root.
    EXPECT_EQ(root.GetComponent<RelationshipComponent>().Children.size(), 6u)
        << "Box, mirel_geom_x1, link, rod, egg and floor";

    const Entity rod = m_Scene->TryGetEntityWithUUID(instance->GeomEntities[Geom(instance, "rod")]);
    ASSERT_TRUE(rod.IsValid());
    EXPECT_EQ(rod.Name(), "rod (collider)");
    // The values are MuJoCo's defaults, since the XML sets none of them for the rod.
    EXPECT_EQ(rod.GetComponent<MetadataComponent>().Data, "Group: 0\nConDim: 3\nConAffinity: 1\nConType: 1");
    ASSERT_TRUE(rod.HasComponent<StaticMeshComponent>());
    // The mesh is still made, so a collider can be shown by switching its visibility alone.
    EXPECT_FALSE(rod.GetComponent<StaticMeshComponent>().Visible) << "colliders are not shown";
    // The static mesh draws with the geom's material, not the default one it was made with.
    Ref<StaticMesh> rodMesh = AssetManager::GetAsset<StaticMesh>(rod.GetComponent<StaticMeshComponent>().AssetID);
    ASSERT_TRUE(rodMesh && rodMesh->GetMaterials()->HasMaterial(0));
    Ref<MaterialAsset> glass = AssetManager::GetAsset<MaterialAsset>(rodMesh->GetMaterials()->GetMaterial(0));
    ASSERT_TRUE(glass);
    EXPECT_EQ(glass->GetAlbedoColor(), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(instance->GeomEntities[Geom(instance, "hidden")], UUID(0)) << "group 3 is not visible";
    const Entity egg = m_Scene->TryGetEntityWithUUID(instance->GeomEntities[Geom(instance, "egg")]);
    // The ellipsoid gets an entity but no static mesh.
    EXPECT_FALSE(egg.HasComponent<StaticMeshComponent>());

    // Index 1 is the first body after the world, here the link.
    const Entity link = m_Scene->TryGetEntityWithUUID(instance->BodyEntities[1]);
    EXPECT_EQ(link.Name(), "link");
    EXPECT_EQ(link.GetComponent<MujocoBodyComponent>().ID, 1);
    EXPECT_EQ(instance->SiteEntities[0], link.GetUUID()) << "a site named as a body shares its entity";
    EXPECT_NEAR(link.GetComponent<TransformComponent>().Translation.y, 1.0f, 1e-6f) << "MuJoCo z is engine y";
    EXPECT_EQ(model->geom_type[Geom(instance, "floor")], mjGEOM_PLANE);
}

TEST_F(MujocoSceneInstanceTest, PendulumFollowsRawMujoco)
{
    const AssetHandle pendulum = AddFixture("Pendulum.xml");
    // 1 / 50 / 10 gives a timestep of 0.002, the value set on the raw model below. The two must
    // agree for the exact comparison.
    SetTask(2, 10, 50.0);
    Entity root = m_Scene->CreateEntity("Pendulum");
    Ref<MujocoSceneInstance> instance = Build(pendulum, root);
    instance->Instantiate(root);
    const Entity link = m_Scene->TryGetEntityWithUUID(instance->BodyEntities[1]);

    char error[1000];
    mjModel* model = mj_loadXML(MujocoData("Pendulum.xml").c_str(), nullptr, error, sizeof(error));
    ASSERT_NE(model, nullptr);
    model->opt.timestep = 0.002;
    mjData* data = mj_makeData(model);
    mj_forward(model, data);
    for (int frame = 0; frame < 50; frame++) {
        instance->SyncFromEntities(m_Scene.Raw());
        instance->SimulateWithSubsteps({}, 10);
        instance->SyncToEntities(m_Scene.Raw());
        for (int k = 0; k < 10; k++)
            mj_step(model, data); // poses of the last step's start, as the instance writes them
        // Exact equality is intended: the same steps from the same state give the same doubles, so
        // one step more or less in a frame shows at once.
        ASSERT_EQ(instance->GetData()->qpos[0], data->qpos[0]) << "frame " << frame;
    }
    // Guards against comparing two pendulums that both hang still.
    EXPECT_GT(std::abs(data->qpos[0]), 0.5) << "it swings";
    // xquat holds four numbers per body with w first, so 4 to 7 belong to body 1.
    const glm::quat mj(float(data->xquat[4]), float(data->xquat[5]), float(data->xquat[6]), float(data->xquat[7]));
    const glm::quat expected = instance->MjToEngineRotation * mj;
    const glm::quat actual = link.GetComponent<TransformComponent>().Rotation;
    // A rotation has two quaternions of opposite sign. The absolute dot product is 1 for both.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-6f);
    mj_deleteData(data);
    mj_deleteModel(model);

    // One split step per frame, one single step and one substep take the same steps.
    std::vector<double> finals;
    for (int mode : {0, 1, 2}) {
        // With one substep each mode has a timestep of 1 / 50 = 0.02, so 100 frames cover the same
        // time in all three runs.
        SetTask(mode, 1, 50.0);
        Ref<MujocoSceneInstance> run = Build(pendulum, root);
        for (int frame = 0; frame < 100; frame++) {
            run->SyncFromEntities(m_Scene.Raw());
            if (mode == 2) {
                run->SimulateWithSubsteps({}, 1);
            } else {
                // Control is applied between the two other calls, so the order matters. In mode 2
                // SimulateWithSubsteps stands in for all three.
                run->PreStep({});
                run->ApplyControl({});
                run->SimulatePhysics({});
            }
        }
        finals.push_back(run->GetData()->qpos[0]);
    }
    EXPECT_EQ(finals[0], finals[1]);
    EXPECT_EQ(finals[1], finals[2]);
}

TEST_F(MujocoSceneInstanceTest, RootOffsetsPosesAndWarnsOfRotationOnce)
{
    const AssetHandle pendulum = AddFixture("Pendulum.xml");
    Entity root = m_Scene->CreateEntity("Pendulum");
    const glm::mat4 placed = glm::rotate(glm::translate(glm::mat4(1.0f), {1.0f, 2.0f, 3.0f}), glm::radians(30.0f),
                                         glm::vec3(0.0f, 1.0f, 0.0f));
    LogCapture log;
    Ref<MujocoSceneInstance> instance = Build(pendulum, root, placed);
    // Built a second time to see whether the warning is repeated. As it comes once per process, a
    // test that built a rotated root earlier in the same process would use it up.
    Ref<MujocoSceneInstance> again = Build(pendulum, root, placed);
    const std::string warning = "Rotation on MujocoScene root is not supported; only translation will offset the simulation.";
    const std::string text = log.Text();
    EXPECT_NE(text.find(warning), std::string::npos) << text;
    // The first and last occurrence being the same means there is exactly one. The check before is
    // needed because two failed searches would be equal too.
    EXPECT_EQ(text.find(warning), text.rfind(warning)) << "once per process";
    instance->Instantiate(root);
    const Entity link = m_Scene->TryGetEntityWithUUID(instance->BodyEntities[1]);
    // The link's world position: MuJoCo (0, 0, 1) is engine (0, 1, 0), offset by the root, unrotated.
    const glm::vec3 world = m_Scene->GetWorldSpaceTransformMatrix(link)[3];
    // The root is at (1, 2, 3) and the link 1 above it, hence Y = 2 + 1 = 3.
    EXPECT_NEAR(world.x, 1.0f, 1e-5f);
    EXPECT_NEAR(world.y, 3.0f, 1e-5f);
    EXPECT_NEAR(world.z, 3.0f, 1e-5f);
}

TEST_F(MujocoSceneInstanceTest, EngineDrivenAndSimulatedColliders)
{
    const AssetHandle floor = AddScene(Floor);
    Entity root = m_Scene->CreateEntity("Root");
    // Has a collider but no joint, so its entity moves the body. Free has a free joint, and the
    // simulation moves it during play.
    Entity kinematic = m_Scene->CreateEntity("Kinematic");
    kinematic.GetComponent<TransformComponent>().Translation = {0.0f, 1.0f, 0.0f};
    kinematic.AddComponent<MujocoBoxColliderComponent>();
    Entity free = m_Scene->CreateEntity("Free");
    free.GetComponent<TransformComponent>().Translation = {3.0f, 3.0f, 0.0f};
    free.AddComponent<MujocoSphereColliderComponent>();
    free.AddComponent<MujocoJointComponent>().Type = MujocoJointComponent::Free;
    Ref<MujocoSceneInstance> instance = Build(floor, root);
    instance->Instantiate(root);
    const mjModel* model = instance->GetModel();
    const int kinematicBody = kinematic.GetComponent<MujocoBoxColliderComponent>().RuntimeBodyID;
    Entity plane = m_Scene->TryGetEntityWithUUID(instance->GeomEntities[Geom(instance, "floor")]);
    ASSERT_TRUE(plane.IsValid());
    // Turned away from the default so that a write back to the plane's entity would change the
    // value.
    plane.GetComponent<TransformComponent>().SetRotation(glm::angleAxis(0.5f, glm::vec3(0.0f, 1.0f, 0.0f)));
    const glm::quat planeRotation = plane.GetComponent<TransformComponent>().Rotation;
    // One engine frame. The offset comes before the sync, and entities are read before the steps
    // and written after them, so a move made between frames reaches the body in the next one.
    auto frame = [&] {
        instance->UpdateRootOffset(glm::mat4(1.0f));
        instance->SyncFromEntities(m_Scene.Raw());
        instance->SimulateWithSubsteps({}, 5);
        instance->SyncToEntities(m_Scene.Raw());
    };

    // Stopped: entities drive their bodies (the free one teleports) and nothing is written back.
    kinematic.GetComponent<TransformComponent>().Translation = {1.0f, 1.0f, 0.0f};
    free.GetComponent<TransformComponent>().Translation = {3.0f, 5.0f, 0.0f};
    frame();
    EXPECT_NEAR(model->body_pos[3 * kinematicBody], 1.0, 1e-6);
    EXPECT_NEAR(model->body_pos[3 * kinematicBody + 2], 1.0, 1e-6) << "engine y is MuJoCo z";
    // Equal to the last bit: while stopped, the steps must not reach the entity, although the body
    // has been simulated.
    EXPECT_EQ(free.GetComponent<TransformComponent>().Translation, glm::vec3(3.0f, 5.0f, 0.0f));

    // Simulating: the free body falls and its entity follows; the kinematic one still follows its entity.
    SceneTestAccess::SetPlaying(*m_Scene, true);
    // Ten frames give the sphere, starting at height 5, time to drop below 4.99.
    for (int i = 0; i < 10; i++)
        frame();
    EXPECT_LT(free.GetComponent<TransformComponent>().Translation.y, 4.99f);
    kinematic.GetComponent<TransformComponent>().Translation = {2.0f, 1.0f, 0.0f};
    frame();
    EXPECT_NEAR(model->body_pos[3 * kinematicBody], 2.0, 1e-6);
    // Compared exactly, since a round trip through MuJoCo's axes could already alter the last
    // digits.
    EXPECT_EQ(kinematic.GetComponent<TransformComponent>().Translation, glm::vec3(2.0f, 1.0f, 0.0f));
    EXPECT_EQ(plane.GetComponent<TransformComponent>().Rotation, planeRotation) << "planes are never written";

    // A script's move: pushed at once for the kinematic body, not for the simulated one.
    kinematic.GetComponent<TransformComponent>().Translation = {4.0f, 1.0f, 0.0f};
    // No frame runs between the move and the check, so this call alone has to bring the body
    // along.
    instance->SyncColliderBody(m_Scene.Raw(), kinematic, kinematic.GetComponent<MujocoBoxColliderComponent>());
    EXPECT_NEAR(model->body_pos[3 * kinematicBody], 4.0, 1e-6);
    const MujocoSphereColliderComponent& sphere = free.GetComponent<MujocoSphereColliderComponent>();
    // Leads from the body to its first joint and on to that joint's place in qpos. For a free
    // joint, 2 further on is MuJoCo's Z, the height.
    const double height = instance->GetData()->qpos[model->jnt_qposadr[model->body_jntadr[sphere.RuntimeBodyID]] + 2];
    free.GetComponent<TransformComponent>().Translation = {3.0f, 9.0f, 0.0f};
    instance->SyncColliderBody(m_Scene.Raw(), free, sphere);
    // During play the simulation owns this body, so raising the entity to 9 must leave the stored
    // height as it was.
    EXPECT_EQ(instance->GetData()->qpos[model->jnt_qposadr[model->body_jntadr[sphere.RuntimeBodyID]] + 2], height);
    EXPECT_EQ(instance->Model->BodyCount, model->nbody);
    // Ends play before the fixture destroys the scene.
    SceneTestAccess::SetPlaying(*m_Scene, false);
}

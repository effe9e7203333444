/*
 * Plays the sample scene with its MuJoCo models and checks it against MuJoCo stepped directly, a
 * joint target and the models' material colours. The fixture starts physics, makes an asset
 * manager active and registers two models under fixed handles; each test then loads the scene and
 * calls OnRuntimeStart. The tests that need a model's state reach it through the Instance of its
 * root's MujocoSceneComponent and move it on by ticking the scene's time manager. OnRuntimeStop
 * comes before TearDown takes the services away.
 */
#include <gtest/gtest.h>

#include <mujoco/mujoco.h>

#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/PhysicsFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/MotionGraph/Nodes/NodeBase.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The sample project's MuJoCo scenes as the registry names them, and the sample scene read from its file.
class SandboxMujocoTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartBulletPhysics();
        MujocoSceneInstance::ResetControlReports();
        // Made active first, since AddMemoryOnlyAsset is called without naming a manager. The
        // handle is set before the asset is added, so the asset goes in as 1500 or 1501; the arm
        // test uses 1501 again.
        Project::SetActiveAssetManager(m_Manager);
        for (const auto& [handle, name] : {std::pair{1500, "Pendulum.xml"}, {1501, "TwoLinkArm.xml"}}) {
            Ref<MujocoSceneAsset> asset = Ref<MujocoSceneAsset>::Create(Xml(name));
            asset->Handle = AssetHandle(handle);
            AssetManager::AddMemoryOnlyAsset(asset);
        }
    }
    // gtest calls this after the test body has returned, so the body's local scene references are
    // gone. The script engine's context goes first, then the manager stops being the active one
    // before it is shut down.
    void TearDown() override
    {
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        Project::SetActiveAssetManager(nullptr);
        m_Manager->Shutdown();
        AssetImporter::Shutdown();
        StopBulletPhysics();
    }
    static std::filesystem::path Xml(const char* name)
    {
        return std::filesystem::path(TV_SANDBOX_DIR) / "Assets" / "Mujoco" / name;
    }
    static Ref<Scene> LoadSandbox()
    {
        const std::string text = ReadTextFile(std::filesystem::path(TV_SANDBOX_DIR) / "Assets" / "Scenes" / "Sandbox.tscene");
        Ref<Scene> scene = Ref<Scene>::Create("Sandbox", false, true);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a scene.
        EXPECT_TRUE(SceneSerializer(scene).DeserializeFromYAML(text));
        return scene;
    }

    NullRendererScope m_Renderer; // the models' visuals carry materials
    Ref<RuntimeAssetManager> m_Manager = Ref<RuntimeAssetManager>::Create();
};

} // namespace

// The sample scene's pendulum root builds its model as the scene starts, on the MuJoCo task's runner (50 Hz,
// 10 substeps), and its link entity turns as the same model stepped by MuJoCo alone.
TEST_F(SandboxMujocoTest, ThePendulumSwingsAsMujocoSteppedAlone)
{
    const std::filesystem::path xml = Xml("Pendulum.xml");
    LogCapture log;
    {
        Ref<Scene> scene = LoadSandbox();
        Entity root = scene->FindEntityByTag("Pendulum");
        ASSERT_TRUE(root.IsValid());
        scene->OnRuntimeStart();
        // One 50 Hz frame is 0.02 s, and its 10 substeps are 0.002 s each.
        EXPECT_TRUE(log.Contains("info: Set model timestep to 0.002\n")) << log.Text();
        Ref<MujocoSceneInstance> instance = root.GetComponent<MujocoSceneComponent>().Instance;
        ASSERT_TRUE(instance && instance->HasSimulation()) << log.Text();
        // Body 0 is MuJoCo's world, so 1 is the model's first body.
        Entity link = scene->TryGetEntityWithUUID(instance->BodyEntities.at(1));
        ASSERT_TRUE(link.IsValid());
        EXPECT_EQ(link.GetParent(), root);

        char error[1000];
        mjModel* model = mj_loadXML(xml.c_str(), nullptr, error, sizeof(error));
        ASSERT_NE(model, nullptr) << error;
        model->opt.timestep = 0.002;
        mjData* data = mj_makeData(model);
        mj_forward(model, data);
        for (int frame = 0; frame < 50; frame++)
            scene->GetTimeManager().Tick();
        // The reference takes as many steps as the instance took, read from its clock; lround
        // removes the error summed up in time, so about 1.0 s gives exactly 500.
        const long steps = std::lround(instance->GetData()->time / 0.002);
        EXPECT_GE(steps, 500) << "50 frames of 10 substeps at least";
        for (long k = 0; k < steps; k++)
            mj_step(model, data);
        EXPECT_EQ(instance->GetData()->qpos[0], data->qpos[0]);
        // xquat has four doubles per body, w first, so body 1 sits at 4 to 7 in the order
        // glm::quat's constructor takes.
        const glm::quat raw(float(data->xquat[4]), float(data->xquat[5]), float(data->xquat[6]), float(data->xquat[7]));
        const glm::quat expected = instance->MjToEngineRotation * raw;
        // q and -q are the same rotation, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(link.GetComponent<TransformComponent>().Rotation, expected)), 1.0f, 1e-6f);
        EXPECT_GT(std::abs(data->qpos[0]), 0.3) << "it swings";
        EXPECT_FALSE(log.Contains("Failed to compile MuJoCo") || log.Contains("MuJoCo error")) << log.Text();
        mj_deleteData(data);
        mj_deleteModel(model);

        scene->OnRuntimeStop();
    }
}

// The sample's arm holds its pose under gravity without targets, and its robot controller's joint states
// (a motion graph whose "JointStates" output holds 0.4 rad for the elbow) bring the elbow there.
TEST_F(SandboxMujocoTest, TheArmHoldsAndTracksItsControllersTarget)
{
    for (const bool target : {false, true}) {
        LogCapture log;
        Ref<Scene> scene = LoadSandbox();
        Entity root = scene->FindEntityByTag("Arm");
        ASSERT_TRUE(root.IsValid());
        scene->OnRuntimeStart();
        Ref<MujocoSceneInstance> instance = root.GetComponent<MujocoSceneComponent>().Instance;
        ASSERT_TRUE(instance && instance->HasSimulation()) << log.Text();
        if (target) {
            auto graph = Ref<MotionGraph::MotionGraph>::Create(UUID(1), AssetHandle(1501), instance->GetModel(),
                                                                instance->GetData());
            // The first list holds positions, with 0.4 for the second joint. The view is made over
            // the graph's own member, so the states live as long as the graph, and the output is
            // in place before the component hands the graph to the scene.
            graph->DefaultJointStates.Assign({0.0, 0.4}, {0.0, 0.0});
            graph->OutputEndpoint.Streams.InStreams.insert_or_assign(
                MotionGraph::JointStatesOutput, MotionGraph::JointStatesView(graph->DefaultJointStates));
            root.AddComponent<RobotControllerComponent>().Instance = graph;
        }
        std::vector<Entity> links;
        std::vector<glm::quat> start;
        for (int body = 1; body <= 2; body++) {
            links.push_back(scene->TryGetEntityWithUUID(instance->BodyEntities.at(size_t(body))));
            ASSERT_TRUE(links.back().IsValid());
            start.push_back(scene->GetWorldSpaceTransform(links.back()).Rotation);
        }
        // 250 MuJoCo frames of 10 substeps of 2 ms (a tick steps the runners that are due).
        for (int tick = 0; tick < 1000 && instance->GetData()->time < 5.0 - 1e-6; tick++)
            scene->GetTimeManager().Tick();
        // The loop's limit lies 1e-6 below 5.0 because 2500 summed steps of 0.002 can end just
        // under it, which would otherwise run one more frame to 5.02. A clock that stands still
        // ends the loop after 1000 ticks and fails here.
        EXPECT_NEAR(instance->GetData()->time, 5.0, 1e-6);
        // Angle between two rotations, from 0 to pi. For 0.4 rad the dot product is cos(0.2),
        // about 0.98, and twice its acos is 0.4; min keeps a product rounded above 1 from giving
        // NaN.
        auto angle = [](const glm::quat& a, const glm::quat& b) {
            return 2.0 * std::acos(std::min(1.0, double(std::abs(glm::dot(a, b)))));
        };
        const glm::quat upper = scene->GetWorldSpaceTransform(links[0]).Rotation;
        const glm::quat lower = scene->GetWorldSpaceTransform(links[1]).Rotation;
        if (!target) {
            // The dot product is a float, and the next one below 1 already gives about 7e-4 rad,
            // so this passes only when the product comes out as 1 or more.
            EXPECT_LT(angle(upper, start[0]), 1e-5);
            EXPECT_LT(angle(lower, start[1]), 1e-5);
        } else {
            // The angle helper drops the sign, so this check is the one that fixes the direction
            // of the bend.
            EXPECT_NEAR(instance->GetData()->qpos[1], 0.4, 0.01);
            EXPECT_NEAR(angle(upper, lower), 0.4, 0.01) << "the link entities show it";
            EXPECT_NEAR(instance->GetData()->qpos[0], 0.0, 0.01);
        }
        EXPECT_FALSE(log.Contains("instability snapshot") || log.Contains("sanitized") || log.Contains("runaway"))
            << log.Text();
        scene->OnRuntimeStop();
    }
}

// The sample's geoms collide with nothing, so each is shown rather than kept as a collider, in the colour of the
// MJCF material it names.
TEST_F(SandboxMujocoTest, EveryGeomIsShownInItsMaterialsColour)
{
    LogCapture log;
    Ref<Scene> scene = LoadSandbox();
    scene->OnRuntimeStart();
    struct Geom {
        const char* Name;
        glm::vec3 Colour;
    };
    for (const Geom& geom : {Geom{"rod", {0.8f, 0.3f, 0.2f}}, Geom{"upper_link", {0.3f, 0.5f, 0.8f}},
                             Geom{"lower_link", {0.8f, 0.6f, 0.2f}}}) {
        SCOPED_TRACE(geom.Name);
        EXPECT_FALSE(scene->FindEntityByTag(std::string(geom.Name) + " (collider)").IsValid());
        Entity entity = scene->FindEntityByTag(geom.Name);
        ASSERT_TRUE(entity.IsValid()) << log.Text();
        const StaticMeshComponent& mesh = entity.GetComponent<StaticMeshComponent>();
        EXPECT_TRUE(mesh.Visible);
        Ref<StaticMesh> staticMesh = AssetManager::GetAsset<StaticMesh>(mesh.AssetID);
        ASSERT_TRUE(staticMesh);
        // The colour is reached in steps: the component names a mesh asset, the mesh's table names
        // a material in slot 0, and the material holds the albedo.
        Ref<MaterialAsset> material = AssetManager::GetAsset<MaterialAsset>(staticMesh->GetMaterials()->GetMaterial(0));
        ASSERT_TRUE(material);
        const glm::vec3 colour = material->GetAlbedoColor();
        EXPECT_NEAR(colour.r, geom.Colour.r, 1e-6f);
        EXPECT_NEAR(colour.g, geom.Colour.g, 1e-6f);
        EXPECT_NEAR(colour.b, geom.Colour.b, 1e-6f);
    }
    scene->OnRuntimeStop();
}

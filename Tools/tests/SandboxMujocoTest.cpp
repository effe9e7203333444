#include <gtest/gtest.h>

#include <mujoco/mujoco.h>

#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Physics/PhysicsLayer.h"
#include "Tovin/Physics/PhysicsSettings.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

// The sample scene's pendulum root builds its model as the scene starts, on the MuJoCo task's runner (50 Hz,
// 10 substeps), and its link entity turns as the same model stepped by MuJoCo alone.
TEST(SandboxMujocoTest, ThePendulumSwingsAsMujocoSteppedAlone)
{
    NullRendererScope renderer; // the pendulum's visual carries a material
    PhysicsLayerManager::ClearLayers();
    PhysicsLayerManager::AddLayer("Default", true);
    PhysicsSettings::Get() = {};
    PhysicsSystem::SetPhysicsAPIType(0);
    PhysicsSystem::Init();
    Ref<RuntimeAssetManager> manager = Ref<RuntimeAssetManager>::Create();
    Project::SetActiveAssetManager(manager);
    const std::filesystem::path xml = std::filesystem::path(TV_SANDBOX_DIR) / "Assets" / "Mujoco" / "Pendulum.xml";
    Ref<MujocoSceneAsset> asset = Ref<MujocoSceneAsset>::Create(xml);
    asset->Handle = 1500;
    AssetManager::AddMemoryOnlyAsset(asset);

    LogCapture log;
    {
        const std::string text = ReadTextFile(std::filesystem::path(TV_SANDBOX_DIR) / "Assets" / "Scenes" / "Sandbox.tscene");
        Ref<Scene> scene = Ref<Scene>::Create("Sandbox", false, true);
        ASSERT_TRUE(SceneSerializer(scene).DeserializeFromYAML(text));
        Entity root = scene->FindEntityByTag("Pendulum");
        ASSERT_TRUE(root.IsValid());
        scene->OnRuntimeStart();
        EXPECT_TRUE(log.Contains("info: Set model timestep to 0.002\n")) << log.Text();
        Ref<MujocoSceneInstance> instance = root.GetComponent<MujocoSceneComponent>().Instance;
        ASSERT_TRUE(instance && instance->HasSimulation()) << log.Text();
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
        const long steps = std::lround(instance->GetData()->time / 0.002);
        EXPECT_GE(steps, 500) << "50 frames of 10 substeps at least";
        for (long k = 0; k < steps; k++)
            mj_step(model, data);
        EXPECT_EQ(instance->GetData()->qpos[0], data->qpos[0]);
        const glm::quat raw(float(data->xquat[4]), float(data->xquat[5]), float(data->xquat[6]), float(data->xquat[7]));
        const glm::quat expected = instance->MjToEngineRotation * raw;
        EXPECT_NEAR(std::abs(glm::dot(link.GetComponent<TransformComponent>().Rotation, expected)), 1.0f, 1e-6f);
        EXPECT_GT(std::abs(data->qpos[0]), 0.3) << "it swings";
        EXPECT_FALSE(log.Contains("Failed to compile MuJoCo") || log.Contains("MuJoCo error")) << log.Text();
        mj_deleteData(data);
        mj_deleteModel(model);

        scene->OnRuntimeStop();
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
    }
    Project::SetActiveAssetManager(nullptr);
    manager->Shutdown();
    AssetImporter::Shutdown();
    PhysicsSystem::Shutdown();
    PhysicsLayerManager::ClearLayers();
}

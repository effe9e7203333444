/*
 * Steps a MuJoCo model, writes its geom poses to scene entities, and checks that an entity
 * parented to another geom's entity still lands on its own simulated pose. The instance creates
 * the entities, the test rearranges their hierarchy, and SyncToEntities then has to turn world
 * poses into local ones under the new parents.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <mujoco/mujoco.h>

#include "Physics/MujocoTestSupport.h"
#include "Support/NullRenderer.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Scene.h"

using namespace Tovin;
using namespace Tovin::Testing;

// Three geoms on a swinging body; "a" and "c" are moved below the entity of "hub", itself moved to the top of
// the scene and written between them: "c" is placed under the hub's new pose.
TEST(MujocoSyncToEntitiesTest, ChildrenWrittenAfterTheirParentFollowItsNewPose)
{
    // These scopes are declared before the scene, so they are destroyed after it.
    NullRendererScope renderer;
    TempDirectory dir;
    ScopedRuntimeAssets assets;
    Ref<Scene> scene = Ref<Scene>::Create("Mujoco");
    WriteTextFile(dir.Path() / "hub.xml", R"(<mujoco><compiler angle="radian"/><worldbody>
  <body name="link" pos="0 0 1"><joint type="hinge" axis="0 1 0"/>
    <geom name="a" type="sphere" pos="0.5 0 0" size="0.05"/><geom name="hub" type="sphere" pos="0.3 0 0" size="0.05"/>
    <geom name="c" type="sphere" pos="0.9 0 0.1" size="0.05"/></body></worldbody></mujoco>)");
    const AssetHandle asset = AssetManager::AddMemoryOnlyAsset(Ref<MujocoSceneAsset>::Create(dir.Path() / "hub.xml"));
    Entity root = scene->CreateEntity("Root");
    Ref<MujocoSceneInstance> instance = Ref<MujocoSceneInstance>::Create(
        asset, scene.Raw(), glm::translate(glm::mat4(1.0f), {1.0f, 2.0f, 3.0f}), nullptr, root.GetUUID());
    instance->Instantiate(root);
    Entity a = scene->TryGetEntityWithUUID(instance->GeomEntities[0]);
    Entity hub = scene->TryGetEntityWithUUID(instance->GeomEntities[1]);
    Entity c = scene->TryGetEntityWithUUID(instance->GeomEntities[2]);
    ASSERT_TRUE(a.IsValid() && hub.IsValid() && c.IsValid());
    // The hub leaves its old parent first, then takes the other two as children; all three still
    // belong to the same swinging body.
    scene->UnparentEntity(hub);
    a.SetParent(hub);
    c.SetParent(hub);

    for (int frame = 0; frame < 3; frame++) {
        // Twenty steps at MuJoCo's default 0.002 s swing the body for 0.04 s between syncs, so a
        // local pose computed from the hub's previous pose would put "c" off its mark.
        for (int k = 0; k < 20; k++)
            mj_step(instance->GetModel(), instance->GetData());
        instance->SyncToEntities(scene.Raw());
        const mjData* data = instance->GetData();
        // Geom 2 is "c": positions take 3 numbers each, so it starts at 6, and matrices take 9, so
        // it starts at 18.
        const MujocoPose expected = instance->ConvertPoseToEngine(data->geom_xpos + 6, data->geom_xmat + 18, false);
        const glm::vec3 world = scene->GetWorldSpaceTransformMatrix(c)[3];
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(world[k], expected.Position[k], 1e-5f) << "frame " << frame << " [" << k << "]";
    }
}

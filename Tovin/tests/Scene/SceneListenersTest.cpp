/*
 * Adds components to entities of a scene and takes them away again, then checks what the scene did
 * in response: physics calls, asset handles, prefab and Mujoco records, script storage and the
 * order of a component pool. The scene entity carries a recording physics scene, so physics calls
 * can be compared as lists of text. Those calls land in a static recorder that SetUp does not
 * clear, so a test that reads them resets it first.
 */
#include <gtest/gtest.h>

#include "Support/NullRenderer.h"
#include "SceneTestSupport.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/MeshColliderAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Support/StandInCalls.h"
#include "Support/RecordingPhysics.h"
#include "Support/FakeScripts.h"

using namespace Tovin;

namespace {

class SceneListenersTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Physics = Ref<Testing::RecordingPhysicsScene>::Create();
        m_Scene = Ref<Scene>::Create("Listeners", false, true);
        m_Scene->GetSceneEntity().AddComponent<PhysicsSceneComponent>(m_Physics);
    }
    void TearDown() override
    {
        // The fixture would otherwise hold the scene until its members are destroyed, which is
        // after the fake scripts have been reset.
        m_Scene = nullptr;
        Testing::FakeScripts::Reset();
    }

    AssetHandle AddAsset()
    {
        return AssetManager::AddMemoryOnlyAsset(Ref<Asset>::Create());
    }

    Testing::ShaderPackScope m_ShaderPack; // the collider meshes take the default material
    ScopedRuntimeAssets m_Assets;
    Ref<Testing::RecordingPhysicsScene> m_Physics;
    Ref<Scene> m_Scene;
};

} // namespace

TEST_F(SceneListenersTest, RigidBodiesAndCharactersOnlyWhilePlaying)
{
    StandIns::StandInRecorder::Reset();
    Entity stopped = MakeTestEntity(*m_Scene);
    stopped.AddComponent<RigidBodyComponent>();
    EXPECT_TRUE(StandIns::StandInRecorder::GetCalls().empty());

    SceneTestAccess::SetPlaying(*m_Scene, true);
    Entity playing = MakeTestEntity(*m_Scene);
    playing.AddComponent<RigidBodyComponent>();
    playing.AddComponent<CharacterControllerComponent>();
    playing.RemoveComponentIfExists<RigidBodyComponent>();
    playing.RemoveComponentIfExists<CharacterControllerComponent>();
    const std::string handle = std::to_string(playing.GetHandle());
    // The whole list is compared in order, so an extra call, a repeated one or one for the stopped
    // entity fails here as well.
    EXPECT_EQ(StandIns::StandInRecorder::GetCalls(),
              (std::vector<std::string>{"PhysicsScene::CreateBody " + handle + " 1",
                                        "PhysicsScene::CreateCharacterController " + handle,
                                        "PhysicsScene::DestroyBody " + handle,
                                        "PhysicsScene::DestroyCharacterController " + handle}));
    SceneTestAccess::SetPlaying(*m_Scene, false);
}

TEST_F(SceneListenersTest, MeshCollidersTakeValidHandles)
{
    const AssetHandle own = AddAsset();
    const AssetHandle mesh = AddAsset();
    // Each row gives the collider's own handle, the static mesh beside it and the handle expected
    // once the collider is on the entity. In the third row 12345 names no asset registered here,
    // so the collider stays at 0 instead of taking it over.
    struct Case {
        const char* Name;
        AssetHandle ColliderMesh;
        bool HasStaticMesh;
        AssetHandle StaticMesh;
        AssetHandle Expected;
    } cases[] = {
        {"a valid handle is kept", own, true, mesh, own},
        {"an invalid one takes the static mesh's", 0, true, mesh, mesh},
        {"the static mesh's invalid handle is not copied", 0, true, AssetHandle(12345), 0},
        {"no static mesh", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        Entity entity = MakeTestEntity(*m_Scene);
        if (c.HasStaticMesh)
            entity.AddComponent<StaticMeshComponent>(c.StaticMesh);
        MujocoMeshColliderComponent collider;
        collider.StaticMesh = c.ColliderMesh;
        EXPECT_EQ(entity.AddComponent<MujocoMeshColliderComponent>(collider).StaticMesh, c.Expected) << c.Name;
    }

    // Only a valid handle reaches the physics system: one that names no collider asset is replaced by a new
    // memory-only collider over the entity's static mesh, which is cooked.
    Testing::ScopedRecordingPhysics physics(true);
    StandIns::StandInRecorder::Reset();
    Entity invalid = MakeTestEntity(*m_Scene);
    invalid.AddComponent<StaticMeshComponent>(mesh);
    // Unlike the Mujoco collider above, this one keeps handle 0 although the entity has a valid
    // static mesh, and the single cook expected at the end shows that nothing was cooked for it.
    EXPECT_EQ(invalid.AddComponent<MeshColliderComponent>().ColliderHandle, 0u);
    Entity valid = MakeTestEntity(*m_Scene);
    valid.AddComponent<StaticMeshComponent>(mesh);
    MeshColliderComponent named;
    // The handle is valid but names the plain asset from AddAsset, not a mesh collider asset,
    // which is what brings about the replacement.
    named.ColliderHandle = own;
    const AssetHandle made = valid.AddComponent<MeshColliderComponent>(named).ColliderHandle;
    Ref<MeshColliderAsset> collider = AssetManager::GetMemoryAsset(made).As<MeshColliderAsset>();
    ASSERT_TRUE(collider);
    EXPECT_EQ(collider->ColliderMesh, mesh);
    EXPECT_EQ(Testing::StandInArguments("MeshCookingFactory::CookMesh"),
              (std::vector<std::string>{std::to_string(uint64_t(made)) + " false"}));
}

TEST_F(SceneListenersTest, PrefabInstancesAndMujocoRoots)
{
    PrefabManager::InstanceMap& prefabs = m_Scene->GetPrefabManager().GetInstances();
    Entity a = MakeTestEntity(*m_Scene, 1);
    Entity b = MakeTestEntity(*m_Scene, 2);
    // The records are written by hand: 500 lists both entities made here, while 600 lists a UUID
    // that neither has and must come through both removals unchanged.
    prefabs[500] = {1, 2};
    prefabs[600] = {9};
    a.AddComponent<PrefabComponent>().Prefab = 500;
    b.AddComponent<PrefabComponent>().Prefab = 500;
    a.RemoveComponentIfExists<PrefabComponent>();
    EXPECT_EQ(prefabs[500], (std::vector<UUID>{2}));
    b.RemoveComponentIfExists<PrefabComponent>();
    // Looking the key up with the subscript would insert an empty record, so contains is needed to
    // show that the last removal erased the key itself.
    EXPECT_FALSE(prefabs.contains(500));
    EXPECT_EQ(prefabs[600], (std::vector<UUID>{9}));

    auto& roots = m_Scene->GetMujocoSceneInstances();
    Entity withInstance = MakeTestEntity(*m_Scene);
    withInstance.AddComponent<MujocoSceneComponent>().Instance = nullptr;
    EXPECT_TRUE(roots.empty());
    Ref<MujocoSceneInstance> instance = Ref<MujocoSceneInstance>::Create();
    withInstance.RemoveComponentIfExists<MujocoSceneComponent>();
    // The default component added above brought no instance and therefore no entry. This one
    // already carries its instance at the moment it is added.
    MujocoSceneComponent live;
    live.Instance = instance;
    withInstance.AddComponent<MujocoSceneComponent>(live);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].Instance, instance.Raw());

    // A root that never entered the list leaves the other root's record alone.
    Entity withoutInstance = MakeTestEntity(*m_Scene);
    withoutInstance.AddComponent<MujocoSceneComponent>();
    withoutInstance.RemoveComponentIfExists<MujocoSceneComponent>();
    EXPECT_EQ(roots.size(), 1u);
    withInstance.RemoveComponentIfExists<MujocoSceneComponent>();
    EXPECT_TRUE(roots.empty());
}

TEST_F(SceneListenersTest, ScriptRemovalDropsItsStorage)
{
    Testing::FakeScripts::AddKnownScript(42);
    Entity entity = MakeTestEntity(*m_Scene, 5);
    entity.AddComponent<ScriptComponent>().ScriptID = 42;
    // The subscript creates the storage entry under the entity's UUID, so both entities start with
    // storage and the registration of 42 is what tells them apart.
    m_Scene->GetScriptStorage().EntityStorage[5].ScriptID = 42;
    Entity unknown = MakeTestEntity(*m_Scene, 6);
    unknown.AddComponent<ScriptComponent>().ScriptID = 43;
    m_Scene->GetScriptStorage().EntityStorage[6].ScriptID = 43;

    entity.RemoveComponentIfExists<ScriptComponent>();
    unknown.RemoveComponentIfExists<ScriptComponent>(); // unknown class: warned, storage kept
    EXPECT_FALSE(m_Scene->GetScriptStorage().Contains(5));
    EXPECT_TRUE(m_Scene->GetScriptStorage().Contains(6));
}

TEST_F(SceneListenersTest, ReusedIndexSortsLastInIdentityPool)
{
    Entity a = MakeTestEntity(*m_Scene, 10);
    Entity b = MakeTestEntity(*m_Scene, 11);
    Entity c = MakeTestEntity(*m_Scene, 12);
    // Destroying through the registry frees the index for reuse but goes past the scene, so the
    // entity map's entry for 10 is erased by hand.
    m_Scene->GetRegistry().Destroy(a.GetHandle());
    m_Scene->GetEntityMap().erase(10);
    Entity reused = MakeTestEntity(*m_Scene, 13);
    ASSERT_EQ(EntityIndex(reused.GetHandle()), EntityIndex(a.GetHandle()));
    m_Scene->SortEntities();
    // The new entity has the index of a, which was made first, yet it is expected behind b and c.
    // The whole pool is compared, so the scene's own entity must not be in it.
    EXPECT_EQ(m_Scene->GetRegistry().Storage<IDComponent>().Entities(),
              (std::vector<EntityHandle>{b.GetHandle(), c.GetHandle(), reused.GetHandle()}));
}

/*
 * Tests the native side of script calls: finding entities, bodies, controllers and materials by
 * ID, and passing a changed transform on to the engine that simulates it. Recording physics and
 * MuJoCo classes write their calls as strings into the static StandInRecorder, and SyncCalls
 * filters these for the tests to compare. Entity lookups by ID need a scene context, and Physics()
 * needs Play() first. Where setup makes calls of its own, the recorder is reset before the call
 * under test.
 */
#include <gtest/gtest.h>

#include "InternalCalls.g.h"
#include "Scene/SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/RecordingPhysics.h"
#include "Tovin/Asset/AssetManager.h"
#include "Support/StandInRecorder.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Script/ScriptGlue.h"

using namespace Tovin;
using namespace Tovin::Testing;
using Tovin::StandIns::StandInRecorder;

namespace {

// Used as a regular expression on the error output of the exiting process, so the parentheses are
// escaped and any line number matches.
const char* const GlueVerify = "Verify Failed \\(Tovin/src/Tovin/Script/ScriptGlue:[0-9]+\\) : ";

// The recorded calls of the bodies, controllers, teleports and MuJoCo syncs, in order.
std::vector<std::string> SyncCalls()
{
    std::vector<std::string> calls;
    // rfind(prefix, 0) == 0 means "starts with". No call can start with two of these prefixes, so
    // each is kept at most once; "MujocoSceneInstance::S" takes in both the Set and the Sync
    // calls.
    for (const std::string& call : StandInRecorder::GetCalls())
        for (const char* prefix : {"PhysicsBody::Set", "PhysicsScene::Teleport", "CharacterController::Set",
                                   "MujocoSceneInstance::S"})
            if (call.rfind(prefix, 0) == 0)
                calls.push_back(call);
    return calls;
}

// Records the script-move calls as "MujocoSceneInstance::SetBodyPoseFromEntity <scene> <entity> <body>" and
// "MujocoSceneInstance::SyncColliderBody <scene> <entity> <kind>".
class RecordingMujocoInstance final : public MujocoSceneInstance {
public:
    void SetBodyPoseFromEntity(Scene*, Entity entity, int32_t body) override
    {
        // SceneAssetHandle goes into the record because it is how a test tells the instances
        // apart.
        StandInRecorder::Record(fmt::format("MujocoSceneInstance::SetBodyPoseFromEntity {} {} {}",
                                            uint64_t(SceneAssetHandle), entity.GetHandle(), body));
    }
    void SyncColliderBody(Scene*, Entity entity, const MujocoBoxColliderComponent&) override { Record(entity, "Box"); }
    void SyncColliderBody(Scene*, Entity entity, const MujocoSphereColliderComponent&) override { Record(entity, "Sphere"); }
    // Cylinder colliders arrive here too, as MujocoSyncWritesEveryInstanceInRange expects.
    void SyncColliderBody(Scene*, Entity entity, const MujocoCapsuleColliderComponent&) override { Record(entity, "Capsule"); }
    void SyncColliderBody(Scene*, Entity entity, const MujocoMeshColliderComponent&) override { Record(entity, "Mesh"); }

private:
    void Record(Entity entity, const char* kind)
    {
        StandInRecorder::Record(fmt::format("MujocoSceneInstance::SyncColliderBody {} {} {}", uint64_t(SceneAssetHandle),
                                            entity.GetHandle(), kind));
    }
};

class ScriptGlueTest : public testing::Test {
protected:
    // The recorder is static, so calls left by an earlier test would otherwise show up in this
    // one.
    void SetUp() override { StandInRecorder::Reset(); }
    void TearDown() override
    {
        // The runtime is stopped while its scene is still the context. The context is then cleared
        // because ScriptEngine outlives the fixture, and WithoutASceneContextEntityLookupsAreFatal
        // counts on finding none.
        if (m_Scene->IsPlaying())
            m_Scene->OnRuntimeStop();
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        StandInRecorder::Reset();
    }

    // Hands the scene to the engine before the runtime starts, then checks that the start made a
    // physics scene. ASSERT_TRUE returns from this helper alone, so after a failed check the
    // calling test still goes on.
    void Play()
    {
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        m_Scene->OnRuntimeStart();
        ASSERT_TRUE(m_Scene->GetPhysicsScene());
    }
    // Valid only while m_Scene is playing. The cast relies on m_Physics, which makes the scene's
    // physics the recording kind.
    RecordingPhysicsScene& Physics() { return *m_Scene->GetPhysicsScene().As<RecordingPhysicsScene>(); }

    // A child at (2, 0, 0), turned 90 degrees about z, of a parent at (1, 0, 0): world (3, 0, 0).
    Entity MakeChild()
    {
        Entity parent = m_Scene->CreateEntity("Parent");
        parent.GetComponent<TransformComponent>().Translation = {1.0f, 0.0f, 0.0f};
        Entity child = m_Scene->CreateEntity("Child");
        child.SetParent(parent);
        // A sync that passed on this local value would record 2 instead of 3.
        child.GetComponent<TransformComponent>().Translation = {2.0f, 0.0f, 0.0f};
        child.GetComponent<TransformComponent>().SetRotationEuler({0.0f, 0.0f, glm::radians(90.0f)});
        return child;
    }

    // Declared before m_Scene, so it is in place when the scene is made and is destroyed after it.
    ScopedRecordingPhysics m_Physics{true};
    Ref<Scene> m_Scene = Ref<Scene>::Create("Glue");
};

} // namespace

TEST_F(ScriptGlueTest, EntityAndPhysicsLookups)
{
    Entity entity = m_Scene->CreateEntity("A");
    // The context alone is enough for GetEntity; the physics lookups stay null until the runtime
    // has started.
    ScriptEngine::GetMutable().SetSceneContext(m_Scene);
    EXPECT_EQ(ScriptGlue::GetEntity(entity.GetUUID()), entity);
    EXPECT_FALSE(ScriptGlue::GetEntity(UUID(12345)).IsValid());
    EXPECT_EQ(ScriptGlue::GetEntity(UUID(12345)).GetScene(), nullptr);
    EXPECT_FALSE(ScriptGlue::GetPhysicsScene()) << "not playing";
    EXPECT_FALSE(ScriptGlue::GetPhysicsBody(entity.GetUUID())) << "not playing";

    Play();
    EXPECT_EQ(ScriptGlue::GetPhysicsScene().Raw(), &Physics());
    EXPECT_FALSE(ScriptGlue::GetPhysicsBody(entity.GetUUID())) << "no body";
    EXPECT_FALSE(ScriptGlue::GetPhysicsBody(UUID(12345))) << "an unknown UUID is null, not fatal";
    Ref<PhysicsBody> body = Physics().AddRecordingBody(entity);
    EXPECT_EQ(ScriptGlue::GetPhysicsBody(entity.GetUUID()), body);
    EXPECT_FALSE(ScriptGlue::GetCharacterController(entity));
    entity.AddComponent<CharacterControllerComponent>();
    EXPECT_TRUE(ScriptGlue::GetCharacterController(entity)) << "made by the scene's listener";
}

TEST_F(ScriptGlueTest, WithoutASceneContextEntityLookupsAreFatal)
{
    // The statement runs in a child process, so this one lives on to make the next two checks. Of
    // the three lookups here, GetEntity is the one that exits without a context; the other two
    // return null.
    EXPECT_EXIT(ScriptGlue::GetEntity(UUID(1)), testing::ExitedWithCode(1), std::string(GlueVerify) + "No active scene!");
    EXPECT_FALSE(ScriptGlue::GetPhysicsScene());
    EXPECT_FALSE(ScriptGlue::GetPhysicsBody(UUID(1)));
}

TEST_F(ScriptGlueTest, TransformSyncReachesOneEngine)
{
    // Expected holds the beginnings of the calls, in order, not the whole strings, so an entry
    // without numbers accepts any arguments.
    struct Case {
        const char* Name;
        int32_t BodyType; // -1: no rigid body
        bool Controller;
        bool Playing;
        std::vector<std::string> Expected; // {handle} stands for the entity's handle
    };
    // A static body is written directly, while dynamic and kinematic ones are teleported. With
    // both a body and a controller, the body alone is written; the controller gets the transform
    // when there is no body. A scene that is not playing gets no calls, even with both components
    // present.
    const std::vector<Case> cases = {
        {"Static", 0, false, true, {"PhysicsBody::SetTranslation 3 0 0", "PhysicsBody::SetRotation"}},
        {"Dynamic", 1, false, true, {"PhysicsScene::Teleport {handle} 3 0 0"}},
        {"Kinematic", 2, false, true, {"PhysicsScene::Teleport {handle} 3 0 0"}},
        {"BodyAndController", 0, true, true, {"PhysicsBody::SetTranslation 3 0 0", "PhysicsBody::SetRotation"}},
        {"StoppedBodyAndController", 0, true, false, {}},
        {"ControllerOnly", -1, true, true, {"CharacterController::SetTranslation 3 0 0", "CharacterController::SetRotation"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        m_Scene = Ref<Scene>::Create(c.Name);
        // Started before the components are added, so that the scene's listener makes the
        // controller when its component arrives.
        if (c.Playing)
            Play();
        Entity child = MakeChild();
        // Physics() has no physics scene to return while stopped, so the recording body is added
        // only when playing.
        if (c.BodyType >= 0) {
            child.AddComponent<RigidBodyComponent>().BodyType = c.BodyType;
            if (c.Playing)
                Physics().AddRecordingBody(child);
        }
        if (c.Controller)
            child.AddComponent<CharacterControllerComponent>();
        // Drops the calls made while the entity was built, leaving those of the sync.
        StandInRecorder::Reset();
        ScriptGlue::SyncTransformToPhysics(child);
        const std::vector<std::string> calls = SyncCalls();
        // Fatal on a mismatch, since the loop below indexes Expected by the position in calls.
        ASSERT_EQ(calls.size(), c.Expected.size());
        for (size_t i = 0; i < calls.size(); i++) {
            // A copy, because the handle is filled in per run; 8 is the length of "{handle}".
            std::string expected = c.Expected[i];
            if (size_t at = expected.find("{handle}"); at != std::string::npos)
                expected.replace(at, 8, std::to_string(child.GetHandle()));
            EXPECT_EQ(calls[i].rfind(expected, 0), 0u) << calls[i] << " / " << expected;
            // The world rotation is 90 degrees about z: w = z = sqrt(1/2).
            if (calls[i].find("Rotation") != std::string::npos || calls[i].find("Teleport") != std::string::npos)
                EXPECT_NE(calls[i].find("0.7071"), std::string::npos) << calls[i];
        }
        // The next case replaces m_Scene, and TearDown would stop just the last one.
        if (m_Scene->IsPlaying())
            m_Scene->OnRuntimeStop();
    }
}

TEST_F(ScriptGlueTest, MujocoSyncWritesEveryInstanceInRange)
{
    auto addInstance = [&](AssetHandle handle, int32_t bodies) {
        Entity holder = m_Scene->CreateEntity("MujocoScene");
        holder.AddComponent<MujocoSceneComponent>();
        Ref<MujocoSceneInstance> instance = Ref<RecordingMujocoInstance>::Create();
        instance->SceneAssetHandle = handle;
        instance->Model = std::make_unique<MujocoModelInfo>();
        // BodyCount decides which instances a body sync reaches: ID 7 fits among 10 bodies but not
        // among 5.
        instance->Model->BodyCount = bodies;
        holder.GetComponent<MujocoSceneComponent>().Instance = instance;
    };
    addInstance(AssetHandle(5), 5);
    addInstance(AssetHandle(10), 10);
    m_Scene->CreateEntity("Empty").AddComponent<MujocoSceneComponent>(); // no instance: skipped

    Entity body = m_Scene->CreateEntity("Body");
    body.AddComponent<MujocoBodyComponent>().ID = 7;
    // Works without Play() and without a scene context, as the entity itself leads to its scene.
    ScriptGlue::SyncTransformToPhysics(body);
    EXPECT_EQ(SyncCalls(), std::vector<std::string>{fmt::format("MujocoSceneInstance::SetBodyPoseFromEntity 10 {} 7",
                                                                body.GetHandle())});

    StandInRecorder::Reset();
    Entity collider = m_Scene->CreateEntity("Collider");
    // Unlike the body above, a collider reaches both instances, whatever their body counts. A
    // cylinder is passed on through the capsule overload.
    collider.AddComponent<MujocoCylinderColliderComponent>();
    ScriptGlue::SyncTransformToPhysics(collider);
    EXPECT_EQ(SyncCalls(), (std::vector<std::string>{
                               fmt::format("MujocoSceneInstance::SyncColliderBody 10 {} Capsule", collider.GetHandle()),
                               fmt::format("MujocoSceneInstance::SyncColliderBody 5 {} Capsule", collider.GetHandle())}))
        << "the last instance first";
}

TEST_F(ScriptGlueTest, SyncOfAnEntityWhoseSceneIsNotLiveIsFatal)
{
    Play();
    // A scene nobody holds a reference to is not among the live scenes.
    Scene orphan("Orphan");
    Entity body = orphan.CreateEntity("Body");
    body.AddComponent<RigidBodyComponent>();
    // GetPhysicsBody goes by UUID in the playing scene, so a twin with the same UUID gives the
    // orphan's entity a body to find. Without it that lookup would return null, as for an unknown
    // UUID.
    Entity twin = m_Scene->CreateEntityWithID(body.GetUUID(), EntityDomain::Client, "Twin");
    Physics().AddRecordingBody(twin);
    // Each exit happens in a child process, so the three cases can share one test and its scenes.
    EXPECT_EXIT(ScriptGlue::SyncTransformToPhysics(body), testing::ExitedWithCode(1),
                std::string(GlueVerify) + "No scene active\\?");

    Entity controller = orphan.CreateEntity("Controller");
    controller.AddComponent<CharacterControllerComponent>();
    m_Scene->CreateEntityWithID(controller.GetUUID(), EntityDomain::Client, "Twin2").AddComponent<CharacterControllerComponent>();
    EXPECT_EXIT(ScriptGlue::SyncTransformToPhysics(controller), testing::ExitedWithCode(1),
                std::string(GlueVerify) + "No scene active\\?");

    // The MuJoCo path reaches the same failure without a twin in the playing scene.
    Entity mujoco = orphan.CreateEntity("Mujoco");
    mujoco.AddComponent<MujocoBodyComponent>();
    EXPECT_EXIT(ScriptGlue::SyncTransformToPhysics(mujoco), testing::ExitedWithCode(1),
                std::string(GlueVerify) + "No scene active\\?");
}

TEST_F(ScriptGlueTest, MaterialLookupsNeedTheMeshToUseTheMaterial)
{
    NullRendererScope renderer;
    ScopedRuntimeAssets assets;
    const AssetHandle material = AssetManager::AddMemoryOnlyAsset(Ref<MaterialAsset>::Create(false));
    const AssetHandle other = AssetManager::AddMemoryOnlyAsset(Ref<MaterialAsset>::Create(false));
    Ref<Mesh> mesh = Ref<Mesh>::Create(AssetHandle(0));
    // Slot 1, not 0, so MeshUsesIt passes only if the lookup goes beyond the first slot.
    mesh->GetMaterials()->SetMaterial(1, material);
    const AssetHandle meshHandle = AssetManager::AddMemoryOnlyAsset(mesh);
    Ref<StaticMesh> staticMesh = Ref<StaticMesh>::Create(AssetHandle(0));
    staticMesh->GetMaterials()->SetMaterial(0, other);
    const AssetHandle staticHandle = AssetManager::AddMemoryOnlyAsset(staticMesh);
    Ref<StaticMesh> emptyMesh = Ref<StaticMesh>::Create(AssetHandle(0));
    emptyMesh->GetMaterials()->SetMaterial(0, material);
    // The material was set before the count went to 0; CountZero expects the lookup to miss it.
    emptyMesh->GetMaterials()->SetMaterialCount(0);
    const AssetHandle emptyHandle = AssetManager::AddMemoryOnlyAsset(emptyMesh);

    ScriptEngine::GetMutable().SetSceneContext(m_Scene);
    Entity both = m_Scene->CreateEntity("Both");
    // The two tables hold different materials, so the result shows which component was read.
    both.AddComponent<SubmeshComponent>().MaterialTable->SetMaterial(0, material);
    both.AddComponent<StaticMeshComponent>().MaterialTable->SetMaterial(0, other);
    Entity bare = m_Scene->CreateEntity("Bare");

    // An Entity of 0 leaves the choice to Mesh, and an Expected of 0 stands for a null result.
    struct Case {
        const char* Name;
        UUID Entity;
        AssetHandle Mesh;
        AssetHandle Material;
        AssetHandle Expected;
    };
    // With an entity, its own table decides and the mesh handle is not consulted:
    // EntityWithoutMesh gives null although that mesh uses the material. A submesh component hides
    // the static mesh one. Without an entity, an invalid mesh handle skips the check and the
    // material is returned, while a valid handle of another asset type gives null.
    const std::vector<Case> cases = {
        {"MeshUsesIt", 0, meshHandle, material, material},
        {"MeshLacksIt", 0, meshHandle, other, 0},
        {"StaticMeshUsesIt", 0, staticHandle, other, other},
        {"InvalidMeshHandle", 0, AssetHandle(777), other, other},
        {"NotAMaterial", 0, AssetHandle(777), meshHandle, 0},
        {"CountZero", 0, emptyHandle, material, 0},
        {"NotAMesh", 0, material, material, 0},
        {"SubmeshBeforeStaticMesh", both.GetUUID(), meshHandle, material, material},
        {"StaticMeshNotAsked", both.GetUUID(), meshHandle, other, 0},
        {"EntityWithoutMesh", bare.GetUUID(), meshHandle, material, 0},
    };
    for (const Case& c : cases) {
        Ref<MaterialAsset> found = ScriptGlue::GetMaterialTableEntry("Material.GetAlbedoColor", c.Entity, c.Mesh, c.Material);
        EXPECT_EQ(found ? AssetHandle(found->Handle) : AssetHandle(0), c.Expected) << c.Name;
    }
}

TEST_F(ScriptGlueTest, TranslationCallsWriteThenSync)
{
    Play();
    Entity child = MakeChild();
    child.AddComponent<RigidBodyComponent>().BodyType = 0;
    Physics().AddRecordingBody(child);
    StandInRecorder::Reset();

    glm::vec3 translation(4.0f, 0.0f, 0.0f);
    InternalCalls::TransformComponent_SetTranslation(child.GetUUID(), &translation);
    // A static body takes one translation and one rotation call, hence two. The parent is at x =
    // 1, so the local 4 reaches the physics as 5.
    ASSERT_EQ(SyncCalls().size(), 2u);
    EXPECT_EQ(SyncCalls()[0], "PhysicsBody::SetTranslation 5 0 0") << "the world value";
    glm::vec3 read(0.0f);
    // Reading gives back the local 4 that was written, not the world 5.
    InternalCalls::TransformComponent_GetTranslation(child.GetUUID(), &read);
    EXPECT_EQ(read, translation);
    // The recorder was not reset in between, so the count stays at the two calls of the first
    // write.
    InternalCalls::TransformComponent_SetTranslation(child.GetUUID(), nullptr);
    EXPECT_EQ(SyncCalls().size(), 2u) << "a null pointer does nothing";
}

/*
 * Checks how the scene serializer reads and writes rigid bodies, colliders and mesh colliders,
 * including keys from older scenes. A test reads one entity map at a time, looks the entity up by
 * id and, where the output matters, serializes it again and searches the text. Mesh colliders also
 * depend on the project's asset manager and leave cooking calls in the shared recorder, which is
 * emptied during set-up.
 */
#include "Support/NullRenderer.h"
#include "SceneYAMLTestSupport.h"
#include "Support/RecordingPhysics.h"
#include "Tovin/Asset/MeshColliderAsset.h"
#include "Support/StandInRecorder.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class PhysicsComponentKeysTest : public SceneYAMLTest {
protected:
    Testing::ShaderPackScope m_ShaderPack; // the memory collider meshes take the default material
    // The base set-up comes first and the recorder is cleared last, so the cooking counts cover
    // only what the test itself reads.
    void SetUp() override
    {
        SceneYAMLTest::SetUp();
        m_Scene = Ref<Scene>::Create("Physics", false, false);
        StandIns::StandInRecorder::Reset();
    }

    // One entity map per call; the YAML error, if any, comes back as its text.
    std::string Read(const std::string& entity)
    {
        try {
            SceneSerializer::DeserializeEntities(YAML::Load("[" + entity + "]"), m_Scene, nullptr);
        } catch (const YAML::Exception& e) {
            return e.what();
        }
        return {};
    }

    // Looks in the map directly, since GetEntityWithUUID would end the whole test process on an
    // unknown id.
    Entity Get(UUID id) { return m_Scene->GetEntityMap().at(id); }

    std::string Write(UUID id)
    {
        YAML::Emitter out;
        SceneSerializer::SerializeEntity(out, Get(id), m_Scene);
        return out.c_str();
    }

    Ref<Scene> m_Scene;
};

} // namespace

TEST_F(PhysicsComponentKeysTest, BodiesTakeTheReaderDefaultsAndTheOlderKeys)
{
    // BodyType is the one key this block cannot do without: alone it is enough, while the empty
    // block further down raises a conversion error.
    ASSERT_EQ(Read("{Entity: 1, RigidBody2DComponent: {BodyType: 2}}"), "");
    const RigidBody2DComponent& body2D = Get(1).GetComponent<RigidBody2DComponent>();
    EXPECT_EQ(body2D.BodyType, RigidBody2DComponent::Type::Kinematic);
    EXPECT_FALSE(body2D.FixedRotation);
    EXPECT_EQ(body2D.Mass, 1.0f);
    EXPECT_EQ(body2D.LinearDrag, 0.01f);
    EXPECT_EQ(body2D.AngularDrag, 0.05f);
    EXPECT_EQ(body2D.GravityScale, 1.0f);
    EXPECT_NE(Read("{Entity: 2, RigidBody2DComponent: {}}").find("bad conversion"), std::string::npos);

    struct Case {
        const char* Block;
        int32_t BodyType;
        uint32_t LockedAxes;
    };
    // IsKinematic overrides a body type of 1 and makes it 2. LockFlags is accepted in place of
    // LockedAxes, but LockedAxes wins when both are present, giving 3 and not 5.
    const Case cases[] = {
        {"{BodyType: 1, IsKinematic: true}", 2, 0},
        {"{LockFlags: 5}", 0, 5},
        {"{LockedAxes: 3, LockFlags: 5}", 0, 3},
    };
    UUID id = 10;
    for (const Case& c : cases) {
        ASSERT_EQ(Read(fmt::format("{{Entity: {}, RigidBodyComponent: {}}}", uint64_t(id), c.Block)), "") << c.Block;
        EXPECT_EQ(Get(id).GetComponent<RigidBodyComponent>().BodyType, c.BodyType) << c.Block;
        EXPECT_EQ(Get(id).GetComponent<RigidBodyComponent>().LockedAxes, c.LockedAxes) << c.Block;
        id = id + 1;
    }
    ASSERT_EQ(Read("{Entity: 20, RigidBodyComponent: {}, CharacterControllerComponent: {}}"), "");
    const RigidBodyComponent& body = Get(20).GetComponent<RigidBodyComponent>();
    EXPECT_EQ(body.LinearDrag, 0.0f); // not the 2D body's 0.01
    EXPECT_EQ(body.MaxLinearVelocity, 500.0f);
    EXPECT_EQ(body.MaxAngularVelocity, 50.0f);
    EXPECT_EQ(Write(20).find("IsKinematic"), std::string::npos);
    // The fragment spans two components, so it also pins LockedAxes as the last key of the body
    // and the character controller as the block right after it.
    EXPECT_NE(Write(20).find("LockedAxes: 0\nCharacterControllerComponent:\n  Layer: 0\n"), std::string::npos)
        << Write(20);
}

TEST_F(PhysicsComponentKeysTest, CollidersConvertTheOlderShapeAndTriggerKeys)
{
    ASSERT_EQ(Read("{Entity: 1, BoxColliderComponent: {Offset: [0, 0, 0], Size: [2, 4, 6]}, "
                   "BoxCollider2DComponent: {Offset: [0, 0], Size: [1, 1]}}"),
              "");
    // The older Size is a full extent and is halved per axis: 2, 4, 6 becomes 1, 2, 3.
    EXPECT_EQ(Get(1).GetComponent<BoxColliderComponent>().HalfSize, glm::vec3(1, 2, 3));
    EXPECT_EQ(Get(1).GetComponent<BoxCollider2DComponent>().Density, 1.0f);
    EXPECT_EQ(Get(1).GetComponent<BoxCollider2DComponent>().Friction, 1.0f);
    // Searches for the value as well, because the 2D collider still writes a Size key and HalfSize
    // contains the same word.
    EXPECT_EQ(Write(1).find("Size: [2"), std::string::npos);
    // The half size is given but Offset is missing, and the 3D box has no fallback for that.
    EXPECT_NE(Read("{Entity: 2, BoxColliderComponent: {HalfSize: [1, 1, 1]}}").find("bad conversion"),
              std::string::npos);

    // Height is halved like Size, so 3 gives 1.5. An unreadable height is no error and leaves the
    // half height at 0.5.
    ASSERT_EQ(Read("{Entity: 3, CapsuleColliderComponent: {Height: 3}}"), "");
    EXPECT_EQ(Get(3).GetComponent<CapsuleColliderComponent>().HalfHeight, 1.5f);
    ASSERT_EQ(Read("{Entity: 4, CapsuleColliderComponent: {Height: x}}"), "");
    EXPECT_EQ(Get(4).GetComponent<CapsuleColliderComponent>().HalfHeight, 0.5f);

    // The trigger flag now lives on the rigid body and is carried over from the collider. Without
    // a body the flag is dropped; no body is created to hold it.
    ASSERT_EQ(Read("{Entity: 5, RigidBodyComponent: {}, SphereColliderComponent: {Radius: 1, IsTrigger: true}}"), "");
    EXPECT_TRUE(Get(5).GetComponent<RigidBodyComponent>().IsTrigger);
    ASSERT_EQ(Read("{Entity: 6, SphereColliderComponent: {Radius: 1, IsTrigger: true}}"), "");
    EXPECT_FALSE(Get(6).HasComponent<RigidBodyComponent>());

    ASSERT_EQ(Read("{Entity: 7, CompoundColliderComponent: {CompoundedColliderEntities: [{ID: 5}, {ID: [1, 2]}]}}"),
              "");
    const CompoundColliderComponent& compound = Get(7).GetComponent<CompoundColliderComponent>();
    // An ID that is not a single value becomes 0 and keeps its place in the list, and the 0 is
    // written out again.
    EXPECT_EQ(compound.CompoundedColliderEntities, (std::vector<UUID>{5, 0}));
    EXPECT_FALSE(compound.IncludeStaticChildColliders); // the reader's default, not the constructor's
    EXPECT_FALSE(compound.IsImmutable);
    EXPECT_NE(Write(7).find("CompoundedColliderEntities:\n    - ID: 5\n    - ID: 0"), std::string::npos) << Write(7);
}

TEST_F(PhysicsComponentKeysTest, MeshCollidersUseTheirAssetOrMakeAMemoryOneOverTheEntityMesh)
{
    ScopedRecordingPhysics physics(true);
    Ref<MeshColliderAsset> shared = Ref<MeshColliderAsset>::Create(AssetHandle(3));
    // Differs from the 1 in the block below, to show which of the two values each object ends up
    // with.
    shared->CollisionComplexity = 2;
    m_Assets->AddObject(40, shared);
    AddAsset(9, AssetType::StaticMesh);

    ASSERT_EQ(Read(R"({Entity: 1, MeshColliderComponent: {ColliderHandle: 40, CollisionComplexity: "\x01"}})"), "");
    // Reading the component cooks the referenced asset once, under its own handle.
    EXPECT_EQ(StandIns::StandInRecorder::Count("MeshCookingFactory::CookMesh 40 false"), 1u);
    EXPECT_EQ(Get(1).GetComponent<MeshColliderComponent>().CollisionComplexity, 1);
    EXPECT_EQ(shared->CollisionComplexity, 2); // a shared collider keeps its own
    EXPECT_NE(Write(1).find("ColliderHandle: 40\n"), std::string::npos) << Write(1);

    ASSERT_EQ(Read(R"({Entity: 2, StaticMeshComponent: {AssetID: 9},
                       MeshColliderComponent: {Friction: 0.3, CollisionComplexity: "\x01"}})"),
              "");
    const MeshColliderComponent& made = Get(2).GetComponent<MeshColliderComponent>();
    EXPECT_EQ(made.Friction, 0.3f);
    // With no handle in the block, the reader makes a collider asset over the entity's static
    // mesh. This asset belongs to the one component, so it does take the complexity from the
    // block.
    Ref<MeshColliderAsset> memory = m_Assets->GetMemoryAsset(made.ColliderHandle).As<MeshColliderAsset>();
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->ColliderMesh, 9u);
    EXPECT_EQ(memory->CollisionComplexity, 1);
    // The handle of a memory collider is left out of the text, so reading that text again makes a
    // new one from the static mesh.
    EXPECT_EQ(Write(2).find("ColliderHandle"), std::string::npos) << Write(2);
    EXPECT_EQ(StandIns::StandInRecorder::Count(
                  fmt::format("MeshCookingFactory::CookMesh {} false", uint64_t(made.ColliderHandle))),
              1u);

    // Without an asset manager nothing can hold the collider.
    Project::SetActiveAssetManager(nullptr);
    // The active manager stays null from here on, so this case has to come last. The read itself
    // succeeds and the missing mesh is only logged.
    LogCapture log;
    ASSERT_EQ(Read("{Entity: 3, MeshColliderComponent: {}}"), "");
    EXPECT_TRUE(log.Contains("MeshColliderComponent in use without valid mesh!"));
}

/*
 * Checks what the scene serializer makes of Mujoco component blocks: defaults for absent keys,
 * conversion of older forms, and the linking of scene roots to their instances. A test passes YAML
 * text to Read, which gives back an empty string or the YAML error, then inspects the entity by
 * its id or writes it out again. Entities from successive reads gather in one scene per test, so
 * each block needs an id of its own.
 */
#include "SceneYAMLTestSupport.h"
#include "Support/StandInRecorder.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class MujocoComponentKeysTest : public SceneYAMLTest {
protected:
    // The base set-up runs before the scene is created, and the recorder is emptied last so that
    // nothing from the set-up is counted.
    void SetUp() override
    {
        SceneYAMLTest::SetUp();
        m_Scene = Ref<Scene>::Create("Mujoco", false, false);
        StandIns::StandInRecorder::Reset();
    }

    // Turns a YAML exception into its text, so that a test can assert success as an empty string
    // and failure by a fragment of the message. Other exceptions pass through.
    std::string Read(const std::string& entities)
    {
        try {
            SceneSerializer::DeserializeEntities(YAML::Load(entities), m_Scene, nullptr);
        } catch (const YAML::Exception& e) {
            return e.what();
        }
        return {};
    }

    Entity Get(UUID id) { return m_Scene->GetEntityMap().at(id); }

    // Emits the entity alone, without a surrounding list, so tests look for fragments of the text.
    // The result is copied into a string before the emitter goes away.
    std::string Write(UUID id)
    {
        YAML::Emitter out;
        SceneSerializer::SerializeEntity(out, Get(id), m_Scene);
        return out.c_str();
    }

    Ref<Scene> m_Scene;
};

// The reader falls back to this same triple for friction, joint position and joint axis.
const glm::vec3 Triple = {1.0f, 0.1f, 0.01f};

} // namespace

TEST_F(MujocoComponentKeysTest, EmptyBlocksReadTheReaderDefaultsNotTheConstructors)
{
    // The blocks are present but empty, so every value checked below is a fallback chosen by the
    // reader.
    ASSERT_EQ(Read("[{Entity: 1, MujocoBoxColliderComponent: {}, MujocoCylinderColliderComponent: {}, "
                   "MujocoJointComponent: {}}]"),
              "");
    const MujocoBoxColliderComponent& box = Get(1).GetComponent<MujocoBoxColliderComponent>();
    EXPECT_EQ(box.Density, 500.0f);
    EXPECT_EQ(box.Friction, Triple);
    EXPECT_EQ(box.Contype, 1);
    EXPECT_EQ(box.Conaffinity, 1);
    const MujocoCylinderColliderComponent& cylinder = Get(1).GetComponent<MujocoCylinderColliderComponent>();
    EXPECT_EQ(cylinder.Radius, 0.05f);
    EXPECT_EQ(cylinder.HalfHeight, 0.1f);
    const MujocoJointComponent& joint = Get(1).GetComponent<MujocoJointComponent>();
    EXPECT_EQ(joint.Type, 0);
    EXPECT_EQ(joint.Position, Triple);
    EXPECT_EQ(joint.Axis, Triple);
    EXPECT_TRUE(joint.Limited);
    EXPECT_EQ(joint.Damping, 0.0f);
    EXPECT_EQ(joint.Armature, 0.0f);
    EXPECT_EQ(joint.JointId, -1);
    // The joint type is written as a one-byte character, so 0 appears as an escaped string and not
    // as a digit.
    EXPECT_NE(Write(1).find("MujocoJointComponent:\n  Type: \"\\x00\"\n"), std::string::npos) << Write(1);
    // Not every component can be read from an empty block: this one raises a conversion error.
    EXPECT_NE(Read("[{Entity: 2, MujocoGeomComponent: {}}]").find("bad conversion"), std::string::npos);
}

TEST_F(MujocoComponentKeysTest, OlderDynamicFlagAndProxyBlocks)
{
    // In the raw string the backslash reaches YAML untouched, and YAML turns the escape into a
    // single byte of value 3.
    ASSERT_EQ(Read(R"([
        {Entity: 1, MujocoSphereColliderComponent: {Dynamic: true}},
        {Entity: 2, MujocoSphereColliderComponent: {Dynamic: true}, MujocoJointComponent: {Type: "\x03", Damping: 4}},
        {Entity: 3, MujocoProxyComponent: {Shape: 2, Radius: 0.2}},
        {Entity: 4, MujocoProxyComponent: {Shape: 7, Dynamic: true}},
        {Entity: 5, MujocoBoxColliderComponent: {Density: 3}, MujocoProxyComponent: {Density: 9}}])"),
              "");
    // A collider flagged Dynamic without a joint block gains a free joint with damping 1 and
    // armature 0.1, unlike the zeros of an empty joint block. Entity 2 brings its own joint, which
    // keeps its type and its damping of 4.
    const MujocoJointComponent& free = Get(1).GetComponent<MujocoJointComponent>();
    EXPECT_EQ(free.Type, MujocoJointComponent::Free);
    EXPECT_EQ(free.Damping, 1.0f);
    EXPECT_EQ(free.Armature, 0.1f);
    EXPECT_EQ(Get(2).GetComponent<MujocoJointComponent>().Type, MujocoJointComponent::Hinge);
    EXPECT_EQ(Get(2).GetComponent<MujocoJointComponent>().Damping, 4.0f);

    // Proxy shape 2 becomes a capsule and shape 7 a box. The given radius is kept, the missing
    // half height falls back to 0.1, and the proxy block is not written again.
    const MujocoCapsuleColliderComponent& capsule = Get(3).GetComponent<MujocoCapsuleColliderComponent>();
    EXPECT_EQ(capsule.Radius, 0.2f);
    EXPECT_EQ(capsule.HalfHeight, 0.1f);
    EXPECT_EQ(capsule.Density, 500.0f);
    EXPECT_EQ(Write(3).find("MujocoProxyComponent"), std::string::npos);
    EXPECT_TRUE(Get(4).HasComponent<MujocoBoxColliderComponent>());
    EXPECT_EQ(Get(4).GetComponent<MujocoJointComponent>().Type, MujocoJointComponent::Free);
    EXPECT_EQ(Get(5).GetComponent<MujocoBoxColliderComponent>().Density, 3.0f); // the block read first wins

    EXPECT_NE(Read("[{Entity: 6, MujocoBoxColliderComponent: {Dynamic: maybe}}]").find("bad conversion"),
              std::string::npos);
}

TEST_F(MujocoComponentKeysTest, DecompositionBackendsAndTheOlderResolution)
{
    struct Case {
        const char* Block;
        uint8_t Backend;
        bool Override;
        uint32_t Voxels;
        int32_t MaxHulls;
    };
    // Without an explicit override flag, naming a backend turns the override on. The older
    // resolution is multiplied by 100000 and held between 100000 and 64000000: 10 gives 1000000,
    // 1000 is cut to the upper bound and 0 is raised to the lower. The same number also becomes
    // the hull limit, unless ConvexMaxHulls is given. In the last row the unreadable voxel key
    // gives 100000, neither the 400000 of an absent key nor the 1000000 that 10 would give.
    const Case cases[] = {
        {"{ConvexBackend: CoACD}", PhysicsDecompositionComponent::CoACD, true, 400000, -1},
        {"{ConvexBackendOverride: false, ConvexBackend: CoACD}", PhysicsDecompositionComponent::CoACD, false, 400000,
         -1},
        {"{}", PhysicsDecompositionComponent::VHACD, false, 400000, -1},
        {"{ConvexBackend: vhacd}", PhysicsDecompositionComponent::VHACD, true, 400000, -1},
        {"{ConvexResolution: 10}", PhysicsDecompositionComponent::VHACD, false, 1000000, 10},
        {"{ConvexResolution: 1000}", PhysicsDecompositionComponent::VHACD, false, 64000000, 1000},
        {"{ConvexResolution: 0}", PhysicsDecompositionComponent::VHACD, false, 100000, 0},
        // 42950 x 100000 passes 2^32: computed in 64 bits it clamps instead of wrapping.
        {"{ConvexResolution: 42950}", PhysicsDecompositionComponent::VHACD, false, 64000000, 42950},
        {"{ConvexResolution: 10, ConvexVoxelResolution: x, ConvexMaxHulls: 3}", PhysicsDecompositionComponent::VHACD,
         false, 100000, 3},
    };
    UUID id = 1;
    for (const Case& c : cases) {
        // Doubled braces are literal braces to the formatter, and the advancing id gives each row
        // an entity untouched by the earlier ones.
        ASSERT_EQ(Read(fmt::format("[{{Entity: {}, PhysicsDecompositionComponent: {}}}]", uint64_t(id), c.Block)), "");
        const PhysicsDecompositionComponent& settings = Get(id).GetComponent<PhysicsDecompositionComponent>();
        EXPECT_EQ(settings.ConvexBackend, c.Backend) << c.Block;
        EXPECT_EQ(settings.ConvexBackendOverride, c.Override) << c.Block;
        EXPECT_EQ(settings.ConvexVoxelResolution, c.Voxels) << c.Block;
        EXPECT_EQ(settings.ConvexMaxHulls, c.MaxHulls) << c.Block;
        id = id + 1;
    }

    // The older form inside a mesh collider wins over a later decomposition block.
    ASSERT_EQ(Read("[{Entity: 50, MujocoMeshColliderComponent: {UseConvexDecomposition: true, ConvexBackend: 5, "
                   "ConvexThreshold: 0.2, ConvexDetailRegions: [{Radius: 0.3}]}, "
                   "PhysicsDecompositionComponent: {ConvexThreshold: 0.9}}]"),
              "");
    const PhysicsDecompositionComponent& older = Get(50).GetComponent<PhysicsDecompositionComponent>();
    // Backend 5 reads as VHACD, yet the key's presence still turns the override on.
    EXPECT_EQ(older.ConvexBackend, PhysicsDecompositionComponent::VHACD);
    EXPECT_TRUE(older.ConvexBackendOverride);
    EXPECT_EQ(older.ConvexThreshold, 0.2f);
    ASSERT_EQ(older.ConvexDetailRegions.size(), 1u);
    // An older region has a radius only, which becomes the half extent on all three axes; the
    // missing multiplier reads as 2.
    EXPECT_EQ(older.ConvexDetailRegions[0].HalfExtents, glm::vec3(0.3f));
    EXPECT_EQ(older.ConvexDetailRegions[0].ResolutionMultiplier, 2u);
    // Floats are written with nine significant digits, enough to read back the same value, so 0.3
    // appears as 0.300000012.
    EXPECT_NE(Write(50).find("ConvexDetailRegions:\n    - Center: [0, 0, 0]\n      HalfExtents: [0.300000012, "
                             "0.300000012, 0.300000012]\n      Rotation: [0, 0, 0]\n      ResolutionMultiplier: 2"),
              std::string::npos)
        << Write(50);
}

TEST_F(MujocoComponentKeysTest, SceneRootsGetTheirInstanceOnceEveryEntityExists)
{
    // One handle of the expected type and one of another, to take both paths in a single read.
    AddAsset(70, AssetType::MujocoScene);
    AddAsset(71, AssetType::Texture);
    LogCapture log;
    ASSERT_EQ(Read(R"([
        {Entity: 1, TagComponent: {Tag: Robot}, MujocoSceneComponent: {MujocoScene: 70},
         TransformComponent: {Position: [5, 0, 0], Scale: [1, 1, 1]}},
        {Entity: 2, TagComponent: {Tag: Wrong}, MujocoSceneComponent: {MujocoScene: 71}}])"),
              "");
    const MujocoSceneComponent& valid = Get(1).GetComponent<MujocoSceneComponent>();
    ASSERT_TRUE(valid.Instance);
    // The transform follows the scene component in the text, yet its position must already be
    // known when the instance is placed.
    EXPECT_EQ(valid.Instance->RootOffset, glm::vec3(5.0f, 0.0f, 0.0f)) << "the reader places roots where they stand";
    EXPECT_EQ(valid.Instance->RootEntity, Get(1).GetUUID());
    EXPECT_EQ(m_Scene->GetMujocoSceneInstances().size(), 1u);

    // A handle of the wrong type is reset to 0 and gets no instance. That is why the first message
    // names asset 71 and the second reports handle 0.
    EXPECT_EQ(Get(2).GetComponent<MujocoSceneComponent>().MujocoScene, 0u);
    EXPECT_FALSE(Get(2).GetComponent<MujocoSceneComponent>().Instance);
    EXPECT_TRUE(log.Contains("Asset 71 is not of expected type MujocoScene"));
    EXPECT_TRUE(log.Contains("Failed to load MujocoSceneAsset for entity Wrong (2), handle is invalid: 0"));
}

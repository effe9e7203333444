/*
 * Tests the material and mesh calls of the colliders against real components, assets and physics
 * bodies. Getters read the components at any time, while a box's setter needs a physics body and
 * then writes both the component and the live shape. For a mesh collider the setter reaches the
 * component but not the cooked shape. The mesh queries go from the entity to its collider asset
 * and from there to the mesh asset, so the tests build each link of that chain, or leave one out.
 */
#include <gtest/gtest.h>

#include "InternalCalls.g.h"
#include "Physics/MeshColliderTestSupport.h"
#include "PlayingPhysicsTest.h"
#include "Support/LogCapture.h"
#include "Tovin/Physics/PhysicsBody.h"

using namespace Tovin;
using namespace Tovin::InternalCalls;
using namespace Tovin::Testing;

namespace {

using ColliderMaterialCallsTest = PlayingPhysicsTest;

TEST_F(ColliderMaterialCallsTest, MaterialsReadFromTheComponentsAndChangeOnlyWhilePlaying)
{
    // One entity carries all four colliders, each with its own numbers, so a call that reaches the
    // wrong component shows.
    Entity entity = MakeBox("Box", {0.0f, 2.0f, 0.0f}, glm::vec3(0.5f), 1);
    entity.AddComponent<SphereColliderComponent>() = {.Friction = 0.2f, .Restitution = 0.3f};
    entity.AddComponent<CapsuleColliderComponent>() = {.Friction = 0.4f, .Restitution = 0.5f};
    entity.AddComponent<MeshColliderComponent>() = {.Friction = 0.6f, .Restitution = 0.7f};
    const uint64_t id = entity.GetUUID();
    struct Case {
        int32_t (*Get)(uint64_t, ColliderMaterial*);
        ColliderMaterial Expected;
    };
    // The box's 0.5 and 0.15 are not set above: they are what MakeBox leaves in the component.
    for (const Case& c : {Case{BoxColliderComponent_GetMaterial, {0.5f, 0.15f}},
                          Case{SphereColliderComponent_GetMaterial, {0.2f, 0.3f}},
                          Case{CapsuleColliderComponent_GetMaterial, {0.4f, 0.5f}},
                          Case{MeshColliderComponent_GetMaterial, {0.6f, 0.7f}}}) {
        // Negative values are expected of no row, so both fields must have been written.
        ColliderMaterial material{-1.0f, -1.0f};
        EXPECT_EQ(c.Get(id, &material), 1);
        EXPECT_FLOAT_EQ(material.Friction, c.Expected.Friction);
        EXPECT_FLOAT_EQ(material.Restitution, c.Expected.Restitution);
    }

    ColliderMaterial ice{0.01f, 0.9f};
    {
        // Before play the setter must refuse as a whole: it reports the entity and leaves the
        // component's friction at 0.5.
        LogCapture log;
        BoxColliderComponent_SetMaterial(id, &ice);
        EXPECT_TRUE(log.Contains(fmt::format("BoxColliderComponent_SetMaterial: entity {} has no physics body (the "
                                             "scene is not playing)", id))) << log.Text();
        EXPECT_FLOAT_EQ(entity.GetComponent<BoxColliderComponent>().Friction, 0.5f);
    }

    Play(1);
    BoxColliderComponent_SetMaterial(id, &ice);
    EXPECT_FLOAT_EQ(entity.GetComponent<BoxColliderComponent>().Friction, 0.01f);
    EXPECT_FLOAT_EQ(entity.GetComponent<BoxColliderComponent>().Restitution, 0.9f);
    Ref<PhysicsBody> body = m_Physics->GetEntityBodyByID(entity.GetUUID());
    ASSERT_TRUE(body);
    // Read from the shape itself, since the component alone would not show whether the change
    // reached the simulation.
    const ColliderMaterial* live = body->GetShapes().Get(ShapeType::Box).at(0)->GetMaterial();
    ASSERT_NE(live, nullptr);
    EXPECT_FLOAT_EQ(live->Friction, 0.01f);
    EXPECT_FLOAT_EQ(live->Restitution, 0.9f);
    EXPECT_FLOAT_EQ(entity.GetComponent<SphereColliderComponent>().Friction, 0.2f) << "only the box's row wrote";
}

// An asset that only answers its type, for the type tests of the mesh rows.
class TypedAsset : public Asset {
public:
    // Holds no mesh or texture data, so it serves only for calls that look at the type alone.
    explicit TypedAsset(AssetType type) : m_Type(type) {}
    AssetType GetAssetType() const override { return m_Type; }

private:
    AssetType m_Type;
};

class MeshColliderCallsTest : public MeshColliderTest {
protected:
    // The base goes first because the context is set to its scene. TearDown runs the other way:
    // the scene stops counting as playing and leaves the engine before the base cleans up.
    void SetUp() override
    {
        MeshColliderTest::SetUp();
        ScriptCall::ResetReports();
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
    }
    void TearDown() override
    {
        SceneTestAccess::SetPlaying(*m_Scene, false);
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        MeshColliderTest::TearDown();
    }
};

TEST_F(MeshColliderCallsTest, TheMeshRowsAnswerFromTheColliderAsset)
{
    const AssetHandle staticMesh = 101, mesh = 102, texture = 103;
    m_Assets->AddFile(staticMesh, Ref<TypedAsset>::Create(AssetType::StaticMesh));
    m_Assets->AddFile(mesh, Ref<TypedAsset>::Create(AssetType::Mesh));
    m_Assets->AddFile(texture, Ref<TypedAsset>::Create(AssetType::Texture));
    // Colliders 201 and 203 name a mesh asset, 202 names the null handle, and 999, used below, is
    // never made. That separates a collider without a mesh from an entity whose collider asset
    // does not exist.
    MakeCollider(201, staticMesh);
    MakeCollider(202, 0);
    MakeCollider(203, mesh);
    const uint64_t onStatic = MakeMeshEntity("OnStatic", {}, 201, -1).GetUUID();
    const uint64_t onNothing = MakeMeshEntity("OnNothing", {}, 202, -1).GetUUID();
    const uint64_t onMesh = MakeMeshEntity("OnMesh", {}, 203, -1).GetUUID();
    const uint64_t noAsset = MakeMeshEntity("NoAsset", {}, 999, -1).GetUUID();

    // Set to 7 so that a written 0 and an untouched output differ, which the return value of 0
    // does not tell. It is set again before the last call because the one before wrote 0.
    uint64_t written = 7;
    EXPECT_EQ(MeshColliderComponent_GetColliderMesh(onStatic, &written), 1);
    EXPECT_EQ(written, uint64_t(staticMesh));
    EXPECT_EQ(MeshColliderComponent_GetColliderMesh(onNothing, &written), 0);
    EXPECT_EQ(written, 0u) << "an invalid mesh handle writes 0";
    written = 7;
    EXPECT_EQ(MeshColliderComponent_GetColliderMesh(noAsset, &written), 0);
    EXPECT_EQ(written, 7u) << "no collider asset: not written";

    EXPECT_EQ(MeshColliderComponent_IsColliderMeshValid(onStatic, staticMesh), 1);
    EXPECT_EQ(MeshColliderComponent_IsColliderMeshValid(onStatic, mesh), 0);
    // Handle 0 must not count as a match when there is no collider asset to compare with.
    EXPECT_EQ(MeshColliderComponent_IsColliderMeshValid(noAsset, 0), 0);
    EXPECT_EQ(MeshColliderComponent_IsMeshStatic(onStatic), 1);
    EXPECT_EQ(MeshColliderComponent_IsMeshStatic(onMesh), 0);
    EXPECT_EQ(MeshColliderComponent_IsMeshStatic(onNothing), 0);
    // Only a static mesh answers 1; the null handle and handle 5, which has no file, answer 0 like
    // the other types.
    for (auto [handle, expected] : {std::pair{AssetHandle(0), 0}, {staticMesh, 1}, {mesh, 0}, {texture, 0}, {AssetHandle(5), 0}})
        EXPECT_EQ(MeshCollider_IsStaticMesh(handle), expected) << uint64_t(handle);
}

TEST_F(MeshColliderCallsTest, AMaterialChangeOnAPlayingMeshColliderReachesOnlyTheComponent)
{
    MakeGround();
    MakeCollider(301, MakeMesh({{}}));
    Entity entity = MakeMeshEntity("Hull", {0.0f, 3.0f, 0.0f}, 301, 1);
    Start();
    SceneTestAccess::SetPlaying(*m_Scene, true);
    Tick(1);
    Ref<PhysicsBody> body = m_Physics->GetEntityBodyByID(entity.GetUUID());
    // Checked first because the lookup below uses at(0), which needs a convex shape on the body.
    ASSERT_TRUE(body && body->GetShapes().Contains(ShapeType::ConvexMesh));
    const ColliderMaterial* live = body->GetShapes().Get(ShapeType::ConvexMesh).at(0)->GetMaterial();
    ASSERT_NE(live, nullptr);
    // A copy, because live points at the shape's own material: comparing through the pointer alone
    // would compare the value with itself and hide a change.
    const ColliderMaterial cooked = *live;

    ColliderMaterial rubber{0.9f, 0.8f};
    MeshColliderComponent_SetMaterial(entity.GetUUID(), &rubber);
    EXPECT_FLOAT_EQ(entity.GetComponent<MeshColliderComponent>().Friction, 0.9f);
    EXPECT_FLOAT_EQ(entity.GetComponent<MeshColliderComponent>().Restitution, 0.8f);
    EXPECT_FLOAT_EQ(live->Friction, cooked.Friction) << "the cooked shape keeps its material";
    EXPECT_FLOAT_EQ(live->Restitution, cooked.Restitution);
}

} // namespace

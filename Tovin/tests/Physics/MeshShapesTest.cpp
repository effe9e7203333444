/*
 * Cooks small test meshes into collider assets and checks the Bullet shapes, materials and bodies
 * that come out of them. The first two tests call PhysicsShapes directly, without starting
 * physics. The third lets Start build bodies from components and reads the shapes back from them,
 * and the last covers how a missing collider asset is made and cached. A mesh has to be cooked
 * before a shape is created from its handle, so each shape test begins with Cooked.
 */
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "Physics/MeshColliderTestSupport.h"
#include "Support/LogCapture.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class MeshShapesTest : public MeshColliderTest {
protected:
    // A cooked collider over the parts under the handle.
    Ref<MeshColliderAsset> Cooked(AssetHandle handle, const std::vector<TestSubmesh>& parts, uint8_t complexity = 0)
    {
        Ref<MeshColliderAsset> collider = MakeCollider(handle, MakeMesh(parts), complexity);
        Factory().CookMesh(collider);
        return collider;
    }

    // Flattens the per-type shape map into one list, repeating a type once for each of its shapes,
    // so a single comparison checks kinds and counts together. The order is the map's own
    // iteration order.
    std::vector<ShapeType> ShapeTypesOf(Entity entity)
    {
        std::vector<ShapeType> types;
        for (const auto& [type, shapes] : BodyOf(entity)->GetShapes().GetEntries())
            types.insert(types.end(), shapes.size(), type);
        return types;
    }
};

} // namespace

TEST_F(MeshShapesTest, AConvexEntryIsCentredOnTheBodyAndScaledOnly)
{
    TestSubmesh moved;
    moved.Transform = glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 0.0f, 0.0f));
    Cooked(10, {moved});
    Entity rock = MakeMeshEntity("Rock", {0.0f, 0.0f, 0.0f}, 10, -1);
    rock.GetComponent<TransformComponent>().Scale = {2.0f, 1.0f, 1.0f};
    rock.GetComponent<MeshColliderComponent>().Friction = 0.3f;

    Ref<ConvexMeshShape> shape = PhysicsShapes::CreateConvexMesh(rock, 4.0f);
    ASSERT_NE(shape->GetShape(0), nullptr);
    btVector3 min, max;
    shape->GetShape(0)->getAabb(btTransform::getIdentity(), min, max);
    // The submesh is moved by 5 along x. Had that offset reached the shape, the bounds would lie
    // around x = 10 after scaling instead of being symmetric about 0.
    EXPECT_NEAR(min.x(), -max.x(), 1e-3f);
    EXPECT_NEAR(max.x(), 1.0f, 0.1f); // half size 0.5 doubled, plus Bullet's margin
    EXPECT_NEAR(max.y(), 0.5f, 0.1f);
    // The margin is not scaled: 1.9 x 1 x 1, less the rounded edges.
    EXPECT_NEAR(shape->GetVolume(), 1.88f, 0.03f);
    EXPECT_NEAR(shape->GetDensity(), 4.0f / shape->GetVolume(), 1e-4f);
    // The friction of 0.3 set on the component has to survive a material that asks for 0.9.
    shape->SetMaterial({0.9f, 0.9f});
    EXPECT_FLOAT_EQ(shape->GetMaterial()->Friction, 0.3f);
}

TEST_F(MeshShapesTest, TriangleMeshesHoldOnePartPerSubmeshAndBadEntriesGiveNoShape)
{
    Cooked(20, {{}, {TestSubmesh::Box, {2.0f, 0.0f, 0.0f}}, {TestSubmesh::Box, {4.0f, 0.0f, 0.0f}}});
    Entity wall = MakeMeshEntity("Wall", {0.0f, 0.0f, 0.0f}, 20, -1);
    Ref<TriangleMeshShape> mesh = PhysicsShapes::CreateTriangleMesh(wall);
    // Three submeshes count as three shapes, yet index 0 is the sole valid index. EXPECT_EXIT runs
    // the call for index 1 in a child process, so its exit does not end the test run.
    EXPECT_EQ(mesh->GetNumShapes(), 3u);
    ASSERT_NE(mesh->GetShape(0), nullptr);
    EXPECT_EXIT(mesh->GetShape(1), testing::ExitedWithCode(1), "Verify Failed");

    LogCapture log;
    Cooked(21, {{}, {TestSubmesh::TwoVertices}});
    Entity thin = MakeMeshEntity("Thin", {0.0f, 0.0f, 0.0f}, 21, -1);
    // Entry 1 has two vertices, too few for a hull. The failure has to arrive as a null shape and
    // a log line, not as an exit.
    thin.GetComponent<MeshColliderComponent>().SubmeshIndex = 1;
    EXPECT_EQ(PhysicsShapes::CreateConvexMesh(thin, 1.0f)->GetShape(0), nullptr);
    EXPECT_TRUE(log.Contains("error: [Physics] Failed to construct ConvexMesh: "));
    thin.GetComponent<MeshColliderComponent>().SubmeshIndex = 7;
    EXPECT_EQ(PhysicsShapes::CreateConvexMesh(thin, 1.0f)->GetShape(0), nullptr);
    EXPECT_TRUE(log.Contains("error: [Physics] Entity 'Thin' mesh collider submesh 7 out of range (2 entries)")) << log.Text();
}

TEST_F(MeshShapesTest, ComplexityAndBodyTypeChooseTheShapes)
{
    // Complexity 0 yields both convex and triangle shapes, 2 only the convex one and 1 only the
    // triangle mesh.
    Cooked(30, {{}}, 0);
    Cooked(31, {{}}, 2);
    Cooked(32, {{}}, 1);
    Cooked(33, {{TestSubmesh::Flat}}, 0); // no hull: the simple list is empty
    Entity both = MakeMeshEntity("Both", {0.0f, 0.0f, 0.0f}, 30, 0);
    Entity simple = MakeMeshEntity("Simple", {3.0f, 0.0f, 0.0f}, 31, 0);
    Entity complex = MakeMeshEntity("Complex", {6.0f, 0.0f, 0.0f}, 32, 0);
    Entity flat = MakeMeshEntity("Flat", {9.0f, 0.0f, 0.0f}, 33, 0);
    Entity rock = MakeMeshEntity("Rock", {12.0f, 0.0f, 0.0f}, 32, 1);
    Entity ball = MakeMeshEntity("Ball", {6.0f, 3.0f, 0.0f}, 31, 1);
    // The capture has to exist before Start, because the error for Rock is logged while the bodies
    // are being created.
    LogCapture log;
    Start();

    // Complexity 0 without a compound becomes a compound of itself.
    const CompoundColliderComponent& self = both.GetComponent<CompoundColliderComponent>();
    EXPECT_FALSE(self.IncludeStaticChildColliders);
    EXPECT_TRUE(self.IsImmutable);
    EXPECT_EQ(self.CompoundedColliderEntities, std::vector<UUID>{both.GetUUID()});
    EXPECT_EQ(ShapeTypesOf(both),
              (std::vector<ShapeType>{ShapeType::ConvexMesh, ShapeType::TriangleMesh, ShapeType::ImmutableCompound}));
    EXPECT_EQ(ShapeTypesOf(simple), std::vector<ShapeType>{ShapeType::ConvexMesh});
    EXPECT_EQ(ShapeTypesOf(complex), std::vector<ShapeType>{ShapeType::TriangleMesh});
    EXPECT_EQ(ShapeTypesOf(flat), (std::vector<ShapeType>{ShapeType::TriangleMesh, ShapeType::ImmutableCompound}));
    // Rock is dynamic and its collider 32 offers only a triangle mesh, so it gets no body. Ball is
    // dynamic too, but uses the convex collider 31.
    EXPECT_FALSE(m_Physics->GetEntityBodyByID(rock.GetUUID()));
    EXPECT_NE(log.ConsoleText().find(fmt::format("error: Entity 'Rock' ({}) has a dynamic RigidBodyComponent along with a Complex "
                                         "MeshColliderComponent! This isn't allowed.",
                                         uint64_t(rock.GetUUID()))),
              std::string::npos)
        << log.ConsoleText();

    // A dynamic convex body lands on the static triangle mesh.
    ASSERT_TRUE(BodyOf(ball));
    // Ball starts at y = 3 right above Complex. Both are boxes of half size 0.5, so it comes to
    // rest with its centre at 0.5 + 0.5 = 1.
    Tick(120);
    EXPECT_NEAR(PositionOf(ball).y, 1.0f, 0.06f);
}

TEST_F(MeshShapesTest, AMissingColliderIsMadeOverTheEntityMeshAndCookedOnce)
{
    const AssetHandle mesh = MakeMesh({{}});
    Entity statue = Make("Statue", {0.0f, 0.0f, 0.0f});
    SubmeshComponent submesh;
    submesh.AssetID = mesh;
    submesh.SubmeshIndex = 3;
    statue.AddComponent<SubmeshComponent>(submesh);
    MeshColliderComponent component;
    component.ColliderHandle = 4242; // names nothing
    // The call also writes to the component: the unknown handle 4242 is replaced by that of the
    // new asset, and the submesh index 3 is taken over from the SubmeshComponent.
    Ref<MeshColliderAsset> made = PhysicsSystem::GetOrCreateMeshColliderAsset(statue, component);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ColliderMesh, mesh);
    EXPECT_EQ(component.ColliderHandle, made->Handle);
    EXPECT_EQ(component.SubmeshIndex, 3u);
    EXPECT_TRUE(AssetManager::GetMemoryAsset(made->Handle));
    EXPECT_TRUE(PhysicsSystem::GetMeshCache().Exists(made));
    EXPECT_EQ(MeshColliderCache::KeyOf(made), 0u);
    EXPECT_TRUE(std::filesystem::exists(CacheFile(made->Handle, "Simple")));
    // Deleting the cooked file makes a second cook visible. The component now holds a valid
    // handle, so the same asset must come back and the file must stay gone.
    std::filesystem::remove(CacheFile(made->Handle, "Simple"));
    EXPECT_EQ(PhysicsSystem::GetOrCreateMeshColliderAsset(statue, component), made);
    EXPECT_FALSE(std::filesystem::exists(CacheFile(made->Handle, "Simple"))); // not cooked again

    // An entity without a SubmeshComponent has no mesh to build from, so the result is null and
    // the handle remains 0.
    Entity bare = Make("Bare", {0.0f, 0.0f, 0.0f});
    MeshColliderComponent none;
    EXPECT_FALSE(PhysicsSystem::GetOrCreateMeshColliderAsset(bare, none));
    EXPECT_EQ(none.ColliderHandle, 0u);
}

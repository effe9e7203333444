/*
 * Pins what components hold straight after default construction and how they behave when copied.
 * The first test drives a table of asset handles through one loop and then checks plain values
 * type by type. The second copies components into a registry or a local and changes one side to
 * see whether the other follows. Serialized scenes that omit a member lean on such defaults, so a
 * changed default can alter how existing files load.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Tovin/Asset/AssetManager.h"

using namespace Tovin;

TEST(ComponentDefaultsTest, HandlesAndValues)
{
    ScopedRuntimeAssets assets;
    struct HandleCase {
        const char* Name;
        AssetHandle Handle;
        // True when the default constructor gives a nonzero handle, false when the handle starts
        // at 0.
        bool Fresh;
    } handles[] = {
        {"mesh", MeshComponent().AssetID, true},
        {"static mesh", StaticMeshComponent().AssetID, true},
        {"submesh", SubmeshComponent().AssetID, true},
        {"tile renderer", TileRendererComponent().StaticMesh, true},
        {"text font", TextComponent().FontHandle, true},
        {"sky environment map", SkyLightComponent().EnvironmentMap, true},
        {"animation graph", AnimationComponent().AnimationGraph, true},
        {"motion graph", RobotControllerComponent().MotionGraph, true},
        {"mujoco scene", MujocoSceneComponent().MujocoScene, true},
        {"sprite texture", SpriteRendererComponent().Texture, false},
        {"mesh collider", MeshColliderComponent().ColliderHandle, false},
        {"mujoco mesh geom", MujocoMeshColliderComponent().StaticMesh, false},
        {"mujoco hull", MujocoMeshColliderComponent().ConvexHullAsset, false},
        {"prefab", PrefabComponent().Prefab, false},
        {"script class", ScriptComponent().ScriptID, false},
    };
    for (const HandleCase& c : handles) {
        EXPECT_EQ(uint64_t(c.Handle) != 0, c.Fresh) << c.Name;
        // A fresh handle is nonzero yet still names no asset, so a nonzero test alone does not
        // show that an asset exists.
        EXPECT_FALSE(AssetManager::IsAssetHandleValid(c.Handle)) << c.Name;
    }

    EXPECT_TRUE(DirectionalLightComponent().CastShadows);
    EXPECT_TRUE(PointLightComponent().CastShadows);
    EXPECT_FALSE(SpotLightComponent().CastsShadows);
    EXPECT_EQ(TextComponent().TextHash, 0u);
    EXPECT_EQ(AudioComponent().StartCommandID, 0u);
    TileRendererComponent tiles;
    EXPECT_EQ(tiles.Width, 128u);
    EXPECT_EQ(tiles.Height, 128u);
    // The list starts with one entry of value 1, not with 128 * 128 = 16384 entries.
    EXPECT_EQ(tiles.MaterialIDs, (std::vector<uint8_t>{1}));
    ASSERT_EQ(tiles.Materials.size(), 1u);
    EXPECT_EQ(tiles.Materials[0]->GetMaterialCount(), 1u);
    MujocoJointComponent joint;
    EXPECT_EQ(joint.Type, 3);
    EXPECT_FLOAT_EQ(joint.LimitMin, -3.14159265f);
    EXPECT_FLOAT_EQ(joint.LimitMax, 3.14159265f);
    EXPECT_EQ(joint.JointId, -1);
    TransformComponent transform;
    EXPECT_EQ(transform.Rotation.w, 1.0f);
    EXPECT_EQ(transform.Scale, glm::vec3(1.0f));
    CameraComponent camera;
    EXPECT_TRUE(camera.Primary);
    EXPECT_FLOAT_EQ(camera.Camera.GetExposure(), 0.8f);
    EXPECT_FLOAT_EQ(camera.Camera.GetPerspectiveVerticalFOV(), 45.0f);
    EXPECT_FLOAT_EQ(camera.Camera.GetOrthographicNearClip(), -1.0f);
    // The matrix is still identity although the field of view already reads 45 degrees.
    EXPECT_EQ(camera.Camera.GetProjectionMatrix(), glm::mat4(1.0f));
    EXPECT_EQ(PhysicsDecompositionComponent().ConvexBackend, PhysicsDecompositionComponent::VHACD);
}

TEST(ComponentDefaultsTest, CopiesShareRefsAndDuplicateLists)
{
    StaticMeshComponent source = StaticMeshComponent::StaticMeshComponentFromHandle(99);
    EXPECT_EQ(source.AssetID, 99u);
    EXPECT_TRUE(source.Visible);
    ASSERT_TRUE(source.MaterialTable);

    Ref<Scene> scene = Ref<Scene>::Create("Copies", false, false);
    Entity entity = MakeTestEntity(*scene);
    StaticMeshComponent& copy = scene->GetRegistry().EmplaceOrReplace<StaticMeshComponent>(entity.GetHandle(), source);
    EXPECT_EQ(copy.MaterialTable, source.MaterialTable);
    // The count set through the source reads as 4 through the entity, because the copy holds the
    // same table.
    source.MaterialTable->SetMaterialCount(4);
    EXPECT_EQ(entity.GetComponent<StaticMeshComponent>().MaterialTable->GetMaterialCount(), 4u);
    // Both temporaries live until the comparison ends, so the tables cannot compare equal through
    // a reused address.
    EXPECT_NE(StaticMeshComponent().MaterialTable, StaticMeshComponent().MaterialTable);

    RelationshipComponent relationship{1, {2, 3}};
    RelationshipComponent duplicate = relationship;
    // The duplicate now has three children while the original keeps its two.
    duplicate.Children.push_back(4);
    EXPECT_EQ(relationship.Children.size(), 2u);
}

/*
 * Loads one sparse component block at a time through the scene serializer and checks what the
 * members left out of it hold. Each table row pairs YAML text with a lambda; the loop wraps the
 * text in a one-entity list, reads it into a new scene, finds the entity by its ID and hands it to
 * the lambda. The results are not always those of a default-constructed component, since several
 * asset handles read back as 0.
 */
#include <functional>

#include "SceneYAMLTestSupport.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
class ComponentReadDefaultsTest : public SceneYAMLTest {};
} // namespace

// A block holding only its required keys keeps every other member at the value adding the component gave.
TEST_F(ComponentReadDefaultsTest, MembersAbsentFromTheFileKeepTheirAddedValues)
{
    struct Case {
        // Component key and body in YAML flow style, without outer braces, because the loop
        // splices it into an entity map.
        const char* Block;
        std::function<void(Entity)> Check;
    };
    const Case cases[] = {
        {"MetadataComponent: {Data: x}", [](Entity e) { EXPECT_EQ(e.GetComponent<MetadataComponent>().Data, "x"); }},
        {"TaskComponent: {}",
         [](Entity e) {
             const TaskComponent& c = e.GetComponent<TaskComponent>();
             EXPECT_FALSE(c.IsActive);
             // An empty block still adds the component, otherwise the GetComponent call above
             // would fail.
             EXPECT_EQ(c.PendingTaskCount, 0);
             EXPECT_TRUE(c.Tasks.empty());
         }},
        {"PrefabComponent: {Prefab: 0, Entity: 0}",
         [](Entity e) {
             const PrefabComponent& c = e.GetComponent<PrefabComponent>();
             EXPECT_EQ(c.Flags, 0u);
             EXPECT_TRUE(c.OverriddenComponentHashes.empty());
             EXPECT_EQ(uint64_t(c.SourceEntity), 0u);
         }},
        {"MeshComponent: {}", [](Entity e) { EXPECT_EQ(uint64_t(e.GetComponent<MeshComponent>().AssetID), 0u); }},
        {"SubmeshComponent: {}",
         [](Entity e) {
             const SubmeshComponent& c = e.GetComponent<SubmeshComponent>();
             EXPECT_EQ(c.SubmeshIndex, 0u);
             EXPECT_TRUE(c.Visible);
             // The table has one material slot even though the block describes no materials.
             EXPECT_EQ(c.MaterialTable->GetMaterialCount(), 1u);
         }},
        {"StaticMeshComponent: {}",
         [](Entity e) {
             const StaticMeshComponent& c = e.GetComponent<StaticMeshComponent>();
             // A default-constructed StaticMeshComponent has a nonzero handle, but reading a block
             // without an AssetID leaves 0.
             EXPECT_EQ(uint64_t(c.AssetID), 0u);
             EXPECT_TRUE(c.Visible);
             EXPECT_EQ(c.MaterialTable->GetMaterialCount(), 1u);
         }},
        {"CameraComponent: {Primary: true}",
         [](Entity e) {
             const SceneCamera& c = e.GetComponent<CameraComponent>().Camera;
             EXPECT_EQ(int32_t(c.GetProjectionType()), 0);
             // Only Primary is in the block, so these camera values come from SceneCamera itself.
             EXPECT_EQ(c.GetPerspectiveVerticalFOV(), 45.0f);
             EXPECT_EQ(c.GetPerspectiveNearClip(), 0.1f);
             EXPECT_EQ(c.GetPerspectiveFarClip(), 1000.0f);
             EXPECT_EQ(c.GetOrthographicSize(), 10.0f);
             EXPECT_EQ(c.GetOrthographicNearClip(), -1.0f);
             EXPECT_EQ(c.GetOrthographicFarClip(), 1.0f);
         }},
        {"SkyLightComponent: {Intensity: 1}",
         [](Entity e) {
             const SkyLightComponent& c = e.GetComponent<SkyLightComponent>();
             EXPECT_NE(uint64_t(c.EnvironmentMap), 0u); // the fresh handle stays when the file names none
             EXPECT_FALSE(c.DynamicSky);
             EXPECT_EQ(c.TurbidityAzimuthInclination, glm::vec3(2.0f, 0.0f, 0.0f));
         }},
        {"SpriteRendererComponent: {Color: [1, 1, 1, 1], TilingFactor: 1}",
         [](Entity e) {
             const SpriteRendererComponent& c = e.GetComponent<SpriteRendererComponent>();
             EXPECT_EQ(uint64_t(c.Texture), 0u);
             EXPECT_EQ(c.UVStart, glm::vec2(0.0f));
             EXPECT_EQ(c.UVEnd, glm::vec2(1.0f));
             EXPECT_FALSE(c.ScreenSpace);
         }},
        {"TileRendererComponent: {Width: 2, Height: 2, MaterialCount: 1}",
         [](Entity e) {
             const TileRendererComponent& c = e.GetComponent<TileRendererComponent>();
             EXPECT_EQ(c.StaticMesh, 0u);
             // The ID list is sized from the dimensions that were read, 2 * 2 = 4, although the
             // block lists no IDs.
             EXPECT_EQ(c.MaterialIDs.size(), 4u);
             // A failed ASSERT leaves only this lambda, which is enough to keep the index below in
             // range.
             ASSERT_EQ(c.Materials.size(), 1u);
             EXPECT_EQ(c.Materials[0]->GetMaterialCount(), 1u);
         }},
        {"TextComponent: {TextString: t, Color: [1, 1, 1, 1], LineSpacing: 0, Kerning: 0, MaxWidth: 10}",
         [](Entity e) {
             const TextComponent& c = e.GetComponent<TextComponent>();
             EXPECT_FALSE(c.ScreenSpace);
             EXPECT_FALSE(c.DropShadow);
             EXPECT_EQ(c.ShadowDistance, 0.0f);
             EXPECT_EQ(c.ShadowColor, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
         }},
    };
    uint64_t id = 1;
    for (const Case& c : cases) {
        // Names the block in failures raised inside the lambdas, whose own lines do not show which
        // text was loaded.
        SCOPED_TRACE(c.Block);
        Ref<Scene> scene = Ref<Scene>::Create("Defaults", false, false);
        // The first round gives "[{Entity: 1, MetadataComponent: {Data: x}}]".
        const std::string text = "[{Entity: " + std::to_string(id) + ", " + c.Block + "}]";
        // A throw ends the test here, before the lookup by ID that relies on the entity having
        // been created.
        ASSERT_NO_THROW(SceneSerializer::DeserializeEntities(YAML::Load(text), scene, nullptr));
        c.Check(scene->GetEntityMap().at(id));
        id++;
    }
}

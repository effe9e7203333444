/*
 * Checks how single entity blocks become components and text again, and what happens to values
 * that a component cannot hold. Most tests pass a YAML list through Read into m_Scene, then look
 * at the entity through Get, at its text through Write and at the captured log. Two kinds of bad
 * input are kept apart: some absent or unreadable keys raise a YAML error that ends the read,
 * while others are logged or replaced by a default and the reading goes on. The hierarchy tests
 * load whole documents instead, as they check the links across all entities.
 */
#include <cmath>

#include "SceneTestSupport.h"
#include "SceneYAMLTestSupport.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class SceneEntitySerializerTest : public SceneYAMLTest {
protected:
    void SetUp() override
    {
        SceneYAMLTest::SetUp();
        // The scene's name is part of the message about the tile limit, so changing it here breaks
        // that check.
        m_Scene = Ref<Scene>::Create("Test", false, false);
    }

    // Reads a list of entity maps; the YAML error, if any, comes back as its text.
    std::string Read(const std::string& entities, SceneLoadProgress* progress = nullptr)
    {
        // An empty result means only that no YAML error was raised. Entities may still have been
        // skipped with a log message, which a test has to check for itself.
        try {
            SceneSerializer::DeserializeEntities(YAML::Load(entities), m_Scene, progress);
        } catch (const YAML::Exception& e) {
            return e.what();
        }
        return {};
    }

    // at() throws for an id that is not in the map, so tests for an absent entity ask the map with
    // contains instead.
    Entity Get(UUID id) { return m_Scene->GetEntityMap().at(id); }

    // Writes one entity without the list and document around it, so the text begins with its
    // Entity key.
    std::string Write(UUID id)
    {
        YAML::Emitter out;
        SceneSerializer::SerializeEntity(out, Get(id), m_Scene);
        return out.c_str();
    }

    Ref<Scene> m_Scene;
};

} // namespace

TEST_F(SceneEntitySerializerTest, HeaderKeysAndDomains)
{
    LogCapture log;
    ASSERT_EQ(Read("[{Entity: 42}, {Entity: 43, TagComponent: {Tag: ''}, Parent: 7, Children: [{Handle: 9}], "
                   "UnknownComponent: {A: 1}}, {Entity: 44, Domain: server}, {Entity: 45, Domain: Both}, "
                   "{Entity: 9, Parent: 43}]"),
              "");
    Entity plain = Get(42);
    EXPECT_EQ(plain.GetDomain(), EntityDomain::Client);
    // A tag block that is left out adds no component, whereas the transform and the relationship
    // are there with their defaults.
    EXPECT_FALSE(plain.HasComponent<TagComponent>());
    EXPECT_EQ(plain.GetComponent<TransformComponent>().Scale, glm::vec3(1.0f));
    EXPECT_EQ(uint64_t(plain.GetComponent<RelationshipComponent>().ParentHandle), 0u);

    Entity child = Get(43);
    EXPECT_FALSE(child.HasComponent<TagComponent>());
    // The list has no entity 7, yet the handle is kept: this read takes the links as they are
    // written.
    EXPECT_EQ(uint64_t(child.GetComponent<RelationshipComponent>().ParentHandle), 7u);
    EXPECT_EQ(child.GetComponent<RelationshipComponent>().Children, std::vector<UUID>{9});
    // The whole text is compared, so it also shows that the unknown block is dropped and that the
    // default transform, which the input does not have, is written out.
    EXPECT_EQ(Write(43), "Entity: 43\nDomain: Client\nParent: 7\nChildren:\n  - Handle: 9\n"
                         "TransformComponent:\n  Position: [0, 0, 0]\n  Rotation: [0, 0, 0]\n  Scale: [1, 1, 1]");

    // Domain names are matched with their case, so 'server' is unknown. One skipped entity does
    // not stop the ones after it.
    EXPECT_FALSE(m_Scene->GetEntityMap().contains(44));
    EXPECT_TRUE(log.Contains("[SceneSerializer] Entity 44 has unknown domain 'server'; entity skipped"));
    EXPECT_EQ(Get(45).GetDomain(), EntityDomain::Both);

    // An entity without an id and a tag block without its Tag key raise an error instead of being
    // skipped.
    EXPECT_NE(Read("[{Domain: Client}]").find("bad conversion"), std::string::npos);
    EXPECT_NE(Read("[{Entity: 50, TagComponent: {}}]").find("bad conversion"), std::string::npos);
}

TEST_F(SceneEntitySerializerTest, ThePlayerSkipsServerEntitiesAndCountsWhatItRead)
{
    // Server entities are left out when the application is a runtime, so the flag has to be set
    // before the read.
    Application::SetIsRuntime(true);
    SceneLoadProgress progress;
    ASSERT_EQ(Read("[{Entity: 1}, {Entity: 2, Domain: Server}, {Entity: 3, Domain: Both}, {Entity: 4}, "
                   "{Entity: 5}]",
                   &progress),
              "");
    // The total counts the list as given, all five, while the loaded count leaves out the skipped
    // server entity: 1, 3, 4 and 5 make 4.
    EXPECT_EQ(progress.TotalEntities, 5);
    EXPECT_EQ(progress.EntitiesLoaded, 4);
    EXPECT_FALSE(m_Scene->GetEntityMap().contains(2));
}

TEST_F(SceneEntitySerializerTest, CoreBlocks)
{
    LogCapture log;
    // A rotation comes in two forms, told apart by length: four numbers are a quaternion with w
    // first, three are Euler angles in radians.
    ASSERT_EQ(Read(R"([
        {Entity: 1, PrefabComponent: {Prefab: 10, Entity: 20}, TaskComponent: {Tasks: 5},
         TransformComponent: {Rotation: [1, 0, 0, 0], Scale: [1, 1, 1]}},
        {Entity: 2, TransformComponent: {Rotation: [0, 1.5707964, 0], Scale: [2, 2, 2]}},
        {Entity: 3, TransformComponent: {Position: [1, 2, 3], Rotation: [0, 0, 0, 0], Scale: [1, 1, 1]}}])"),
              "");
    const PrefabComponent& prefab = Get(1).GetComponent<PrefabComponent>();
    EXPECT_EQ(uint64_t(prefab.SourceEntity), 20u);
    // The block gives no nested id, so the source entity's 20 is used for it too, and the flags
    // start at 0.
    EXPECT_EQ(uint64_t(prefab.NestedPrefabEntityID), 20u);
    EXPECT_EQ(prefab.Flags, 0);
    const TaskComponent& tasks = Get(1).GetComponent<TaskComponent>();
    // Tasks holds a plain number where a list belongs. That gives an empty task list and no error.
    EXPECT_FALSE(tasks.IsActive);
    EXPECT_TRUE(tasks.Tasks.empty());
    EXPECT_EQ(Get(1).GetComponent<TransformComponent>().Rotation.w, 1.0f);

    const TransformComponent& quarter = Get(2).GetComponent<TransformComponent>();
    // A turn of pi/2 about y has w = cos(pi/4) and y = sin(pi/4), both about 0.7071.
    EXPECT_NEAR(quarter.Rotation.w, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(quarter.Rotation.y, std::sqrt(0.5f), 1e-6f);
    const TransformComponent& zero = Get(3).GetComponent<TransformComponent>();
    // Four zeros describe no rotation and have no length to normalize by, so the identity takes
    // their place. The position of the same block is still read.
    EXPECT_EQ(zero.Rotation.w, 1.0f);
    EXPECT_EQ(zero.Translation, glm::vec3(1, 2, 3));

    // A transform block may leave out Position, as entities 1 and 2 do, but leaving out both
    // Rotation and Scale raises an error.
    EXPECT_NE(Read("[{Entity: 4, TransformComponent: {Position: [0, 0, 0]}}]").find("bad conversion"),
              std::string::npos);
    EXPECT_NE(Read("[{Entity: 5, MetadataComponent: {}}]").find("bad conversion"), std::string::npos);
}

TEST_F(SceneEntitySerializerTest, ScriptBlocks)
{
    ScriptMetadata metadata;
    metadata.FullName = "Game.Player";
    // An entry in StoredFields gives a name and no id, so the id is built from the class name, a
    // dot and the field name. The metadata must use that same id for Speed to be found.
    metadata.Fields[Identifier("Game.Player.Speed")] = {"Speed", DataType::Float};
    metadata.Fields[1] = {"Count", DataType::UInt};
    metadata.Fields[2] = {"Lives", DataType::Int};
    // The script must be known before the read, because its metadata gives the type that each
    // stored value is converted to.
    Testing::FakeScripts::AddScript(77, metadata);

    LogCapture log;
    ASSERT_EQ(Read(R"([
        {Entity: 1, ScriptComponent: {ScriptID: 0, ClassHandle: 77, StoredFields: [{Name: Speed, Data: 3.5}]}},
        {Entity: 2, ScriptComponent: {ScriptID: 77, Fields: [{ID: 9, Value: 1}, {ID: 2, Value: 4},
                                                              {ID: 1, Value: -5}, {ID: 2, Value: 6}]}},
        {Entity: 3, ScriptComponent: {}},
        {Entity: 4, ScriptComponent: {ScriptID: 5}}])"),
              "");
    // A ScriptID of 0 gives way to ClassHandle, hence 77.
    EXPECT_EQ(Get(1).GetComponent<ScriptComponent>().ScriptID, 77u);
    const auto& fields = m_Scene->GetScriptStorage().EntityStorage.at(1).Fields;
    EXPECT_EQ(fields.at(Identifier("Game.Player.Speed")).GetValue<float>(), 3.5f);

    // The UInt refuses -5 and keeps its default; the entries after it are still read.
    const auto& second = m_Scene->GetScriptStorage().EntityStorage.at(2).Fields;
    // ID 2 comes twice and the later value wins, 6 over 4. ID 9 is not in the metadata and does
    // not stop the entries behind it.
    EXPECT_EQ(second.at(2).GetValue<int32_t>(), 6);
    EXPECT_EQ(second.at(1).GetValue<uint32_t>(), 0u);
    EXPECT_TRUE(log.Contains("[ScriptEngine] Failed to deserialize ScriptComponent on entity '2' : "));

    // With neither ScriptID nor ClassHandle the id comes out as 0, and no component is added.
    EXPECT_FALSE(Get(3).HasComponent<ScriptComponent>());
    EXPECT_TRUE(log.Contains("[Scripting] Failed to deserialize ScriptComponent on entity '3', script id of 0 is "
                             "not valid."));
    // An id that belongs to no known script is kept in the component, unlike an id of 0.
    EXPECT_EQ(Get(4).GetComponent<ScriptComponent>().ScriptID, 5u);
    // An unknown script is written as an empty block, which reads back as the "script id of 0" case above.
    EXPECT_NE(Write(4).find("ScriptComponent:\n  {}"), std::string::npos) << Write(4);

    // A script entity without storage is still written with its identity (and a warning).
    Entity bare = MakeTestEntity(*m_Scene, 6);
    // The component is added by hand and not by a read, so nothing has set up storage for its
    // fields.
    bare.AddComponent<ScriptComponent>().ScriptID = 77;
    EXPECT_NE(Write(6).find("ScriptID: 77\n  ScriptName: Game.Player\n  Fields:\n    []"), std::string::npos)
        << Write(6);
    EXPECT_TRUE(log.Contains("[ScriptEngine] Entity '6' has script 'Game.Player' but no script storage"));
}

TEST_F(SceneEntitySerializerTest, MeshBlocksAndMaterialTables)
{
    AddAsset(5, AssetType::Mesh);
    // This asset has the wrong type for the MeshComponent of entity 3 and the right one for the
    // StaticMeshComponent of entity 2.
    AddAsset(6, AssetType::StaticMesh);
    AddAsset(11, AssetType::Material);
    AddAsset(12, AssetType::Material);
    LogCapture log;
    ASSERT_EQ(Read(R"([
        {Entity: 1, MeshComponent: {AssetID: 5, SubmeshIndex: 2}, SubmeshComponent: {AssetID: 5}},
        {Entity: 2, StaticMeshComponent: {AssetID: 6, MaterialTable: {0: 11, 3: 12, 1: [x], 70000: 11}}},
        {Entity: 3, MeshComponent: {AssetID: 6}}])"),
              "");
    EXPECT_EQ(uint64_t(Get(1).GetComponent<MeshComponent>().AssetID), 5u);
    // The MeshComponent block also fills a SubmeshComponent, with index 2. The SubmeshComponent
    // block after it has no index, so finding 2 here shows that the first one was kept.
    EXPECT_EQ(Get(1).GetComponent<SubmeshComponent>().SubmeshIndex, 2u);
    EXPECT_TRUE(log.Contains("[SceneSerializer] Entity 1 already has a SubmeshComponent"));

    const MaterialTable& table = *Get(2).GetComponent<StaticMeshComponent>().MaterialTable;
    // The highest slot accepted is 3, so the count is 4. Slot 1 holds a list where a handle
    // belongs and is passed over, and the text gives it 0 just like the gap at slot 2.
    EXPECT_EQ(table.GetMaterialCount(), 4u);
    EXPECT_NE(Write(2).find("MaterialTable:\n    0: 11\n    1: 0\n    2: 0\n    3: 12\n"), std::string::npos)
        << Write(2);
    EXPECT_TRUE(log.Contains("Entity 2: material slot 70000 is beyond the limit of 65535 slots"));

    // A handle of the wrong asset type is set to 0, but the component itself stays.
    EXPECT_EQ(uint64_t(Get(3).GetComponent<MeshComponent>().AssetID), 0u);
    EXPECT_TRUE(log.Contains("[AssetManager] Asset 6 is not of expected type Mesh. Called from: "));
}

TEST_F(SceneEntitySerializerTest, CameraAndLightBlocks)
{
    ASSERT_EQ(Read(R"([
        {Entity: 1, CameraComponent: {Camera: 5, Primary: false}, DirectionalLightComponent: {},
         SkyLightComponent: {Intensity: 2, DynamicSky: false}}])"),
              "");
    Entity entity = Get(1);
    // Camera holds a plain number where a map belongs, so it supplies no field of view and the
    // default of 45 degrees remains.
    EXPECT_EQ(entity.GetComponent<CameraComponent>().Camera.GetPerspectiveVerticalFOV(), 45.0f);
    EXPECT_FALSE(entity.GetComponent<CameraComponent>().Primary);
    const DirectionalLightComponent& sun = entity.GetComponent<DirectionalLightComponent>();
    // An empty block is enough for a directional light: each of these values is a default.
    EXPECT_EQ(sun.Intensity, 1.0f);
    EXPECT_EQ(sun.Radiance, glm::vec3(1.0f));
    EXPECT_TRUE(sun.CastShadows);
    EXPECT_TRUE(sun.SoftShadows);
    EXPECT_EQ(sun.LightSize, 0.5f);
    EXPECT_EQ(sun.ShadowAmount, 1.0f);
    EXPECT_EQ(entity.GetComponent<SkyLightComponent>().Lod, 1.0f);
    // This key belongs to a dynamic sky, so it is not written while DynamicSky is false.
    EXPECT_EQ(Write(1).find("TurbidityAzimuthInclination"), std::string::npos);

    // These blocks do not get by on defaults. The sky light above reads without further keys while
    // DynamicSky is false, but here it is true and the read raises an error.
    const char* raising[] = {
        "[{Entity: 2, CameraComponent: {}}]",
        "[{Entity: 3, PointLightComponent: {Radiance: [1, 1, 1], Intensity: 1, CastShadows: true, SoftShadows: "
        "true, LightSize: 1, Radius: 1, MinRadius: 1}}]",
        "[{Entity: 4, SkyLightComponent: {Intensity: 1, DynamicSky: true}}]",
    };
    for (const char* text : raising) {
        EXPECT_NE(Read(text).find("bad conversion"), std::string::npos) << text;
    }
}

TEST_F(SceneEntitySerializerTest, TileAndTextBlocksRefuseWhatTheyCannotHold)
{
    AddAsset(8, AssetType::Texture);
    LogCapture log;
    ASSERT_EQ(Read(R"([
        {Entity: 1, TileRendererComponent: {Width: 100000, Height: 100000, MaterialCount: 2,
                                            Materials: [{MaterialIndex: 1}, {MaterialIndex: 5}]}},
        {Entity: 2, TileRendererComponent: {Width: 2, Height: 3, MaterialCount: 4000000000}},
        {Entity: 3, TextComponent: {TextString: '', FontHandle: 0, Color: [1, 1, 1, 1], LineSpacing: 0,
                                    Kerning: 0, MaxWidth: 10}},
        {Entity: 4, TextComponent: {TextString: a, FontHandle: 8, Color: [1, 1, 1, 1], LineSpacing: 0,
                                    Kerning: 0, MaxWidth: 10}}])"),
              "");
    const TileRendererComponent& big = Get(1).GetComponent<TileRendererComponent>();
    // 100000 x 100000 would be 10 billion tiles. The width stays at its default of 128, while the
    // two material slots of the same block are still made.
    EXPECT_EQ(big.Width, 128u);
    EXPECT_EQ(big.Materials.size(), 2u);
    EXPECT_TRUE(log.Contains("Entity 1: TileRendererComponent of 100000 x 100000 tiles exceeds the limit"));
    // Valid indices run from 0 to MaterialCount - 1, so with two materials 1 fits and 5 is
    // reported.
    EXPECT_TRUE(log.Contains("Entity 1: TileRendererComponent MaterialIndex 5 is not below MaterialCount 2"));
    const TileRendererComponent& slots = Get(2).GetComponent<TileRendererComponent>();
    // Only the material count is refused here. The grid keeps its 2 x 3 = 6 tiles, and one
    // material slot is left.
    EXPECT_EQ(slots.MaterialIDs.size(), 6u);
    EXPECT_EQ(slots.Materials.size(), 1u);
    EXPECT_TRUE(log.Contains("Entity 2: TileRendererComponent MaterialCount 4000000000 exceeds the limit"));

    const AssetHandle defaultFont = Font::GetDefaultFont()->Handle;
    // Handle 0 and a handle to another type of asset, here the texture 8, both end at the default
    // font.
    EXPECT_EQ(Get(3).GetComponent<TextComponent>().FontHandle, defaultFont);
    // The input carries no hash, so the read has to work it out from TextString.
    EXPECT_EQ(Get(3).GetComponent<TextComponent>().TextHash, 0xCBF29CE484222325ull);
    EXPECT_EQ(Get(4).GetComponent<TextComponent>().FontHandle, defaultFont);
    EXPECT_NE(Get(4).GetComponent<TextComponent>().TextHash, 0xCBF29CE484222325ull);
    EXPECT_TRUE(log.Contains("Asset 8 is not of expected type Font"));
}

TEST_F(SceneEntitySerializerTest, HandlesReadAsNoAssetStayNoAsset)
{
    AddAsset(401, AssetType::EnvMap);
    const AssetHandle defaultFont = Font::GetDefaultFont()->Handle;
    // If the default font had handle 0, the checks below could not tell it from no asset.
    ASSERT_NE(defaultFont, 0u);
    // The font is registered as an asset so that the 0 written for it at the end cannot be put
    // down to an unknown handle.
    AddAsset(defaultFont, AssetType::Font, true);
    ASSERT_EQ(Read(R"([
        {Entity: 1, SkyLightComponent: {EnvironmentMap: 0, Intensity: 1}},
        {Entity: 2, SkyLightComponent: {EnvironmentMap: 77, Intensity: 1}},
        {Entity: 3, SkyLightComponent: {EnvironmentMap: 401, Intensity: 1}},
        {Entity: 4, TextComponent: {TextString: a, FontHandle: 0, Color: [1, 1, 1, 1], LineSpacing: 0,
                                    Kerning: 0, MaxWidth: 10}}])"),
              "");
    // Handle 0 and the unregistered 77 both come out as 0, while the registered environment map
    // keeps its handle.
    EXPECT_EQ(Get(1).GetComponent<SkyLightComponent>().EnvironmentMap, 0u);
    EXPECT_EQ(Get(2).GetComponent<SkyLightComponent>().EnvironmentMap, 0u);
    EXPECT_EQ(Get(3).GetComponent<SkyLightComponent>().EnvironmentMap, 401u);
    EXPECT_NE(Write(1).find("EnvironmentMap: 0\n"), std::string::npos) << Write(1);
    EXPECT_EQ(Get(4).GetComponent<TextComponent>().FontHandle, defaultFont);
    // In memory the component uses the default font, but the text keeps 0, so that font's own
    // handle does not get into a saved scene.
    EXPECT_NE(Write(4).find("FontHandle: 0\n"), std::string::npos) << Write(4);
}

TEST_F(SceneEntitySerializerTest, TileGridsShareOneCellLimitPerScene)
{
    LogCapture log;
    // The limit of 16777216 applies to the running sum: entity 1 takes 8388608 tiles and entity 2
    // brings it to 12582912. Entity 3 would make 20971520 and is refused, after which the 4 tiles
    // of entity 4 still fit.
    ASSERT_EQ(Read(R"([
        {Entity: 1, TileRendererComponent: {Width: 4096, Height: 2048, MaterialCount: 1}},
        {Entity: 2, TileRendererComponent: {Width: 4096, Height: 1024, MaterialCount: 1}},
        {Entity: 3, TileRendererComponent: {Width: 4096, Height: 2048, MaterialCount: 1}},
        {Entity: 4, TileRendererComponent: {Width: 2, Height: 2, MaterialCount: 1}}])"),
              "");
    EXPECT_EQ(Get(2).GetComponent<TileRendererComponent>().MaterialIDs.size(), 4096u * 1024u);
    const TileRendererComponent& refused = Get(3).GetComponent<TileRendererComponent>();
    EXPECT_EQ(refused.Width, 128u);
    // The refused grid keeps a single material ID, so no room was made for its 8388608 tiles.
    EXPECT_EQ(refused.MaterialIDs.size(), 1u);
    EXPECT_TRUE(log.Contains("Entity 3: TileRendererComponent of 4096 x 2048 tiles exceeds the limit of 16777216 tiles "
                             "of scene 'Test'")) << log.Text();
    EXPECT_EQ(Get(4).GetComponent<TileRendererComponent>().MaterialIDs.size(), 4u); // the rest of the scene is read

    // A later read into the same scene counts what the scene already holds.
    log.Clear();
    // 4096 x 1025 is 4198400 tiles, far below the limit taken alone. With the 12582916 already in
    // the scene the sum is 16781316, which is over it.
    ASSERT_EQ(Read("[{Entity: 5, TileRendererComponent: {Width: 4096, Height: 1025, MaterialCount: 1}}]"), "");
    EXPECT_TRUE(log.Contains("Entity 5: TileRendererComponent of 4096 x 1025 tiles exceeds")) << log.Text();
}

TEST_F(SceneEntitySerializerTest, HierarchyFromAFileIsReadAsATree)
{
    LogCapture log;
    ASSERT_TRUE(SceneSerializer(m_Scene).DeserializeFromYAML(R"(Scene: Links
Entities:
  - {Entity: 0, TagComponent: {Tag: Zero}, Children: [{Handle: 1}]}
  - {Entity: 1, Parent: 0, Children: [{Handle: 2}, {Handle: 99}, {Handle: 3}, {Handle: 2}]}
  - {Entity: 2, Parent: 1}
  - {Entity: 3, Parent: 3, Children: [{Handle: 3}]}
  - {Entity: 4, Parent: 5, Children: [{Handle: 5}]}
  - {Entity: 5, Parent: 4, Children: [{Handle: 4}]}
)"));
    // A parent handle of 0 means no parent, so an entity with that id could not be told from none
    // and is left out.
    EXPECT_FALSE(m_Scene->GetEntityMap().contains(0));
    EXPECT_TRUE(log.Contains("Entity 0 of scene 'Links' is skipped")) << log.Text();
    // Of the four entries one stays: 99 does not exist, 3 does not name 1 as its parent, and the
    // second 2 is a repeat.
    EXPECT_EQ(Get(1).GetComponent<RelationshipComponent>().Children, (std::vector<UUID> {2}));
    // An entity that names itself as parent becomes a root, and its entry for itself as a child
    // goes too.
    EXPECT_EQ(Get(3).GetParentUUID(), 0u);
    EXPECT_TRUE(Get(3).GetComponent<RelationshipComponent>().Children.empty());
    EXPECT_TRUE(log.Contains("Entity 3 of scene 'Links' is its own ancestor")) << log.Text();
    // The loop loses exactly one link, and the remaining child entry agrees with it.
    const bool fourIsRoot = Get(4).GetParentUUID() == 0;
    // Which of the two links is cut is left open. The test demands that just one of the entities
    // has become a root, then sorts them into root and child.
    EXPECT_NE(fourIsRoot, Get(5).GetParentUUID() == 0);
    Entity root = fourIsRoot ? Get(4) : Get(5);
    Entity child = fourIsRoot ? Get(5) : Get(4);
    EXPECT_EQ(root.GetComponent<RelationshipComponent>().Children, (std::vector<UUID> {child.GetUUID()}));
    EXPECT_TRUE(child.GetComponent<RelationshipComponent>().Children.empty());

    // Every walk ends.
    EXPECT_EQ(m_Scene->FindChildEntityWithName(root, "none"), Entity());
    m_Scene->GetWorldSpaceTransform(child);
    // Entity 2 is a child of 1, so it has to go along with it.
    m_Scene->DestroyEntity(Get(1));
    EXPECT_FALSE(m_Scene->GetEntityMap().contains(2));
}

TEST_F(SceneEntitySerializerTest, APlayerSkipsServerChildrenWithoutLosingTheirParent)
{
    Application::SetIsRuntime(true);
    ASSERT_TRUE(SceneSerializer(m_Scene).DeserializeFromYAML(R"(Scene: Split
Entities:
  - {Entity: 10, Children: [{Handle: 11}, {Handle: 12}]}
  - {Entity: 11, Domain: Server, Parent: 10}
  - {Entity: 12, Parent: 10}
)"));
    EXPECT_FALSE(m_Scene->GetEntityMap().contains(11));
    // The skipped server entity is also taken out of its parent's child list, so no handle without
    // an entity remains there.
    EXPECT_EQ(Get(10).GetComponent<RelationshipComponent>().Children, (std::vector<UUID> {12}));
    // Entity 12 must go with its parent. It would survive if the skipped 11, listed before it, had
    // broken the link.
    m_Scene->DestroyEntity(Get(10));
    EXPECT_FALSE(m_Scene->GetEntityMap().contains(12));
}

// Here an entity really is stored under id 0, so simply looking up the parent handle 0 would make
// it the parent of root and even of itself.
TEST(EntityParentTest, ParentZeroIsNoParentEvenBesideAnEntityWithUUIDZero)
{
    Ref<Scene> scene = Ref<Scene>::Create("Zero", false, false);
    Entity zero = MakeTestEntity(*scene, 0);
    Entity root = MakeTestEntity(*scene, 5);
    // Both components are left with the default parent handle of 0.
    zero.AddComponent<RelationshipComponent>();
    root.AddComponent<RelationshipComponent>();
    EXPECT_FALSE(root.GetParent().IsValid());
    EXPECT_FALSE(zero.GetParent().IsValid());
}

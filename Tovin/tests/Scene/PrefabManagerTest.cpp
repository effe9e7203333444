/*
 * Instantiates a small prefab into a target scene and checks the copied tree, its links to the
 * prefab, and the prefab manager's list of instance roots. The fixture builds the prefab's own
 * scene with fixed ids 10, 11 and 12, and each test adds what it needs to those source entities
 * before calling Instantiate. Expected values are then read from the copy's Children, since the
 * copies get new ids. Most of the checks concern how ids inside the prefab are mapped to the
 * copies while ids outside it pass through.
 */
#include "Support/AssetFixtures.h"
#include "GraphTestSupport.h"
#include "Support/PrototypeFixtures.h"
#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "SceneTestSupport.h"
#include "SceneYAMLTestSupport.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Scene/Prefab.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

constexpr AssetHandle CrateHandle = 500;

// A prefab R {A, B}: R has a mesh tag naming itself and a compound collider naming A and an entity outside.
class PrefabManagerTest : public SceneYAMLTest {
protected:
    void SetUp() override
    {
        SceneYAMLTest::SetUp();
        m_Prefab = Ref<Prefab>::Create();
        m_Prefab->Handle = CrateHandle;
        Scene& scene = *m_Prefab->Scene;
        m_R = scene.CreateEntityWithID(10, EntityDomain::Client, "R");
        m_A = scene.CreateEntityWithID(11, EntityDomain::Client, "A");
        m_B = scene.CreateEntityWithID(12, EntityDomain::Server, "B");
        // The order of these two calls fixes R's Children as A, then B. Tests reach the copies
        // through Children[0] and Children[1], so swapping the calls would break them.
        m_A.SetParent(m_R);
        m_B.SetParent(m_R);
        m_Prefab->RootEntityID = 10;
        // Names R's own id, so a copy that left the value alone would still say 10 rather than the
        // new root's id.
        m_R.AddComponent<MeshTagComponent>().EntityID = 10;
        m_R.AddComponent<CompoundColliderComponent>().CompoundedColliderEntities = {11, 99};
        m_R.GetComponent<TransformComponent>().Translation = {1.0f, 2.0f, 3.0f};
        m_R.GetComponent<TransformComponent>().SetRotationEuler({0.5f, 0.0f, 0.0f});
        m_R.GetComponent<TransformComponent>().Scale = {2.0f, 2.0f, 2.0f};
        m_Scene = Ref<Scene>::Create("Target", false, true);
    }

    Ref<Prefab> m_Prefab;
    Entity m_R, m_A, m_B;
    Ref<Scene> m_Scene;
};

} // namespace

TEST_F(PrefabManagerTest, EachInstanceIsANewTreeLinkedToThePrefab)
{
    Entity first = m_Scene->Instantiate(m_Prefab);
    Entity second = m_Scene->Instantiate(m_Prefab);
    ASSERT_TRUE(first.IsValid() && second.IsValid());
    // Two instances of three entities each make 6, and the target scene holds nothing else.
    EXPECT_EQ(m_Scene->GetEntityMap().size(), 6u);
    // A set drops duplicates, so a size of 6 after both trees are inserted proves that no id is
    // shared within or between the instances.
    std::unordered_set<UUID> ids;
    for (Entity root : {first, second}) {
        ids.insert(root.GetUUID());
        for (UUID child : root.GetComponent<RelationshipComponent>().Children)
            ids.insert(child);
        const PrefabComponent& link = root.GetComponent<PrefabComponent>();
        EXPECT_EQ(link.Prefab, CrateHandle);
        EXPECT_EQ(link.SourceEntity, 10u);
        EXPECT_EQ(link.NestedPrefabEntityID, 10u);
        EXPECT_EQ(link.Entity, root.GetUUID());
    }
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_FALSE(ids.contains(10) || ids.contains(11) || ids.contains(12));
    EXPECT_EQ(m_Scene->GetPrefabManager().GetInstances().at(CrateHandle),
              (std::vector<UUID>{first.GetUUID(), second.GetUUID()}));

    // Children keep their order, domain and tag; their links name their own source.
    Entity b = m_Scene->GetEntityWithUUID(first.GetComponent<RelationshipComponent>().Children[1]);
    EXPECT_EQ(b.Name(), "B");
    EXPECT_EQ(b.GetDomain(), EntityDomain::Server);
    EXPECT_EQ(b.GetComponent<PrefabComponent>().SourceEntity, 12u);

    // References into the prefab tree name the copies; one outside it stays.
    const UUID copyOfA = first.GetComponent<RelationshipComponent>().Children[0];
    EXPECT_EQ(first.GetComponent<MeshTagComponent>().EntityID, first.GetUUID());
    // The source list is {11, 99}. 11 is A and becomes the id of A's copy, while 99 has no copy to
    // map to and is kept as it is.
    EXPECT_EQ(first.GetComponent<CompoundColliderComponent>().CompoundedColliderEntities,
              (std::vector<UUID>{copyOfA, 99}));

    // Removing one root moves the last into its place.
    Entity third = m_Scene->Instantiate(m_Prefab);
    m_Scene->GetPrefabManager().RemoveInstance(CrateHandle, first.GetUUID());
    EXPECT_EQ(m_Scene->GetPrefabManager().GetInstances().at(CrateHandle),
              (std::vector<UUID>{third.GetUUID(), second.GetUUID()}));
}

TEST_F(PrefabManagerTest, ParentsNamesAndOverrides)
{
    Entity parent = m_Scene->CreateEntityWithID(1, EntityDomain::Client, "P");
    // Q is parented first so that Children is not empty. The instance must then be appended after
    // Q, which is what back() checks.
    m_Scene->CreateEntityWithID(2, EntityDomain::Client, "Q").SetParent(parent);
    Entity child = m_Scene->InstantiateChild(m_Prefab, parent);
    EXPECT_EQ(child.Name(), "R");
    EXPECT_EQ(parent.GetComponent<RelationshipComponent>().Children.back(), child.GetUUID());

    // Under the runtime manager the root keeps the prefab's tag.
    EXPECT_EQ(m_Scene->Instantiate(m_Prefab).Name(), "R");

    const glm::vec3 translation(5.0f, 0.0f, 0.0f), rotation(0.0f);
    // Only a translation is passed, so the rotation and the scale of 2 must still come from the
    // prefab's root.
    Entity moved = m_Scene->Instantiate(m_Prefab, &translation);
    const TransformComponent& kept = moved.GetComponent<TransformComponent>();
    EXPECT_EQ(kept.Translation, translation);
    EXPECT_EQ(kept.Rotation, m_R.GetComponent<TransformComponent>().Rotation);
    EXPECT_EQ(kept.Scale, glm::vec3(2.0f));
    Entity turned = m_Scene->Instantiate(m_Prefab, &translation, &rotation);
    // A zero Euler override gives the identity quaternion, whose w is 1. R's own turn about x
    // would give a w below 1, so this shows that the override replaced it.
    EXPECT_EQ(turned.GetComponent<TransformComponent>().Rotation.w, 1.0f);

    // Once a project is active and its registry maps handle 500 to a path, the root takes the
    // file's stem, "Crate", instead of the tag "R". The file and registry are written before the
    // project is made active, and the earlier calls in this test run without one.
    TestProject project;
    project.Write("Prefabs/Crate.tprefab");
    project.WriteRegistry({ { CrateHandle, "Prefabs/Crate.tprefab", "Prefab" } });
    ActiveEditorProject editor(project);
    EXPECT_EQ(m_Scene->Instantiate(m_Prefab).Name(), "Crate");
}

TEST_F(PrefabManagerTest, RootsNestedPrefabsAndMissingPieces)
{
    // A nested prefab's top entity is listed under its own prefab, the whole subtree with it.
    m_A.AddComponent<PrefabComponent>().Prefab = 600;
    m_Prefab->Scene->CreateEntityWithID(13, EntityDomain::Client, "A child").SetParent(m_A);
    // Flag bit 0 marks R nested, but a root is always an instance of the prefab instantiated.
    m_R.AddComponent<PrefabComponent>().OverriddenComponentHashes = {7};
    // 5 is binary 101. The instance's root must end with Flags 1 and no hashes, so neither bit 2
    // nor the override hash 7 is carried over from R's own link.
    m_R.GetComponent<PrefabComponent>().Flags = 5;
    Entity root = m_Scene->Instantiate(m_Prefab);
    EXPECT_EQ(root.GetComponent<PrefabComponent>().Prefab, CrateHandle);
    EXPECT_TRUE(root.GetComponent<PrefabComponent>().OverriddenComponentHashes.empty());
    EXPECT_EQ(root.GetComponent<PrefabComponent>().Flags, 1);
    Entity a = m_Scene->GetEntityWithUUID(root.GetComponent<RelationshipComponent>().Children[0]);
    EXPECT_EQ(a.GetComponent<PrefabComponent>().Prefab, 600u);
    EXPECT_EQ(a.GetComponent<PrefabComponent>().SourceEntity, 0u); // the nested link's own source
    Entity aChild = m_Scene->GetEntityWithUUID(a.GetComponent<RelationshipComponent>().Children[0]);
    EXPECT_EQ(aChild.GetComponent<PrefabComponent>().Prefab, 600u);
    // The child of A also links to prefab 600 but is not listed: an instance list holds the top
    // entity of each instance, not its descendants.
    EXPECT_EQ(m_Scene->GetPrefabManager().GetInstances().at(600), (std::vector<UUID>{a.GetUUID()}));
    EXPECT_EQ(m_Scene->GetPrefabManager().GetInstances().at(CrateHandle), (std::vector<UUID>{root.GetUUID()}));

    // A stale root id falls back to the first parentless entity from the end of the relationship pool.
    m_Prefab->RootEntityID = 777;
    // R is the only parentless entity, since A and B sit under R and entity 13 sits under A. The
    // search must therefore settle on source entity 10.
    EXPECT_EQ(m_Scene->Instantiate(m_Prefab).GetComponent<PrefabComponent>().SourceEntity, 10u);

    EXPECT_FALSE(m_Scene->Instantiate(nullptr).IsValid());

    LogCapture log;
    // 404 is listed as a child but has no entity behind it. The capture is set up before the
    // instantiation so that the warning lands in it.
    m_R.GetComponent<RelationshipComponent>().Children.push_back(404);
    const size_t before = m_Scene->GetEntityMap().size();
    m_Scene->Instantiate(m_Prefab);
    // The four new entities are the copies of R, A, A's child and B. The missing child adds none,
    // and it does not stop the rest from being copied.
    EXPECT_EQ(m_Scene->GetEntityMap().size(), before + 4);
    EXPECT_TRUE(log.Contains("[Prefab] Prefab 500: child 404 of entity 10 is not in the prefab scene; skipped"))
        << log.Text();
}

TEST_F(PrefabManagerTest, CollidersGetABodyOnlyOutsideTheEditor)
{
    // R has a collider but no RigidBodyComponent of its own, so a body found on the copy was added
    // by the instantiation.
    m_R.AddComponent<BoxColliderComponent>();
    EXPECT_TRUE(m_Scene->Instantiate(m_Prefab).HasComponent<RigidBodyComponent>());
    // The name and the first flag are all that differ from the fixture's scene, so that flag
    // decides whether a body is added.
    Ref<Scene> editorScene = Ref<Scene>::Create("Editor", true, true);
    EXPECT_FALSE(editorScene->Instantiate(m_Prefab).HasComponent<RigidBodyComponent>());
}

TEST_F(PrefabManagerTest, GraphInstancesAreTheCopysOwnWithTheSourceInputs)
{
    // Each call builds a new prototype. Extra is appended last, so the three shared inputs have
    // the same positions in both.
    auto prototype = [](bool extra) {
        auto p = AnimationPrototype(0);
        p->Inputs = {Endpoint("Count", int32_t(0)), Endpoint("Speed", 0.0f), Endpoint("Aim", Vec3(0, 0, 0))};
        if (extra)
            p->Inputs.push_back(Endpoint("Extra", true));
        return p;
    };
    Ref<AnimationGraphAsset> graph = Ref<AnimationGraphAsset>::Create();
    graph->Prototype = prototype(false);
    m_Assets->AddObject(80, graph);
    // The source's graph has an input the copy's lacks.
    Ref<AnimationGraphAsset> wider = Ref<AnimationGraphAsset>::Create();
    wider->Prototype = prototype(true);
    m_Assets->AddObject(81, wider);
    AnimationComponent& animation = m_A.AddComponent<AnimationComponent>();
    animation.AnimationGraph = 80;
    // The component names asset 80, but its live instance is built from the wider graph. The copy
    // is expected to follow the asset, so the two graphs differ by the input Extra.
    Ref<AnimationGraph::AnimationGraph> source = wider->CreateInstance(0, nullptr);
    animation.Instance = source;
    source->FindInput(Identifier("Count"))->Set(int32_t(7));
    source->FindInput(Identifier("Speed"))->Set(0.5f);
    // Aim is a vector whose members are set one by one to 1, 2 and 3, so the copy must carry over
    // members as well as plain values.
    for (uint32_t i = 0; i < 3; i++)
        (*source->FindInput(Identifier("Aim")))[i].Set(float(i + 1));

    Entity root = m_Scene->Instantiate(m_Prefab);
    Entity a = m_Scene->GetEntityWithUUID(root.GetComponent<RelationshipComponent>().Children[0]);
    Ref<AnimationGraph::AnimationGraph> copy = a.GetComponent<AnimationComponent>().Instance;
    ASSERT_TRUE(copy);
    // With a shared instance, setting an input on one entity would change the other's graph as
    // well.
    EXPECT_NE(copy, source);
    EXPECT_EQ(GraphValue::Value(*copy->FindInput(Identifier("Count"))), GraphValue::Value(int32_t(7)));
    EXPECT_EQ(GraphValue::Value(*copy->FindInput(Identifier("Speed"))), GraphValue::Value(0.5f));
    EXPECT_EQ(GraphValue::Value(*copy->FindInput(Identifier("Aim"))), Vec3(1, 2, 3));
    // The copy's graph has no such input, so the source's value is dropped rather than added to
    // the copy.
    EXPECT_EQ(copy->FindInput(Identifier("Extra")), nullptr);
}

TEST_F(PrefabManagerTest, ScriptStorageIsCopiedAndEntityFieldsNameTheCopies)
{
    ScriptMetadata metadata;
    metadata.FullName = "Game.Crate";
    metadata.Fields = {{1, {"Speed", DataType::Float}}, {2, {"Target", DataType::Entity}},
                       {3, {"Outside", DataType::Entity}}};
    Testing::FakeScripts::AddScript(77, metadata);
    m_R.AddComponent<ScriptComponent>().ScriptID = 77;
    ScriptStorage& source = m_Prefab->Scene->GetScriptStorage();
    // The entity's storage must exist before the lines below, because at() throws for a key that
    // is missing.
    source.InitializeEntityStorage(77, 10);
    source.EntityStorage.at(10).Fields.at(1).SetValue(2.5f);
    // Entity fields hold the id as a plain 64-bit number. 12 is B, inside the prefab, and 99 is
    // outside it.
    source.EntityStorage.at(10).Fields.at(2).SetValue(uint64_t(12));
    source.EntityStorage.at(10).Fields.at(3).SetValue(uint64_t(99));

    Entity root = m_Scene->Instantiate(m_Prefab);
    const auto& fields = m_Scene->GetScriptStorage().EntityStorage.at(root.GetUUID()).Fields;
    EXPECT_EQ(fields.at(1).GetValue<float>(), 2.5f);
    // 12 is mapped to the id of B's copy, which is Children[1] of the new root. The outside id 99
    // below stays as it was.
    EXPECT_EQ(fields.at(2).GetValue<uint64_t>(), uint64_t(root.GetComponent<RelationshipComponent>().Children[1]));
    EXPECT_EQ(fields.at(3).GetValue<uint64_t>(), 99u);
    EXPECT_EQ(source.EntityStorage.at(10).Fields.at(2).GetValue<uint64_t>(), 12u); // the prefab keeps its own
    EXPECT_EQ(root.GetComponent<ScriptComponent>().ManagedInstance, 0u);            // not playing: no instance
}

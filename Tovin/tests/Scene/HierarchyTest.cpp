/*
 * Checks how a scene keeps its entity tree consistent through creation, lookup, reparenting,
 * immediate and queued destruction, unparenting and identity sorting. The fixture builds a
 * four-entity tree before each test, and a test then changes it through the scene and compares
 * links, the UUID map, the names gathered by the destroyed callback and the recorded script calls.
 * The call recorder and the fake scripts are state shared between tests, so both are emptied
 * before and after each one. The death test at the end stands apart from the fixture and builds
 * its own scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Scene/Prefab.h"
#include "Support/StandInCalls.h"
#include "Support/FakeScripts.h"
#include "Tovin/Scene/TransformHierarchy.h"

using namespace Tovin;

namespace {

// R with children A and B; A with child C. R, A and C carry live scripts 1, 2 and 3.
class HierarchyTest : public testing::Test {
protected:
    // The scene is a member initializer and so already exists here; resetting the recorder at this
    // point also drops whatever its construction recorded. The resets must come before
    // NewInstance, or the new script objects would be cleared with the old ones.
    void SetUp() override
    {
        Testing::FakeScripts::Reset();
        StandIns::StandInRecorder::Reset();
        R = m_Scene->CreateEntity("R");
        A = m_Scene->CreateChildEntity(R, "A");
        B = m_Scene->CreateChildEntity(R, "B");
        C = m_Scene->CreateChildEntity(A, "C");
        R.AddComponent<ScriptComponent>().ManagedInstance = Testing::FakeScripts::NewInstance(1);
        A.AddComponent<ScriptComponent>().ManagedInstance = Testing::FakeScripts::NewInstance(2);
        C.AddComponent<ScriptComponent>().ManagedInstance = Testing::FakeScripts::NewInstance(3);
        // The name is read inside the callback, while the entity can still be asked for it;
        // afterwards the handle is dead.
        m_Scene->SetEntityDestroyedCallback([this](Entity e) { Destroyed.push_back(e.Name()); });
    }
    void TearDown() override
    {
        Testing::FakeScripts::Reset();
        StandIns::StandInRecorder::Reset();
    }

    // Picks the script numbers out of the recorded invocations, in call order. The arguments "3
    // OnDestroyInternal" split into two words, the second selects the call and the first gives 3.
    // Invocations of other methods are passed over.
    std::vector<uint64_t> DestroyInternalCalls() const
    {
        std::vector<uint64_t> instances;
        for (const std::string& call : Testing::StandInArguments("Managed::InvokeMethod")) {
            const std::vector<std::string> words = Testing::SplitArguments(call);
            if (words.at(1) == "OnDestroyInternal")
                instances.push_back(std::stoull(words[0]));
        }
        return instances;
    }
    // Returns a reference into the live component, so a test comparing the list before and after a
    // change has to copy it first.
    const std::vector<UUID>& ChildrenOf(Entity e) { return e.GetComponent<RelationshipComponent>().Children; }
    // Uses the lookup that may fail, because GetEntityWithUUID ends the process for an id the
    // scene does not hold.
    bool Mapped(UUID id) const { return m_Scene->TryGetEntityWithUUID(id).IsValid(); }

    Ref<Scene> m_Scene = Ref<Scene>::Create("Hierarchy");
    Entity R, A, B, C;
    std::vector<std::string> Destroyed;
};

// Compares translation and scale per axis, and rotation through the absolute dot product, since q
// and -q are the same rotation and give 1 and -1. The dot product is the cosine of half the angle
// between them, so a tolerance of 1e-5 still admits about 0.009 radians.
void ExpectTRSNear(const TransformTRS& actual, const TransformTRS& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(actual.Translation[i], expected.Translation[i], tolerance) << "translation " << i;
        EXPECT_NEAR(actual.Scale[i], expected.Scale[i], tolerance) << "scale " << i;
    }
    EXPECT_NEAR(std::abs(glm::dot(actual.Rotation, expected.Rotation)), 1.0f, tolerance);
}

} // namespace

TEST_F(HierarchyTest, CreationNamesAndLookups)
{
    Entity unnamed = m_Scene->CreateEntity("");
    // An empty name leaves the tag component off altogether, which is why a search for the empty
    // tag finds nothing.
    EXPECT_FALSE(unnamed.HasComponent<TagComponent>());
    EXPECT_TRUE(unnamed.Name().empty());
    EXPECT_FALSE(m_Scene->FindEntityByTag("").IsValid());
    EXPECT_EQ(unnamed.GetComponent<DomainComponent>().Domain, EntityDomain::Client);
    EXPECT_EQ(unnamed.GetComponent<TransformComponent>().GetTransform(), glm::mat4(1.0f));
    EXPECT_EQ(m_Scene->GetEntityWithUUID(unnamed.GetUUID()), unnamed);

    EXPECT_EQ(C.GetParentUUID(), A.GetUUID());
    EXPECT_EQ(ChildrenOf(R), (std::vector<UUID>{A.GetUUID(), B.GetUUID()}));
    // The search goes below direct children, as C is a grandchild of R, and it also considers the
    // starting entity itself.
    EXPECT_EQ(m_Scene->FindChildEntityWithName(R, "C"), C);
    EXPECT_EQ(m_Scene->FindChildEntityWithName(R, "R"), R);
    EXPECT_FALSE(m_Scene->FindChildEntityWithName(B, "C").IsValid());

    m_Scene->CreateEntity("Box");
    Entity lastBox = m_Scene->CreateEntity("Box");
    // With two entities of the same tag, the one created later is found.
    EXPECT_EQ(m_Scene->FindEntityByTag("Box"), lastBox);
    EXPECT_FALSE(m_Scene->GetMainCameraEntity().IsValid());
    // A and C keep the default Primary and B is switched off; of the two candidates the camera
    // added last is expected.
    A.AddComponent<CameraComponent>();
    B.AddComponent<CameraComponent>().Primary = false;
    C.AddComponent<CameraComponent>();
    EXPECT_EQ(m_Scene->GetMainCameraEntity(), C);
}

TEST_F(HierarchyTest, SetParentKeepsLinksSingleAndRefusesCycles)
{
    // Setting the parent an entity already has must neither add a second link nor move A behind B.
    A.SetParent(R);
    EXPECT_EQ(ChildrenOf(R), (std::vector<UUID>{A.GetUUID(), B.GetUUID()}));

    C.SetParent(B);
    EXPECT_EQ(C.GetParentUUID(), B.GetUUID());
    EXPECT_TRUE(ChildrenOf(A).empty());
    EXPECT_EQ(ChildrenOf(B), std::vector<UUID>{C.GetUUID()});

    Testing::LogCapture log;
    // C now sits below B, which sits below R, so the first call would close a loop and the second
    // would make R its own parent. Both must leave every link as it was, and a parent of 0 means R
    // is still a root.
    R.SetParent(C);
    R.SetParent(R);
    EXPECT_EQ(R.GetParentUUID(), UUID(0));
    EXPECT_EQ(ChildrenOf(C), std::vector<UUID>{});
    EXPECT_EQ(ChildrenOf(R), (std::vector<UUID>{A.GetUUID(), B.GetUUID()}));
    EXPECT_TRUE(log.Contains("error: [Scene] Cannot parent entity")) << log.Text();
}

TEST_F(HierarchyTest, DestroyWholeSubtreeNotifiesEachScriptOnceParentFirst)
{
    const UUID ids[] = {R.GetUUID(), A.GetUUID(), B.GetUUID(), C.GetUUID()};
    m_Scene->DestroyEntity(R, false, true);
    for (UUID id : ids)
        EXPECT_FALSE(Mapped(id));
    // Scripts hear of it from the top down: R, then A, then C. B has no script and so leaves no
    // number.
    EXPECT_EQ(DestroyInternalCalls(), (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(m_Scene->GetRegistry().AliveCount(), 1u); // the scene entity
}

TEST_F(HierarchyTest, RecursiveAndChildlessDestruction)
{
    // A copy, because ChildrenOf refers to the list that is compared after the destruction.
    const std::vector<UUID> children = ChildrenOf(R);
    // With the last argument false, no script is told and A's id stays in R's child list. The
    // subtree still goes, and the callback sees C before its parent A, the reverse of the script
    // order.
    m_Scene->DestroyEntity(A, false, false);
    EXPECT_TRUE(DestroyInternalCalls().empty());
    EXPECT_EQ(ChildrenOf(R), children);
    EXPECT_FALSE(C.IsValid());
    EXPECT_EQ(Destroyed, (std::vector<std::string>{"C", "A"}));
}

TEST_F(HierarchyTest, ExcludedChildKeepsDanglingParent)
{
    C.GetComponent<TransformComponent>().Translation = {1.0f, 2.0f, 3.0f};
    const UUID oldParent = A.GetUUID();
    // Excluding children spares C, so only script 2 is told and only A is unlinked from R.
    m_Scene->DestroyEntity(A, true, true);
    EXPECT_EQ(DestroyInternalCalls(), std::vector<uint64_t>{2});
    EXPECT_EQ(ChildrenOf(R), std::vector<UUID>{B.GetUUID()});
    // The parent id no longer leads to an entity, and unparenting leaves it in place. The world
    // transform then equals the local one, as there is no parent left to apply.
    m_Scene->UnparentEntity(C, false);
    EXPECT_EQ(C.GetParentUUID(), oldParent);
    ExpectTRSNear(TransformHierarchy::GetWorldTRS(*m_Scene, C),
                  TransformHierarchy::ToTRS(C.GetComponent<TransformComponent>()));
}

TEST_F(HierarchyTest, DeferredDestruction)
{
    // Submitting the same entity twice must give one destruction and one callback.
    m_Scene->SubmitToDestroyEntity(B);
    m_Scene->SubmitToDestroyEntity(B);
    EXPECT_TRUE(B.IsValid());
    m_Scene->RunPostUpdateQueue();
    EXPECT_FALSE(B.IsValid());
    EXPECT_EQ(Destroyed, std::vector<std::string>{"B"});

    Testing::LogCapture log;
    // B's handle is stale and the second Entity is default-constructed, printing as 1048575. Both
    // are turned away with a warning that names the handle.
    m_Scene->SubmitToDestroyEntity(B);
    m_Scene->SubmitToDestroyEntity(Entity());
    EXPECT_TRUE(log.Contains(fmt::format("warning: [Scene] Trying to destroy invalid entity! entt={}\n", B.GetHandle())))
        << log.Text();
    EXPECT_TRUE(log.Contains("entt=1048575\n")) << log.Text();

    // A script asking for another destruction while the queue runs waits for the next run.
    StandIns::StandInRecorder::SetObserver([this](const std::string& call) {
        // Matches the exact call for C's script, so R is submitted in the middle of the first run.
        // R must survive that run and fall in the second.
        if (call == "Managed::InvokeMethod 3 OnDestroyInternal")
            m_Scene->SubmitToDestroyEntity(R);
    });
    m_Scene->SubmitToDestroyEntity(C);
    m_Scene->RunPostUpdateQueue();
    EXPECT_FALSE(C.IsValid());
    EXPECT_TRUE(R.IsValid());
    m_Scene->RunPostUpdateQueue();
    EXPECT_FALSE(R.IsValid());
}

TEST_F(HierarchyTest, UnparentToWorldSpaceKeepsTheWorldTransform)
{
    TransformComponent& parent = A.GetComponent<TransformComponent>();
    // The uneven parent scale combined with a child turned about Y would give shear in a plain
    // matrix product, which translation, rotation and scale cannot hold. This makes it a demanding
    // case for the conversion.
    parent.Translation = {1.0f, -2.0f, 0.5f};
    parent.SetRotation(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1.0f, 2.0f, 0.5f))));
    parent.Scale = {2.0f, 0.5f, 3.0f};
    TransformComponent& child = C.GetComponent<TransformComponent>();
    child.Translation = {0.3f, 1.0f, -1.0f};
    child.SetRotation(glm::angleAxis(-1.2f, glm::vec3(0.0f, 1.0f, 0.0f)));
    // Taken while A is still the parent; after unparenting, the child's local transform must match
    // it.
    const TransformTRS world = TransformHierarchy::GetWorldTRS(*m_Scene, C);

    m_Scene->UnparentEntity(C, true);
    EXPECT_EQ(C.GetParentUUID(), UUID(0));
    EXPECT_TRUE(ChildrenOf(A).empty());
    ExpectTRSNear(TransformHierarchy::ToTRS(C.GetComponent<TransformComponent>()), world);
}

TEST_F(HierarchyTest, DuplicateUUIDKeepsTheSurvivorsEntry)
{
    const UUID id = 4242;
    Testing::LogCapture log;
    Entity first = m_Scene->CreateEntityWithID(id, EntityDomain::Server, "First", false);
    Entity second = m_Scene->CreateEntityWithID(id, EntityDomain::Client, "Second", true);
    EXPECT_TRUE(log.Contains("warning: [Scene] Entity UUID 4242 is already used")) << log.Text();
    // The later entity takes over the map entry. Destroying the first must not erase an entry that
    // now belongs to the second, while destroying the second must.
    EXPECT_EQ(m_Scene->GetEntityWithUUID(id), second);
    m_Scene->DestroyEntity(first);
    EXPECT_EQ(m_Scene->GetEntityWithUUID(id), second);
    m_Scene->DestroyEntity(second);
    EXPECT_FALSE(Mapped(id));
}

TEST_F(HierarchyTest, IdentityPoolFollowsTheMappedHandles)
{
    // Reused slots carry a higher version, so their handles sort after every older entity.
    m_Scene->DestroyEntity(B);
    Entity reused = m_Scene->CreateEntity("Reused");
    m_Scene->DestroyEntity(reused);
    // B's slot has been freed twice by now, so this handle should sort last even though its UUID,
    // 77, is chosen by hand.
    Entity again = m_Scene->CreateEntityWithID(77, EntityDomain::Client, "Again", false);
    m_Scene->GetEntityMap(); // a writer outside the scene: the sort checks the map
    m_Scene->SortEntities();
    const std::vector<EntityHandle>& order = m_Scene->GetRegistry().Storage<IDComponent>().Entities();
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(order.back(), again.GetHandle());
}

TEST_F(HierarchyTest, OrderedWalksSeeTheIdentityOrderAfterDestruction)
{
    // Destruction moves the last identity into the hole; the walk that follows sorts once first.
    for (int i = 0; i < 20; i++)
        m_Scene->CreateEntity("Extra");
    // Children are excluded, so C outlives A and stays in the pool.
    m_Scene->DestroyEntity(A, true);
    m_Scene->DestroyEntity(B, true);
    m_Scene->CreateEntity("Late");
    std::vector<EntityHandle> walked;
    m_Scene->GetAllEntitiesWith<IDComponent>().Each([&](EntityHandle handle) { walked.push_back(handle); });
    // Built from the walk itself, so the comparison tests the order of the handles and not which
    // entities were visited.
    std::vector<EntityHandle> expected = walked;
    std::sort(expected.begin(), expected.end(), std::greater<>()); // views walk their pool from the back
    EXPECT_EQ(walked, expected);
    const std::vector<EntityHandle>& order = m_Scene->GetRegistry().Storage<IDComponent>().Entities();
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST_F(HierarchyTest, InstantiationIsAnnouncedAndHandedToThePrefabManager)
{
    Testing::LogCapture log;
    Ref<Prefab> prefab = Ref<Prefab>::Create();
    const glm::vec3 translation(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(m_Scene->Instantiate(prefab, &translation).IsValid());
    EXPECT_FALSE(m_Scene->InstantiateChild(prefab, R).IsValid());
    // Compares the whole console text, so one extra line would fail it. The empty prefab yields no
    // entity from either call.
    EXPECT_EQ(log.ConsoleText(), "info: Scene::Instantiate called\ninfo: Scene::InstantiateChild called\n");
}

TEST(HierarchyDeathTest, UnknownUUIDIsFatal)
{
    // The statement runs in a child process, which must exit with code 1 and print text matching
    // the pattern. The parentheses are escaped because it is a regular expression, and the digits
    // are left open so that edits to the scene source do not break it.
    EXPECT_EXIT(
        {
            Ref<Scene> scene = Ref<Scene>::Create("Fatal", false, false);
            scene->GetEntityWithUUID(12345);
        },
        testing::ExitedWithCode(1),
        "Verify Failed \\(Tovin/src/Tovin/Scene/Scene:[0-9]+\\) : Invalid entity ID or entity doesn't exist in scene!");
}

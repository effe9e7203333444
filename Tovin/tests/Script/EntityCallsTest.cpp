/*
 * Calls the entity, task, identifier and script instance calls natively, without a runtime. The
 * fixture's parent and child live in the scene that SetUp makes the engine's context, and the
 * calls find them there by UUID. Refusals are checked twice, by their log line and by the state
 * they must leave alone. What the calls return as arrays is read and freed through TakeArray.
 */
#include <gtest/gtest.h>

#include "CallResults.h"
#include "InternalCalls.g.h"
#include "Support/LogCapture.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// A parent P at (1, 0, 0) with a child C at (0, 2, 0).
class EntityCallsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ScriptCall::ResetReports();
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        m_P.GetComponent<TransformComponent>().Translation = {1.0f, 0.0f, 0.0f};
        // Parented before its translation is set, so that (0, 2, 0) is local to P and the world
        // position is (1, 2, 0).
        m_C.SetParent(m_P);
        m_C.GetComponent<TransformComponent>().Translation = {0.0f, 2.0f, 0.0f};
    }
    void TearDown() override { ScriptEngine::GetMutable().SetSceneContext(nullptr); }

    // The scene is declared first because both entities are created from it.
    Ref<Scene> m_Scene = Ref<Scene>::Create("Entities");
    Entity m_P = m_Scene->CreateEntity("P");
    Entity m_C = m_Scene->CreateEntity("C");
};

} // namespace

TEST_F(EntityCallsTest, ParentingRefusesCyclesAndUnparentingKeepsTheWorldPlacement)
{
    const uint64_t p = m_P.GetUUID(), c = m_C.GetUUID();
    LogCapture log;
    // C is already below P, so this would close a loop.
    InternalCalls::Entity_SetParent(p, c);
    ScriptCall::ResetReports(); // each refusal a line of its own, within the same second
    InternalCalls::Entity_SetParent(c, c);
    EXPECT_TRUE(log.Contains(fmt::format("warning: [Scripting] Entity_SetParent: entity {} cannot be parented to {}, its own descendant", p, c)))
        << log.Text();
    EXPECT_TRUE(log.Contains(fmt::format("Entity_SetParent: entity {} cannot be parented to {}, itself", c, c))) << log.Text();
    EXPECT_EQ(InternalCalls::Entity_GetParent(p), 0u);
    // The world transform is built through the parents, so a cycle let through would show here.
    EXPECT_EQ(m_Scene->GetWorldSpaceTransform(m_C).Translation, glm::vec3(1.0f, 2.0f, 0.0f)) << "still composes";

    InternalCalls::Entity_SetParent(c, p);
    // The repeat is deliberate: setting the same parent again must not list the child twice.
    InternalCalls::Entity_SetParent(c, p);
    EXPECT_EQ(TakeArray(InternalCalls::Entity_GetChildren(p)), std::vector<uint64_t>{c}) << "one child entry";
    EXPECT_EQ(InternalCalls::Entity_GetParent(c), p);

    // Parent 0 detaches. The local translation then has to take over the world value, (1, 0, 0) +
    // (0, 2, 0) = (1, 2, 0), or the entity would jump.
    InternalCalls::Entity_SetParent(c, 0);
    EXPECT_EQ(InternalCalls::Entity_GetParent(c), 0u);
    EXPECT_EQ(m_C.GetComponent<TransformComponent>().Translation, glm::vec3(1.0f, 2.0f, 0.0f)) << "world kept";
    // No children gives a null pointer and length 0, so there is nothing to free.
    Brenn::InteropArray<uint64_t> none = InternalCalls::Entity_GetChildren(p);
    EXPECT_EQ(none.m_Elements, nullptr);
    EXPECT_EQ(none.m_Length, 0);

    // A parent that is not in the scene changes nothing.
    ScriptCall::ResetReports();
    // C has no parent at this point, so it must still have none after the refusal.
    InternalCalls::Entity_SetParent(c, 777);
    EXPECT_TRUE(log.Contains("Entity_SetParent: entity 777 is not in the active scene")) << log.Text();
    EXPECT_EQ(InternalCalls::Entity_GetParent(c), 0u);
}

TEST_F(EntityCallsTest, TasksAndSubroutines)
{
    const uint64_t id = m_P.GetUUID();
    TaskComponent& tasks = m_P.AddComponent<TaskComponent>();
    tasks.IsActive = true;
    // Unrelated to the number of tasks added below, so that clearing the list can be seen to leave
    // it alone.
    tasks.PendingTaskCount = 4;
    Brenn::String walk = Brenn::String::New("Walk"), step = Brenn::String::New("Step");
    InternalCalls::TaskComponent_AddTask(id, walk);
    InternalCalls::TaskComponent_AddTask(id, walk);
    // With two tasks only index 1 is valid here: -1 lies before the list and 2 just past it.
    for (int32_t index : {-1, 1, 2})
        InternalCalls::TaskComponent_AddSubroutine(id, index, step);
    // The test made these strings and frees them itself, after the last call that reads them.
    walk.Free();
    step.Free();
    ASSERT_EQ(tasks.Tasks.size(), 2u) << "names need not be unique";
    EXPECT_TRUE(tasks.Tasks[0].Subroutines.empty());
    ASSERT_EQ(tasks.Tasks[1].Subroutines.size(), 1u) << "indexes -1 and 2 do nothing";
    EXPECT_EQ(tasks.Tasks[1].Subroutines[0].Type, "Step");

    InternalCalls::TaskComponent_ClearTasks(id);
    EXPECT_TRUE(tasks.Tasks.empty());
    EXPECT_TRUE(tasks.IsActive);
    EXPECT_EQ(tasks.PendingTaskCount, 4);
}

TEST_F(EntityCallsTest, IdentitiesAndScriptInstances)
{
    Brenn::String empty = Brenn::String::New(""), pose = Brenn::String::New("Pose");
    // Compared with fixed numbers, so a change in how identifiers are hashed fails here.
    EXPECT_EQ(InternalCalls::Identifier_Get(empty), 0x050C5D1Fu);
    EXPECT_EQ(InternalCalls::Identifier_Get(pose), 0xEAFFC42Cu);
    empty.Free();
    pose.Free();
    const uint64_t first = InternalCalls::UUID_Generate();
    EXPECT_NE(first, 0u);
    EXPECT_NE(InternalCalls::UUID_Generate(), first);
    EXPECT_EQ(InternalCalls::AssetHandle_IsValid(first), 0) << "no asset manager";

    LogCapture log;
    // Null is the answer in two different cases, first without a script component and then with
    // one that has no instance. Only the log lines tell them apart.
    EXPECT_EQ(InternalCalls::ScriptComponent_GetInstance(m_P.GetUUID()).Handle, nullptr);
    m_P.AddComponent<ScriptComponent>();
    EXPECT_EQ(InternalCalls::ScriptComponent_GetInstance(m_P.GetUUID()).Handle, nullptr);
    EXPECT_TRUE(log.Contains("error: ScriptComponent_GetInstance no ScriptComponent apparently, returning null")) << log.Text();
    EXPECT_TRUE(log.Contains("error: ScriptComponent_GetInstance returning null managed object")) << log.Text();
}

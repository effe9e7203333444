/*
 * Checks the script calls for entities, prefabs and scene switches by calling them from C++ and
 * looking at the scene behind them. Entities cross the boundary as 64-bit UUIDs, with 0 for none,
 * and assets as handles. Most tests act through the calls and then read the Scene directly, so a
 * wrong result cannot hide behind a matching getter. The calls work on the scene set on the
 * ScriptEngine, and the tests that clear it do so last because their earlier steps depend on it.
 */
#include <gtest/gtest.h>

#include "CallResults.h"
#include "InternalCalls.g.h"
#include "Scene/SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Prefab.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The interop string belongs to the caller: the call only reads it, so it is freed here once the
// entity has been made.
uint64_t CreateEntity(const char* name)
{
    Brenn::String text = Brenn::String::New(name);
    const uint64_t id = InternalCalls::Scene_CreateEntity(text);
    text.Free();
    return id;
}

// A scene with parent P and its child C; a prefab R at (1, 2, 3) and a scene as memory-only assets.
class SceneCallsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ScriptCall::ResetReports();
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        m_P = m_Scene->CreateEntity("P");
        m_C = m_Scene->CreateEntity("C");
        m_C.SetParent(m_P);
        // Built in memory and registered under a handle, so no asset file is needed. The root is
        // recorded both as an entity and by its UUID.
        Ref<Prefab> prefab = Ref<Prefab>::Create();
        Entity root = prefab->Scene->CreateEntity("R");
        root.GetComponent<TransformComponent>().Translation = {1.0f, 2.0f, 3.0f};
        prefab->RootEntity = root;
        prefab->RootEntityID = root.GetUUID();
        m_PrefabHandle = AssetManager::AddMemoryOnlyAsset(prefab);
        m_SceneHandle = AssetManager::AddMemoryOnlyAsset(Ref<Scene>::Create("Next"));
    }
    void TearDown() override { ScriptEngine::GetMutable().SetSceneContext(nullptr); }

    Entity Find(uint64_t id) { return m_Scene->TryGetEntityWithUUID(id); }

    // Declared first, so it is constructed before the scene and the entities and destroyed after
    // them.
    ScopedRuntimeAssets m_Assets;
    Ref<Scene> m_Scene = Ref<Scene>::Create("Calls");
    Entity m_P, m_C;
    AssetHandle m_PrefabHandle = 0, m_SceneHandle = 0;
};

} // namespace

TEST_F(SceneCallsTest, EntitiesAreMadeFoundListedAndDestroyed)
{
    const uint64_t a = CreateEntity("A");
    // Find is used on this ID next, so a failed creation must stop the test here.
    ASSERT_NE(a, 0u);
    EXPECT_EQ(Find(a).Name(), "A");
    EXPECT_EQ(InternalCalls::Scene_IsEntityValid(a), 1);
    EXPECT_EQ(InternalCalls::Scene_IsEntityValid(0), 0);

    Brenn::String tag = Brenn::String::New("A"), nope = Brenn::String::New("nope");
    EXPECT_EQ(InternalCalls::Scene_FindEntityByTag(tag), a);
    // A tag that no entity has gives 0.
    EXPECT_EQ(InternalCalls::Scene_FindEntityByTag(nope), 0u);
    tag.Free();
    nope.Free();

    std::vector<uint64_t> expected;
    // The expected list comes from the registry's own iteration, so the test also fixes the order
    // in which the call returns entities.
    m_Scene->GetAllEntitiesWith<IDComponent>().Each([&](EntityHandle, IDComponent& id) { expected.push_back(id.ID); });
    EXPECT_EQ(TakeArray(InternalCalls::Scene_GetEntities()), expected);
    // P, C and A. The size is asserted because front() on an empty vector is undefined.
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(expected.front(), a) << "last pool record first";
    EXPECT_EQ(TakeArray(InternalCalls::Scene_GetChildrenIDs(m_P.GetUUID())), std::vector<uint64_t>{m_C.GetUUID()});

    // Deferred: valid until the scene runs its queued destroys.
    InternalCalls::Scene_DestroyEntity(a);
    EXPECT_EQ(InternalCalls::Scene_IsEntityValid(a), 1);
    // Runs the destroy queued above; only now does the ID stop being valid.
    m_Scene->RunPostUpdateQueue();
    EXPECT_EQ(InternalCalls::Scene_IsEntityValid(a), 0);
    LogCapture log;
    InternalCalls::Scene_DestroyEntity(a);
    EXPECT_TRUE(log.Contains("[Scene] Trying to destroy invalid entity! entt=1048575")) << log.Text();
    // Left uninitialised because the call fails before writing it and only the report is checked.
    glm::vec3 out;
    InternalCalls::TransformComponent_GetTranslation(a, &out);
    EXPECT_TRUE(log.Contains(fmt::format("TransformComponent_GetTranslation: entity {} is not in the active scene", a)));

    // At once, the entity itself kept.
    const uint64_t c = m_C.GetUUID();
    InternalCalls::Scene_DestroyAllChildren(m_P.GetUUID());
    // No queue has to run first, unlike after Scene_DestroyEntity.
    EXPECT_EQ(InternalCalls::Scene_IsEntityValid(c), 0);
    EXPECT_EQ(InternalCalls::Scene_IsEntityValid(m_P.GetUUID()), 1);

    // Only the engine's link to the scene is cut. P still exists in m_Scene, so the 0 below comes
    // from the missing context and not from a missing entity.
    ScriptEngine::GetMutable().SetSceneContext(nullptr);
    EXPECT_EQ(InternalCalls::Scene_IsEntityValid(m_P.GetUUID()), 0) << "no scene: false, no report";
    Brenn::InteropArray<uint64_t> none = InternalCalls::Scene_GetEntities();
    // A call that returns an array gives an empty one on failure, and this one does report the
    // missing scene.
    EXPECT_EQ(none.m_Length, 0);
    EXPECT_TRUE(log.Contains("Scene_GetEntities: no active scene")) << log.Text();
    EXPECT_FALSE(log.Contains("Scene_IsEntityValid"));
}

TEST_F(SceneCallsTest, PrefabsInstantiateAtTheRootOrUnderAParent)
{
    const uint64_t plain = InternalCalls::Scene_InstantiatePrefab(m_PrefabHandle);
    ASSERT_NE(plain, 0u);
    EXPECT_EQ(Find(plain).GetComponent<TransformComponent>().Translation, glm::vec3(1.0f, 2.0f, 3.0f));

    const uint64_t withNull = InternalCalls::Scene_InstantiatePrefabWithT(m_PrefabHandle, nullptr);
    EXPECT_EQ(Find(withNull).GetComponent<TransformComponent>().Translation, glm::vec3(1.0f, 2.0f, 3.0f))
        << "a null placement keeps the prefab's own";
    glm::vec3 at(5.0f, 0.0f, 0.0f), turn(0.0f, 0.0f, 1.0f), scale(2.0f);
    const uint64_t placed = InternalCalls::Scene_InstantiatePrefabWithTRS(m_PrefabHandle, &at, &turn, &scale);
    // The given placement replaces the prefab's own and is not added to it: the result is (5, 0,
    // 0), not (6, 2, 3).
    EXPECT_EQ(Find(placed).GetComponent<TransformComponent>().Translation, at);
    EXPECT_EQ(Find(placed).GetComponent<TransformComponent>().Scale, scale);

    const uint64_t child = InternalCalls::Scene_InstantiateChildPrefabWithT(m_P.GetUUID(), m_PrefabHandle, &at);
    EXPECT_EQ(Find(child).GetParentUUID(), m_P.GetUUID());
    const uint64_t orphan = InternalCalls::Scene_InstantiateChildPrefab(424242, m_PrefabHandle);
    // The instance is still made when the parent is unknown; only the parenting is dropped.
    ASSERT_NE(orphan, 0u);
    EXPECT_EQ(Find(orphan).GetParentUUID(), 0u) << "an unknown parent: at the root";

    LogCapture log;
    glm::vec3 notFinite(NAN);
    // Counted after the successful instances above, so the later comparison covers just the
    // refused calls.
    const size_t before = m_Scene->GetEntityMap().size();
    EXPECT_EQ(InternalCalls::Scene_InstantiatePrefab(777), 0u) << "no asset";
    EXPECT_EQ(InternalCalls::Scene_InstantiatePrefab(m_SceneHandle), 0u) << "not a prefab";
    // The translation is valid and only the rotation is not finite, yet the whole call is refused
    // and no partly placed entity stays behind.
    EXPECT_EQ(InternalCalls::Scene_InstantiatePrefabWithTR(m_PrefabHandle, &at, &notFinite), 0u);
    EXPECT_EQ(m_Scene->GetEntityMap().size(), before);
    EXPECT_TRUE(log.Contains("Scene_InstantiatePrefabWithTR: argument 'rotation' is not finite")) << log.Text();
}

TEST_F(SceneCallsTest, SceneSwitchesGoThroughTheTransitionCallback)
{
    std::vector<uint64_t> transitions;
    m_Scene->SetSceneTransitionCallback([&](AssetHandle handle) { transitions.push_back(handle); });
    // No asset has this handle, and the next call passes a prefab's handle. Both are dropped
    // before the callback.
    InternalCalls::SceneManager_LoadScene(12345);
    InternalCalls::SceneManager_LoadSceneByID(m_PrefabHandle);
    EXPECT_TRUE(transitions.empty()) << "an unknown handle, a handle of another kind";
    const AssetHandle sceneHandle = m_SceneHandle;
    InternalCalls::SceneManager_LoadScene(sceneHandle);
    InternalCalls::SceneManager_LoadSceneByID(sceneHandle);
    EXPECT_EQ(transitions, (std::vector<uint64_t>{sceneHandle, sceneHandle}));
    EXPECT_EQ(InternalCalls::SceneManager_IsSceneIDValid(sceneHandle), 1);
    EXPECT_EQ(InternalCalls::SceneManager_IsSceneIDValid(9999), 0);

    // The two loads only passed the handle to the callback; the current scene stays the same until
    // whoever receives it acts.
    EXPECT_EQ(InternalCalls::SceneManager_GetCurrentSceneID(), uint64_t(m_Scene->GetUUID()));
    Brenn::String name = InternalCalls::SceneManager_GetCurrentSceneName();
    EXPECT_EQ(name, std::string_view("Calls"));
    // A string returned by a call is the caller's to free.
    name.Free();

    TempDirectory directory;
    Ref<Project> project = Ref<Project>::Create();
    // Scene paths are resolved against the active project's asset directory, here the Assets
    // folder below this directory.
    project->Config.ProjectDirectory = directory.Path();
    Project::SetActiveProject(project);
    std::filesystem::create_directories(directory.Path() / "Assets" / "Meshes");
    WriteTextFile(directory.Path() / "Assets" / "Meshes" / "x.tmesh", "not a scene");
    Brenn::String present = Brenn::String::New("Meshes/x.tmesh"), absent = Brenn::String::New("Meshes/y.tmesh");
    // Neither the extension nor the content is looked at: this file has the ending .tmesh and
    // holds plain text.
    EXPECT_EQ(InternalCalls::SceneManager_IsSceneValid(present), 1) << "any file under the asset directory";
    EXPECT_EQ(InternalCalls::SceneManager_IsSceneValid(absent), 0);
    present.Free();
    absent.Free();
    // The active project is global, so it is cleared before the temporary directory goes away.
    Project::SetActiveProject(nullptr);

    ScriptEngine::GetMutable().SetSceneContext(nullptr);
    LogCapture log;
    InternalCalls::SceneManager_LoadScene(sceneHandle);
    EXPECT_EQ(InternalCalls::SceneManager_GetCurrentSceneID(), 0u);
    // Still the two entries from before, so the load without a scene never reached the callback.
    EXPECT_EQ(transitions.size(), 2u);
    EXPECT_EQ(log.Text(), "") << "no scene: nothing, no report";
}

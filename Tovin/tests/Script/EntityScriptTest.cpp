/*
 * Runs the entity scripts of Game.EntityProbe on the real runtime and reads their findings from
 * the log. Probe passes entity IDs in and takes no result, so the C# side prints what it saw and
 * the tests look for those lines beside the native reports. The fixture gives the reports a clock
 * of its own, m_Now, so the limit on repeated reports can be tested without waiting.
 */
#include <gtest/gtest.h>

#include "Brenn/Type.h"
#include "Brenn/TypeCode.h"
#include "ScriptRuntimeSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The entry point of Game.EntityProbe with the entity IDs as its arguments.
void Probe(const char* method, std::vector<uint64_t> ids = {})
{
    std::vector<const void*> arguments;
    std::vector<int32_t> codes;
    // By reference on purpose: the argument list keeps the address of each ID, and that must be
    // the element in the vector, which lives until the call returns. A copy would be gone after
    // its turn of the loop.
    for (const uint64_t& id : ids) {
        arguments.push_back(&id);
        codes.push_back(int32_t(Brenn::TypeCode::UInt64));
    }
    ScriptEngine::GetInstance().GetTypeByName("Game.EntityProbe")->InvokeStaticMethodRaw(
        method, arguments.data(), codes.data(), int32_t(ids.size()), nullptr);
}

// From C# on the runtime: parent P at (1, 0, 0), its child C, and U without a tag.
class EntityScriptTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartRuntime();
        // The clock reads a member of this fixture, so TearDown must replace it before the fixture
        // is destroyed.
        ScriptCall::ResetReports([this] { return m_Now; });
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        m_P.GetComponent<TransformComponent>().Translation = {1.0f, 0.0f, 0.0f};
        m_C.SetParent(m_P);
    }
    void TearDown() override
    {
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        ScriptCall::ResetReports();
    }

    std::chrono::steady_clock::time_point m_Now{};
    Ref<Scene> m_Scene = Ref<Scene>::Create("Probed");
    Entity m_P = m_Scene->CreateEntity("P");
    Entity m_C = m_Scene->CreateEntity("C");
    // Created without a name, which leaves it without a TagComponent for the tag calls to report.
    Entity m_U = m_Scene->CreateEntity();
};

} // namespace

TEST_F(EntityScriptTest, TransformsParentsAndTags)
{
    // The three probes share one log and one scene, so the order counts: Parents works on what
    // Transforms left.
    LogCapture log;
    Probe("Transforms", {m_C.GetUUID()});
    Probe("Parents", {m_P.GetUUID(), m_C.GetUUID()});
    Probe("Tags", {m_C.GetUUID(), m_U.GetUUID()});
    // Probe lines show what C# saw, the others what the native side reported; both are needed,
    // since a refused call does not stop the script.
    for (const std::string& expected : std::vector<std::string>{
             "Probe world 1 2 0", "Probe rotation 7", "Probe after NaN 0 2",
          "TransformComponent_SetTranslation: argument 'translation' is not finite",
          fmt::format("Entity_SetParent: entity {} cannot be parented to {}, its own descendant", uint64_t(m_P.GetUUID()),
                      uint64_t(m_C.GetUUID())),
          "Probe children 1 parent True", "Probe unparented True at 1 2 0", "Probe tag True", "Probe tag kept True",
          "TagComponent_SetTag: argument 'tag' is null", "Probe untagged True",
          fmt::format("TagComponent_GetTag: entity {} has no TagComponent", uint64_t(m_U.GetUUID()))})
        EXPECT_TRUE(log.Contains(expected)) << expected << "\n" << log.Text();
    // The entities above have random UUIDs that show in the log, so look for the stale one as a whole word.
    EXPECT_FALSE(log.Contains("entity 424242 ")) << "Scale is lenient";
}

TEST_F(EntityScriptTest, ScenesAndStaleEntities)
{
    LogCapture log;
    Probe("Scenes");
    EXPECT_TRUE(log.Contains("Probe identifier 050C5D1F")) << log.Text();
    EXPECT_TRUE(log.Contains("Probe created True A True")) << log.Text();
    EXPECT_TRUE(log.Contains("Probe destroyed True True 4")) << "valid until the queued destroys run\n" << log.Text();
    EXPECT_TRUE(log.Contains("Probe scene Probed")) << log.Text();

    // The ID is taken while the entity can still be found, because its destruction is only queued.
    // After the queue has run, the ID is stale.
    const uint64_t a = m_Scene->FindEntityByTag("A").GetUUID();
    m_Scene->RunPostUpdateQueue();
    EXPECT_FALSE(m_Scene->TryGetEntityWithUUID(a).IsValid());
    // Three calls at the same instant: the first is logged and the other two are only counted.
    for (int i = 0; i < 3; i++)
        Probe("Stale", {a});
    // Two seconds later the fourth call is logged again and adds the two held back. Four calls
    // thus give two lines.
    m_Now += std::chrono::seconds(2);
    Probe("Stale", {a});
    EXPECT_EQ(log.Count(fmt::format("TransformComponent_GetTranslation: entity {} is not in the active scene", a)), 2u)
        << "at most one line a second\n" << log.Text();
    EXPECT_TRUE(log.Contains("(and 2 more since the last report)")) << log.Text();

    // Without a scene the calls must report and return, so that the script runs to its end and
    // prints its own line.
    ScriptEngine::GetMutable().SetSceneContext(nullptr);
    Probe("NoScene");
    EXPECT_TRUE(log.Contains("Probe without a scene 0 True")) << log.Text();
    EXPECT_TRUE(log.Contains("Scene_CreateEntity: no active scene")) << log.Text();
    EXPECT_TRUE(log.Contains("Scene_GetEntities: no active scene")) << log.Text();
}

/*
 * Runs managed scripts on scenes and checks how field values travel between the native storage,
 * the managed objects and the serialized scene. SetUp starts the script runtime before any entity
 * storage is set up, and values stored before OnRuntimeStart reach the object in time for
 * OnCreate. From then until OnRuntimeStop a field is bound to its object, so reads and writes go
 * there; afterwards the stored value shows again. The last two tests cover a fatal read past an
 * array's end and the release of the old load context when the runtime is restarted.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "Brenn/Assembly.h"
#include "Brenn/HostInstance.h"
#include "Brenn/ManagedFunctions.h"
#include "ScriptRuntimeSupport.h"
#include "Support/LogCapture.h"
#include "Support/RecordingPhysics.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Script/ScriptExceptionReports.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

const uint64_t PlayerID = Identifier("Game.Player").GetHash();
const uint64_t ThrowerID = Identifier("Game.Thrower").GetHash();
const uint64_t DefaultsID = Identifier("Game.Defaults").GetHash();

// A field's key is the hash of class and field name joined by a dot, such as "Game.Player.Speed",
// so a field of another class needs its className passed.
uint32_t FieldID(const char* name, const char* className = "Game.Player")
{
    return Identifier(fmt::format("{}.{}", className, name)).GetHash();
}

size_t Count(const std::string& text, const std::string& part)
{
    // The search resumes one character after each hit, so overlapping matches count: "aa" is found
    // twice in "aaa".
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

class ScriptInstancesTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartRuntime();
        // Every exception a second after the one before: each repeat gets its line.
        ScriptExceptionReports::Reset([this] { return m_Clock += std::chrono::seconds(1); });
    }
    void TearDown() override
    {
        // Stopped first, while the engine still has its scene context.
        if (m_Scene->IsPlaying())
            m_Scene->OnRuntimeStop();
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        // Drops the clock lambda, which captures this fixture.
        ScriptExceptionReports::Reset();
    }

    Entity MakeScripted(const std::string& name, uint64_t scriptID)
    {
        Entity entity = m_Scene->CreateEntity(name);
        entity.AddComponent<ScriptComponent>().ScriptID = scriptID;
        // Makes the entries that Field() looks up, so it has to run before Field() is used on the
        // entity.
        m_Scene->GetScriptStorage().InitializeEntityStorage(scriptID, entity.GetUUID());
        return entity;
    }
    FieldStorage& Field(Entity entity, const char* name, const char* className = "Game.Player")
    {
        // at() throws for an unknown entity or field, so a mistyped name fails the test instead of
        // adding an entry.
        return m_Scene->GetScriptStorage().EntityStorage.at(entity.GetUUID()).Fields.at(FieldID(name, className));
    }
    void RunFrame() { m_Scene->OnUpdateRuntime(Timestep(1.0f / 60.0f)); }

    ScopedRecordingPhysics m_Physics{true};
    Ref<Scene> m_Scene = Ref<Scene>::Create("Scripts");
    std::chrono::steady_clock::time_point m_Clock{};
};

} // namespace

TEST_F(ScriptInstancesTest, ScenesRunTheirScriptsOnTheRuntime)
{
    Entity a = MakeScripted("A", PlayerID);
    Entity b = MakeScripted("B", PlayerID);
    MakeScripted("Thrower", ThrowerID);
    Field(a, "Speed").SetValue<int32_t>(7);
    // Sized first, because the two elements are then written by index.
    Field(a, "Friends").Resize(2);
    Field(a, "Friends").SetValue<uint64_t>(0, uint64_t(b.GetUUID()));
    Field(a, "Friends").SetValue<uint64_t>(1, 12345);

    LogCapture log;
    m_Scene->OnRuntimeStart();
    ASSERT_NE(a.GetComponent<ScriptComponent>().ManagedInstance, 0u);
    // Both entities run the same class, but only a was given a Speed: 700 goes with its 7, 500
    // with the default. The stored value was therefore in the object before Counter was worked
    // out.
    EXPECT_EQ(Field(a, "Counter").GetValue<int32_t>(), 700);
    EXPECT_EQ(Field(b, "Counter").GetValue<int32_t>(), 500);
    // Reference array elements arrive as objects made from the IDs (read back: their IDs), null for an ID
    // naming no entity.
    ASSERT_EQ(Field(a, "Friends").GetLength(), 2u);
    EXPECT_EQ(Field(a, "Friends").GetValue<uint64_t>(0), uint64_t(b.GetUUID()));
    EXPECT_EQ(Field(a, "Friends").GetValue<uint64_t>(1), 0u);

    // Counter is already set when the runtime has started, so the updates are measured as a
    // difference from here.
    const int32_t before = Field(a, "Counter").GetValue<int32_t>();
    for (int i = 0; i < 3; i++)
        RunFrame();
    const int32_t frames = Field(a, "Counter").GetValue<int32_t>() - before;
    EXPECT_GT(frames, 0); // the scene's clock decides how many updates three frames run
    EXPECT_EQ(Field(b, "Counter").GetValue<int32_t>(), 500 + frames);
    // The thrower's first exception comes with its trace, each one after it as a count naming its class.
    EXPECT_EQ(Count(log.Text(), "C# Exception: System.InvalidOperationException: thrown each frame\n   at Game.Thrower"),
              1u) << log.Text();
    // The fixture's clock moves on a second per reading, so repeats never pile up: three updates
    // would give one full report and two lines of "repeated 1 times".
    EXPECT_EQ(Count(log.Text(), "Game.Thrower.OnUpdate: System.InvalidOperationException repeated 1 times"),
              size_t(frames - 1)) << log.Text();

    // Bound writes reach the object and read back from it.
    Field(a, "Speed").SetValue<int32_t>(9);
    // The ö takes more than one byte in UTF-8, so the text conversion is checked in both
    // directions.
    Field(a, "Name").SetValue<std::string>("hello wörld");
    // Only element 1 is written; the reads below check that 0 and 2 keep their values.
    Field(a, "Weights").SetValue<float>(1, 8.5f);
    Field(a, "Alive").SetValue<bool>(false);
    Field(a, "Flags").SetValue<bool>(2, false);
    Field(a, "Target").SetValue<uint64_t>(uint64_t(b.GetUUID()));
    EXPECT_EQ(Field(a, "Speed").GetValue<int32_t>(), 9);
    EXPECT_EQ(Field(a, "Name").GetValue<std::string>(), "hello wörld");
    EXPECT_EQ(Field(a, "Weights").GetLength(), 3u);
    EXPECT_EQ(Field(a, "Weights").GetValue<float>(0), 1.0f);
    EXPECT_EQ(Field(a, "Weights").GetValue<float>(1), 8.5f);
    EXPECT_EQ(Field(a, "Weights").GetValue<float>(2), 3.0f);
    EXPECT_FALSE(Field(a, "Alive").GetValue<bool>());
    EXPECT_TRUE(Field(a, "Flags").GetValue<bool>(0));
    EXPECT_FALSE(Field(a, "Flags").GetValue<bool>(2));
    EXPECT_EQ(Field(a, "Target").GetValue<uint64_t>(), uint64_t(b.GetUUID()));
    Field(a, "Target").SetValue<uint64_t>(12345);
    EXPECT_EQ(Field(a, "Target").GetValue<uint64_t>(), 0u) << "an ID naming no entity assigns null";
    EXPECT_EQ(Count(log.Text(), "C# Exception:"), 1u) << "only the thrower failed: " << log.Text();

    m_Scene->OnRuntimeStop();
    // The writes during play went to the object only: the 9 is gone with it, and the 7 stored
    // before the start returns.
    EXPECT_EQ(Field(a, "Speed").GetValue<int32_t>(), 7) << "the stored value is back";

    YAML::Emitter out;
    // Serialized after the stop, so the YAML holds the stored values; "hello wörld" and the other
    // values written during play must not turn up in the copy.
    SceneSerializer(m_Scene).SerializeToYAML(out);
    Ref<Scene> copy = Ref<Scene>::Create("Copy");
    ASSERT_TRUE(SceneSerializer(copy).DeserializeFromYAML(out.c_str()));
    // Loading keeps the entity UUIDs, so a's ID finds its storage in the copy.
    const EntityScriptStorage& stored = copy->GetScriptStorage().EntityStorage.at(a.GetUUID());
    EXPECT_EQ(stored.Fields.at(FieldID("Speed")).GetValue<int32_t>(), 7);
    EXPECT_EQ(stored.Fields.at(FieldID("Name")).GetValue<std::string>(), "abc");
    EXPECT_EQ(stored.Fields.at(FieldID("Weights")).GetLength(), 3u);
    EXPECT_EQ(stored.Fields.at(FieldID("Weights")).GetValue<float>(2), 3.0f);
}

// A scene written and read back as a pack is: a field it gives no value keeps the class's own, null
// included, while given values (an empty array among them) reach the object before OnCreate.
TEST_F(ScriptInstancesTest, FieldsWithoutAStoredValueKeepTheClassDefault)
{
    Entity entity = MakeScripted("Defaults", DefaultsID);
    // Taken now because entity belongs to the scene that is replaced below.
    const UUID id = entity.GetUUID();
    // An empty array is a given value, unlike no value at all: the script sees 0 elements here,
    // but null for Weights.
    Field(entity, "Kept", "Game.Defaults").Resize(0);
    Field(entity, "Count", "Game.Defaults").SetValue<int32_t>(9);
    YAML::Emitter out;
    SceneSerializer(m_Scene).SerializeToYAML(out);
    // Label was given no value, so it must be absent from the YAML for the class's own null to
    // survive loading.
    EXPECT_EQ(std::string(out.c_str()).find("Name: Label"), std::string::npos) << out.c_str();

    m_Scene = Ref<Scene>::Create("Copy");
    ASSERT_TRUE(SceneSerializer(m_Scene).DeserializeFromYAML(out.c_str()));
    m_Scene->OnRuntimeStart();
    struct Case {
        const char* Field;
        const char* Seen;
    };
    const auto& fields = m_Scene->GetScriptStorage().EntityStorage.at(id).Fields;
    // The script has filled Seen by the time the runtime has started: one word per field, in the
    // order of the cases below.
    const std::string seen = fields.at(FieldID("Seen", "Game.Defaults")).GetValue<std::string>();
    std::istringstream words(seen);
    for (const Case& c : {Case{"Label", "null"}, Case{"Weights", "null"}, Case{"Kept", "0"}, Case{"Count", "9"}}) {
        std::string word;
        words >> word;
        EXPECT_EQ(word, c.Seen) << c.Field << " in \"" << seen << "\"";
    }
}

TEST_F(ScriptInstancesTest, BoundElementReadsPastTheManagedArrayAreFatal)
{
    Entity a = MakeScripted("A", PlayerID);
    m_Scene->OnRuntimeStart();
    // Weights has three elements, so 3 is the first index past the end. The exit happens in a
    // child process, and the scene in this one is stopped by TearDown as usual.
    EXPECT_EXIT(Field(a, "Weights").GetValue<float>(3), testing::ExitedWithCode(1), "Buffer overflow!");
}

TEST_F(ScriptInstancesTest, ANewActivationUnloadsTheOldContext)
{
    Entity a = MakeScripted("A", PlayerID);
    m_Scene->OnRuntimeStart(); // its object is still held when the runtime stops

    ScriptEngine& engine = ScriptEngine::GetMutable();
    // Noted before the shutdown, since the ID is all that is left to ask about the old context
    // with.
    const int32_t first = engine.GetLoadContext()->GetContextId();
    // The scene is still playing and holds its script object. Unless the shutdown lets go of that
    // object, the old context cannot be collected.
    engine.ShutdownRuntime();
    StartRuntime();
    EXPECT_NE(engine.GetLoadContext()->GetContextId(), first);
    EXPECT_TRUE(engine.IsValidScript(EntityDomain::Client, PlayerID));

    using QueryFn = int32_t(int32_t);
    // Loaded after the restart, through the host now in use, and then asked about the old context
    // by its ID.
    auto* isAlive =
        engine.GetHost()->LoadManagedFunction<QueryFn>("Brenn.Managed.Diagnostics, Brenn.Managed", "IsContextAlive");
    bool collected = false;
    // A .NET load context goes away only once the garbage collector finds nothing that refers to
    // it, which can take several passes with finalizers run in between. The limit of ten keeps a
    // leaked context from looping forever; the check below then fails.
    for (int i = 0; i < 10 && !collected; i++) {
        Brenn::g_ManagedFunctions.CollectGarbageFptr();
        Brenn::g_ManagedFunctions.WaitForPendingFinalizersFptr();
        collected = isAlive(first) == 0;
    }
    EXPECT_TRUE(collected) << "the held script object was destroyed with its runtime";
    m_Scene->OnRuntimeStop(); // its entity's object is already gone: the calls change nothing
    (void)a;
}

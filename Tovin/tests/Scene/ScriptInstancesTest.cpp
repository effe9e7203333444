/*
 * Follows script field values from the scene's storage into a script object and back, with fake
 * scripts in place of a real script host. Tests create an entity with MakePlayer, change its
 * stored values through Field, and call Instantiate, which builds the object, passes the stored
 * values and binds the fields to it. While bound, reads show the live object; after
 * DestroyInstance they show the stored values again. Other tests cover script domains, value
 * sizes, array lengths and storage that does not match the script. The engine is global, so the
 * fixture sets its scene before a test and clears it afterwards.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/StandInCalls.h"
#include "Support/StandInRecorder.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Support/FakeScripts.h"

using namespace Tovin;
using Tovin::StandIns::StandInRecorder;
using Tovin::Testing::FakeScripts;

namespace {

// PlayerScript is registered without a domain and is valid for Client; ServerScript is registered
// for Server. The domain tests depend on this split.
constexpr uint64_t PlayerScript = 300;
constexpr uint64_t ServerScript = 301;

// The values run from 1 to 8 and are the field IDs: the keys in the script's metadata as well as
// in an entity's stored fields.
enum PlayerField : uint32_t { Speed = 1, Name, Target, Level, Targets, Scores, Levels, Lives };

// Makes a copy, so locals such as speed and lives may go out of scope while the metadata or the
// object keeps their bytes.
std::vector<uint8_t> Bytes(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return {bytes, bytes + size};
}

class ScriptInstancesTest : public testing::Test {
protected:
    void SetUp() override
    {
        StandInRecorder::Reset();
        FakeScripts::Reset();
        // Registers the classes that entity and asset references are built from.
        // ReferencesWithoutTheirClassAreNull resets them to show that references turn into null
        // without them.
        FakeScripts::AddAssignableTypes();
        ScriptMetadata player;
        player.FullName = "Game.Player";
        const float speed = 2.5f;
        // Speed is the one field with a default value, and Scores the one array with a starting
        // length, 3. The tests on untouched fields and on lengths build on both.
        player.Fields = {
            {Speed, {"Speed", DataType::Float, false, 0, "", Bytes(&speed, sizeof(speed))}},
            {Name, {"Name", DataType::String}},
            {Target, {"Target", DataType::Entity}},
            {Level, {"Level", DataType::Prefab}},
            {Targets, {"Targets", DataType::Entity, true}},
            {Scores, {"Scores", DataType::Int, true, 3}},
            {Levels, {"Levels", DataType::Scene, true}},
            {Lives, {"Lives", DataType::Int}},
        };
        FakeScripts::AddScript(PlayerScript, player);
        FakeScripts::AddScript(ServerScript, {"Game.Server", {}}, EntityDomain::Server);
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
    }
    void TearDown() override
    {
        // Done while m_Scene still exists, since the fixture's members are destroyed after
        // TearDown.
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        FakeScripts::Reset();
        StandInRecorder::Reset();
    }

    Entity MakePlayer(const std::string& name)
    {
        Entity entity = m_Scene->CreateEntity(name);
        entity.AddComponent<ScriptComponent>().ScriptID = PlayerScript;
        // Creates the stored fields from the script's metadata. It has to come before a call to
        // Field, which expects the entry to exist.
        m_Scene->GetScriptStorage().InitializeEntityStorage(PlayerScript, entity.GetUUID());
        return entity;
    }
    FieldStorage& Field(Entity entity, uint32_t id)
    {
        // Uses at(), so a wrong entity or field ID throws instead of quietly adding an empty
        // entry. The result refers into the storage and is not a copy.
        return m_Scene->GetScriptStorage().EntityStorage.at(entity.GetUUID()).Fields.at(id);
    }
    FakeScripts::Object& Instantiate(Entity entity)
    {
        // The UUID is passed twice: first to pick the entity, last as the constructor argument,
        // which the fake object keeps as Argument.
        const uint64_t handle =
            ScriptEngine::GetMutable().Instantiate(entity.GetUUID(), m_Scene->GetScriptStorage(), entity.GetUUID());
        // An EXPECT because gtest's ASSERT macros need a function that returns void. Handle 0
        // means that no object was made.
        EXPECT_NE(handle, 0u);
        return FakeScripts::FromHandle(handle);
    }

    Ref<Scene> m_Scene = Ref<Scene>::Create("Scripts");
};

} // namespace

TEST_F(ScriptInstancesTest, StoredValuesGoToTheNewObject)
{
    Entity player = MakePlayer("Player");
    Entity target = m_Scene->CreateEntity("Target");
    Field(player, Name).SetValue<std::string>("abc");
    Field(player, Target).SetValue<uint64_t>(999); // no such entity
    Field(player, Level).SetValue<uint64_t>(41);
    Field(player, Targets).Resize(2);
    Field(player, Targets).SetValue<uint64_t>(0, target.GetUUID());
    Field(player, Targets).SetValue<uint64_t>(1, 999);
    Field(player, Scores).SetValue<int32_t>(2, 7);

    const FakeScripts::Object& object = Instantiate(player);
    EXPECT_EQ(object.TypeName, "Game.Player");
    EXPECT_EQ(object.Argument, uint64_t(player.GetUUID()));
    EXPECT_EQ(object.Fields.at("Name"), "abc");
    EXPECT_EQ(object.Fields.at("Target"), "null") << "an ID naming no entity";
    // An asset reference is built from its ID although the test adds no asset 41, while an entity
    // ID must name an entity in the scene.
    EXPECT_EQ(object.Fields.at("Level"), "Tovin.Prefab(41)");
    // An unknown ID becomes null in its own place, so the array keeps its length and the other
    // elements keep their index.
    EXPECT_EQ(object.Fields.at("Targets"), fmt::format("[Tovin.Entity({}),null]", uint64_t(target.GetUUID())));
    // Three 4-byte integers in hex, low byte first: two zeros, then 7 as 07000000.
    EXPECT_EQ(object.Fields.at("Scores"), "000000000000000007000000");
    // Fields given no value keep what the class's constructor made of them.
    for (const char* untouched : {"Speed", "Levels", "Lives"})
        EXPECT_FALSE(object.Fields.contains(untouched)) << untouched;

    // An existing entity is assigned as an object made from its UUID.
    Entity other = MakePlayer("Other");
    Field(other, Target).SetValue<uint64_t>(target.GetUUID());
    EXPECT_EQ(Instantiate(other).Fields.at("Target"), fmt::format("Tovin.Entity({})", uint64_t(target.GetUUID())));
}

TEST_F(ScriptInstancesTest, ReferencesWithoutTheirClassAreNull)
{
    FakeScripts::Reset();
    ScriptMetadata script;
    script.FullName = "Game.Player";
    script.Fields = {{1, {"Level", DataType::Prefab}}, {2, {"Target", DataType::Entity}}};
    FakeScripts::AddScript(PlayerScript, script);
    Entity player = MakePlayer("Player");
    // The target does exist, so its null below comes from the missing class and not from an
    // unknown ID.
    Entity target = m_Scene->CreateEntity("Target");
    Field(player, 1).SetValue<uint64_t>(41);
    Field(player, 2).SetValue<uint64_t>(target.GetUUID());

    // The core assembly holds no entity or asset classes: no object can stand for the IDs.
    const FakeScripts::Object& object = Instantiate(player);
    EXPECT_EQ(object.Fields.at("Level"), "null");
    EXPECT_EQ(object.Fields.at("Target"), "null");
    EXPECT_FALSE(ScriptEngine::GetInstance().IsAssignableType("Tovin.Prefab"));
}

TEST_F(ScriptInstancesTest, BoundFieldsReadTheLiveObjectUntilDestroyed)
{
    Entity player = MakePlayer("Player");
    Field(player, Lives).SetValue<int32_t>(3);
    Field(player, Name).SetValue<std::string>("stored");
    Field(player, Scores).SetValue<int32_t>(0, 1);
    FakeScripts::Object& object = Instantiate(player);
    EXPECT_EQ(&FakeScripts::FromInstance(Field(player, Lives).Instance), &object);

    // What the script did to its fields is what reads see.
    const int32_t lives = 9;
    object.Values["Lives"] = Bytes(&lives, sizeof(lives));
    // Five bytes take the four letters and one NUL, the form in which text is stored.
    object.Values["Name"] = Bytes("live\0", 5);
    const int32_t scores[] = {4, 5};
    object.Values["Scores"] = Bytes(scores, sizeof(scores));
    EXPECT_EQ(Field(player, Lives).GetValue<int32_t>(), 9);
    EXPECT_EQ(Field(player, Name).GetValue<std::string>(), "live");
    // The length comes from the live array with 2 elements, not from the 3 stored ones.
    EXPECT_EQ(Field(player, Scores).GetLength(), 2u);
    EXPECT_EQ(Field(player, Scores).GetValue<int32_t>(1), 5);

    ScriptEngine::GetMutable().DestroyInstance(player.GetUUID(), m_Scene->GetScriptStorage());
    // The fake object stays readable after it is destroyed, which is what makes this check
    // possible.
    EXPECT_FALSE(object.Alive);
    EXPECT_EQ(m_Scene->GetScriptStorage().EntityStorage.at(player.GetUUID()).Instance, nullptr);
    EXPECT_EQ(Field(player, Lives).Instance, nullptr);
    // Reading live values did not write them back: the stored 3 returns, not the script's 9, and
    // the array has its 3 elements again.
    EXPECT_EQ(Field(player, Lives).GetValue<int32_t>(), 3);
    EXPECT_EQ(Field(player, Name).GetValue<std::string>(), "stored");
    EXPECT_EQ(Field(player, Scores).GetLength(), 3u);
}

TEST_F(ScriptInstancesTest, ScriptsAreValidPerSlot)
{
    EXPECT_TRUE(ScriptEngine::GetInstance().IsValidScript(EntityDomain::Client, PlayerScript));
    EXPECT_FALSE(ScriptEngine::GetInstance().IsValidScript(EntityDomain::Server, PlayerScript));
    EXPECT_FALSE(ScriptEngine::GetInstance().IsValidScript(EntityDomain::Client, ServerScript));
    EXPECT_TRUE(ScriptEngine::GetInstance().IsValidScript(EntityDomain::Server, ServerScript));
    // Both accepts a script found in either domain, here the one for Server.
    EXPECT_TRUE(ScriptEngine::GetInstance().IsValidScript(EntityDomain::Both, ServerScript));

    // A client entity with the server's script gets no object and no message.
    Entity client = m_Scene->CreateEntity("Client");
    // Writes the script ID straight into the storage, without a ScriptComponent or any fields, so
    // the domain alone decides the outcome.
    m_Scene->GetScriptStorage().EntityStorage[client.GetUUID()].ScriptID = ServerScript;
    Testing::LogCapture log;
    EXPECT_EQ(ScriptEngine::GetMutable().Instantiate(client.GetUUID(), m_Scene->GetScriptStorage(), 1), 0u);
    EXPECT_EQ(log.Text(), "");

    // Both: instantiated from the second slot; without fields nothing is looked up in the application's.
    Entity both = m_Scene->CreateEntity("Both");
    both.GetComponent<DomainComponent>().Domain = EntityDomain::Both;
    m_Scene->GetScriptStorage().EntityStorage[both.GetUUID()].ScriptID = ServerScript;
    EXPECT_EQ(Instantiate(both).TypeName, "Game.Server");
}

TEST_F(ScriptInstancesTest, ShortBuffersAreSkippedWithAnError)
{
    Entity player = MakePlayer("Player");
    Field(player, Speed).SetValue<float>(2.5f);
    // Replaces the value with 2 bytes where an Int needs 4. The bytes are not set through
    // SetValue, so Stored is set by hand to mark the field as having a value to send. Level gets 4
    // of the 8 bytes of an ID in the same way.
    Field(player, Lives).Value.Release();
    Field(player, Lives).Value.Allocate(2);
    Field(player, Lives).Stored = true;
    Field(player, Level).Value.Release();
    Field(player, Level).Value.Allocate(4);
    Field(player, Level).Stored = true;
    Testing::LogCapture log;
    const FakeScripts::Object& object = Instantiate(player);
    EXPECT_FALSE(object.Fields.contains("Lives"));
    EXPECT_FALSE(object.Fields.contains("Level"));
    EXPECT_TRUE(log.Contains("error: [Scripting] Field 'Lives' holds 2 bytes, 4 expected")) << log.Text();
    EXPECT_TRUE(log.Contains("error: [Scripting] Field 'Level' holds 4 bytes, 8 expected")) << log.Text();
    // 2.5f is 0x40200000, which reads 00002040 with the low byte first.
    EXPECT_EQ(object.Fields.at("Speed"), "00002040") << "the other fields still arrive";
}

TEST_F(ScriptInstancesTest, LengthsCountElementsOrBytes)
{
    struct Case {
        DataType Type;
        bool Array;
        uint64_t Bytes;
        uint64_t Length;
    };
    // A Vector3 takes 12 bytes, so 24 bytes are 2 elements. With 25 the division rounds down and
    // the odd byte is not counted.
    const Case cases[] = {
        {DataType::Int, true, 12, 3},
        {DataType::Vector3, true, 24, 2},
        {DataType::Vector3, true, 25, 2},
    };
    for (const Case& c : cases) {
        FieldStorage field;
        field.Type = c.Type;
        field.Array = c.Array;
        field.Value.Allocate(c.Bytes);
        EXPECT_EQ(field.GetLength(), c.Length) << DataTypeToString(c.Type) << " " << c.Bytes;
    }
    Entity player = MakePlayer("Player");
    EXPECT_EQ(Field(player, Name).GetLength(), 16u) << "a String without a default holds one value's bytes";
    EXPECT_EQ(Field(player, Name).GetValue<std::string>(), "");
    Field(player, Name).SetValue<std::string>("abc");
    // A String counts bytes, not elements: three letters and the NUL make 4.
    EXPECT_EQ(Field(player, Name).GetLength(), 4u);
}

using ScriptInstancesDeathTest = ScriptInstancesTest;

TEST_F(ScriptInstancesDeathTest, BrokenStorageIsFatal)
{
    Entity unnamed = m_Scene->CreateEntity();
    unnamed.AddComponent<ScriptComponent>().ScriptID = PlayerScript;
    m_Scene->GetScriptStorage().InitializeEntityStorage(PlayerScript, unnamed.GetUUID());
    // Adds a stored field that the script's metadata does not have. The entity was created without
    // a name, and the message calls it Unnamed.
    m_Scene->GetScriptStorage().EntityStorage.at(unnamed.GetUUID()).Fields[77].Name = "Gone";
    EXPECT_EXIT(Instantiate(unnamed), testing::ExitedWithCode(1),
                "Verify Failed \\(Tovin/src/Tovin/Script/ScriptEngine:[0-9]+\\) : Could not instantiate entity Unnamed "
                "\\([0-9]+\\), field ID 77 not found in script metadata.");

    Entity server = m_Scene->CreateEntity("Server");
    server.GetComponent<DomainComponent>().Domain = EntityDomain::Both;
    m_Scene->GetScriptStorage().EntityStorage[server.GetUUID()].ScriptID = ServerScript;
    // One field is enough to make the difference: the same kind of entity without fields is
    // instantiated in ScriptsAreValidPerSlot, but with a field the metadata of script 301 is
    // looked up and not found.
    m_Scene->GetScriptStorage().EntityStorage[server.GetUUID()].Fields[1].Name = "Any";
    EXPECT_EXIT(Instantiate(server), testing::ExitedWithCode(1),
                "Could not instantiate entity Server \\([0-9]+\\), script ID 301 not found in script metadata.");

    // No entity has the UUID 5, so this call ends the process instead of returning 0 as it does
    // for a script of the wrong domain.
    EXPECT_EXIT(ScriptEngine::GetMutable().Instantiate(UUID(5), m_Scene->GetScriptStorage(), 5),
                testing::ExitedWithCode(1), "Verify Failed \\(Tovin/src/Tovin/Script/ScriptEngine:[0-9]+\\)");
    // Lives is a single Int, and a length exists for arrays and text. The patterns accept any
    // digits for source positions and UUIDs, which vary.
    EXPECT_EXIT(Field(unnamed, Lives).GetLength(), testing::ExitedWithCode(1),
                "Verify Failed \\(Tovin/src/Tovin/Script/ScriptEntityStorage:[0-9]+\\) : Invalid field type for "
                "`GetLength\\(\\)`");
}

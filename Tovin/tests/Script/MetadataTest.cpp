/*
 * Tests how script classes in a loaded assembly become metadata: which types qualify, what default
 * bytes their fields get, and what happens on a second or a broken load. The fixture starts the
 * runtime, and the tests query the engine or load further assemblies into their own slot and map.
 * Scripts and fields are looked up by the hash of their full name, such as "Game.Player" or
 * "Game.Player.Speed".
 */
#include <gtest/gtest.h>

#include <map>

#include <fmt/format.h>

#include "Brenn/Type.h"
#include "ScriptRuntimeSupport.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

const uint64_t PlayerID = Identifier("Game.Player").GetHash();

// "<type> <default bytes in hex>" per field name, "-" for no default.
std::map<std::string, std::string> Dump(const ScriptMetadata& metadata)
{
    std::map<std::string, std::string> dump;
    for (const auto& [id, field] : metadata.Fields) {
        // Checks each key on the way: it must be the hash of the class's full name, a dot and the
        // field name. The result is keyed by the plain name to keep the expected tables readable.
        EXPECT_EQ(id, Identifier(metadata.FullName + "." + field.Name).GetHash()) << field.Name;
        std::string bytes;
        for (uint8_t byte : field.Default)
            bytes += fmt::format("{}{:02x}", bytes.empty() ? "" : " ", byte);
        dump[field.Name] = fmt::format("{}{} {}", DataTypeToString(field.Type), field.IsArray ? "[]" : "",
                                       bytes.empty() ? "-" : bytes);
    }
    return dump;
}

class ScriptMetadataTest : public testing::Test {
protected:
    void SetUp() override { StartRuntime(); }
};

} // namespace

TEST_F(ScriptMetadataTest, ScriptClassesAreReflectedWithTheirDefaults)
{
    const ScriptEngine& engine = ScriptEngine::GetInstance();
    // Asserted first, because GetScriptMetadata ends the process for an unknown script.
    ASSERT_TRUE(engine.IsValidScript(EntityDomain::Client, PlayerID));
    const ScriptMetadata& player = engine.GetScriptMetadata(PlayerID);
    EXPECT_EQ(player.FullName, "Game.Player");
    // Numbers appear in little-endian byte order: the Int 5 is 05 00 00 00 and the Float 2.5 is 00
    // 00 20 40. Strings include their closing zero, so an empty one still has a single byte, while
    // "-" means that no bytes were stored at all.
    const std::map<std::string, std::string> expected = {
        {"Speed", "Int 05 00 00 00"},
        {"m_Hidden", "Float 00 00 20 40"},
        {"Weights", "Float[] 00 00 80 3f 00 00 00 40 00 00 40 40"},
        {"NoWeights", "Float[] -"},
        {"Name", "String 61 62 63 00"},
        {"Empty", "String 00"},
        {"Target", "Entity -"},
        {"Friends", "Entity[] -"},
        {"Spawn", "Prefab -"},
        {"Alive", "Bool 01"},
        {"Flags", "Bool[] 01 00 00 00 00 00 00 00 01 00 00 00"},
        {"Tags", "String[] -"},
        {"Counter", "Int 00 00 00 00"},
    };
    EXPECT_EQ(Dump(player), expected);

    const FieldMetadata& weights = player.Fields.at(Identifier("Game.Player.Weights"));
    ASSERT_NE(weights.DeclaredType, nullptr);
    EXPECT_TRUE(weights.DeclaredType->IsSZArray());

    ScriptStorage storage;
    // Creates storage for entity 1 from the metadata, so fields without a default get their
    // initial value here.
    storage.InitializeEntityStorage(PlayerID, UUID(1));
    const FieldStorage& noWeights = storage.EntityStorage.at(1).Fields.at(Identifier("Game.Player.NoWeights"));
    EXPECT_EQ(noWeights.GetLength(), 1u) << "an empty array is stored as one zero element";
    EXPECT_EQ(noWeights.GetValue<float>(0), 0.0f);
    // Target has no default bytes, yet its storage has its full size.
    EXPECT_EQ(storage.EntityStorage.at(1).Fields.at(Identifier("Game.Player.Target")).Value.Size, 8u);

    // Every type enters the class map; only script classes get metadata.
    const uint64_t helper = Identifier("Game.Helper").GetHash();
    EXPECT_TRUE(engine.GetClientAssemblyData()->Classes.contains(helper));
    // FindScriptMetadata answers null for a type that isn't a script, so it suits lookups that may
    // fail.
    EXPECT_EQ(engine.FindScriptMetadata(helper), nullptr);
    EXPECT_FALSE(engine.IsValidScript(EntityDomain::Client, helper));
    EXPECT_FALSE(engine.IsValidScript(EntityDomain::Server, PlayerID));
    // Both is satisfied although only the client side knows the script.
    EXPECT_TRUE(engine.IsValidScript(EntityDomain::Both, PlayerID));
    EXPECT_NE(engine.GetTypeByName("Tovin.Entity"), nullptr);
}

TEST_F(ScriptMetadataTest, ASecondAssemblyMergesIntoTheSameRecord)
{
    ScriptEngine& engine = ScriptEngine::GetMutable();
    std::unique_ptr<AssemblyData> second;
    // This is a copy, so the merge below doesn't touch the engine's own metadata.
    ScriptMetadataMap metadata = engine.GetClientScriptMetadata();
    Buffer bytes = ReadTestAssembly("Game.SecondScripts");
    engine.LoadAssemblyFromMemory(bytes, second, metadata);
    // The caller releases the bytes after the load; the metadata read below doesn't depend on
    // them.
    bytes.Release();

    const ScriptMetadata& player = metadata.at(PlayerID);
    // Speed is in both assemblies and takes the newer default, 6 instead of 5. Lives is added, and
    // Name keeps the value from the first.
    EXPECT_EQ(Dump(player).at("Speed"), "Int 06 00 00 00");
    EXPECT_EQ(Dump(player).at("Lives"), "Int 03 00 00 00");
    EXPECT_EQ(Dump(player).at("Name"), "String 61 62 63 00");
}

TEST_F(ScriptMetadataTest, ABrokenAssemblyLoadsNothing)
{
    ScriptEngine& engine = ScriptEngine::GetMutable();
    std::unique_ptr<AssemblyData> slot;
    ScriptMetadataMap metadata;
    const char junk[] = "not an assembly";
    Buffer bytes = Buffer::Copy(junk, sizeof(junk));
    engine.LoadAssemblyFromMemory(bytes, slot, metadata);
    bytes.Release();
    // A failed load still fills the slot, with an assembly record that has no classes, so the slot
    // alone doesn't tell success from failure.
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->Classes.empty());
    EXPECT_TRUE(metadata.empty());
    // The scripts loaded earlier remain usable after the failure.
    EXPECT_TRUE(engine.IsValidScript(EntityDomain::Client, PlayerID));
}

using ScriptMetadataDeathTest = ScriptMetadataTest;

// GoogleTest runs suites whose names end in DeathTest before the others, which is why the fixture
// has a second name.
TEST_F(ScriptMetadataDeathTest, UnknownScriptsAreFatal)
{
    const ScriptEngine& engine = ScriptEngine::GetInstance();
    // The statement runs in a child process, so the test goes on after it dies. The pattern is
    // matched against the child's standard error and leaves the line number open.
    EXPECT_DEATH(engine.GetScriptMetadata(12345), "Verify Failed \\(Tovin/src/Tovin/Script/ScriptEngine:[0-9]+\\)");
    EXPECT_DEATH(engine.GetAssemblyDataForScript(EntityDomain::Both, 12345),
                 "Verify Failed \\(Tovin/src/Tovin/Script/ScriptEngine:[0-9]+\\)");
}

/*
 * Checks how per-entity script field values are created from metadata, read, written, resized,
 * copied between storages and removed. The fixture registers two scripts with FakeScripts, and
 * InitializeEntityStorage then builds an entity's fields from that metadata, so it has to run
 * before Get can find anything. Recoverable misuse is checked through the captured log, and broken
 * access through death tests, which expect the process to end with code 1.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Support/LogCapture.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Support/FakeScripts.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

constexpr uint64_t PlayerScript = 10;
constexpr uint64_t EnemyScript = 11;
// The ids are distinct across both scripts: Power belongs to the enemy, the rest to the player.
enum Field : uint32_t { Speed = 1, Target, Weights, Name, Tags, Flags, Power };

class ScriptStorageTest : public testing::Test {
protected:
    void SetUp() override
    {
        Testing::FakeScripts::Reset();
        ScriptMetadata player{"Game.Player", {}};
        // The last initialiser is the default value as raw bytes; 5, 0, 0, 0 reads back as the int
        // 5 in little-endian order.
        player.Fields[Speed] = {"Speed", DataType::Int, false, 0, "", {5, 0, 0, 0}};
        player.Fields[Target] = {"Target", DataType::Entity};
        player.Fields[Weights] = {"Weights", DataType::Float, true};
        // The closing zero belongs to the default, which is why size and length are later expected
        // to be 4 for "abc".
        player.Fields[Name] = {"Name", DataType::String, false, 0, "", {'a', 'b', 'c', 0}};
        player.Fields[Tags] = {"Tags", DataType::String, true};
        // An array with a preset length of 2 and no default bytes; its elements start as false.
        player.Fields[Flags] = {"Flags", DataType::Bool, true, 2};
        Testing::FakeScripts::AddScript(PlayerScript, player);
        ScriptMetadata enemy{"Game.Enemy", {}};
        enemy.Fields[Power] = {"Power", DataType::Double};
        Testing::FakeScripts::AddScript(EnemyScript, enemy);
    }
    // The registered scripts outlive the fixture object, so they are cleared after each test as
    // well as before it.
    void TearDown() override { Testing::FakeScripts::Reset(); }

    // Both lookups use at(), which throws for an unknown entity or field. A wrong id therefore
    // fails the test instead of quietly adding an empty entry, as operator[] would.
    FieldStorage& Get(UUID entity, uint32_t field) { return m_Storage.EntityStorage.at(entity).Fields.at(field); }

    ScriptStorage m_Storage;
};

} // namespace

TEST_F(ScriptStorageTest, InitialisingStartsFromTheDefaults)
{
    m_Storage.InitializeEntityStorage(PlayerScript, UUID(1));
    EXPECT_EQ(Get(1, Speed).GetValue<int32_t>(), 5);
    // Without default bytes the field still gets its type's full size, zeroed.
    EXPECT_EQ(Get(1, Target).Value.Size, 8u);
    EXPECT_EQ(Get(1, Target).GetValue<uint64_t>(), 0u);
    EXPECT_EQ(Get(1, Weights).GetLength(), 0u);
    EXPECT_EQ(Get(1, Name).Value.Size, 4u);
    EXPECT_EQ(Get(1, Name).GetLength(), 4u);
    EXPECT_EQ(Get(1, Name).GetValue<std::string>(), "abc");
    EXPECT_EQ(Get(1, Flags).GetLength(), 2u) << "bool elements are 4 bytes";

    Get(1, Speed).SetValue<int32_t>(9);
    m_Storage.InitializeEntityStorage(PlayerScript, UUID(1));
    EXPECT_EQ(Get(1, Speed).GetValue<int32_t>(), 5) << "re-initialising drops what was written since";

    // Initialising the same entity for another script replaces the whole field set, so the
    // player's fields are gone and just Power remains.
    m_Storage.InitializeEntityStorage(EnemyScript, UUID(1));
    EXPECT_EQ(m_Storage.EntityStorage.at(1).Fields.size(), 1u);
    EXPECT_EQ(Get(1, Power).GetValue<double>(), 0.0);
}

TEST_F(ScriptStorageTest, ArrayElementsAndResize)
{
    m_Storage.InitializeEntityStorage(PlayerScript, UUID(1));
    FieldStorage& weights = Get(1, Weights);
    weights.Resize(3);
    weights.SetValue<float>(0, 1.5f);
    weights.SetValue<float>(2, 3.5f);
    // Element 1 was never written and element 3 is new here; both must read as zero. Four floats
    // fill exactly 16 bytes.
    weights.Resize(4);
    EXPECT_EQ(weights.GetLength(), 4u);
    const float expected[] = {1.5f, 0.0f, 3.5f, 0.0f};
    EXPECT_EQ(std::memcmp(weights.Value.Data, expected, sizeof(expected)), 0);
    // Past the 16 bytes a field holds in itself and back: the leading elements are kept either way.
    weights.Resize(6);
    // This compares the first four elements; of the two added by growing to 24 bytes, the last is
    // checked on its own below.
    EXPECT_EQ(std::memcmp(weights.Value.Data, expected, sizeof(expected)), 0);
    EXPECT_EQ(weights.GetValue<float>(5), 0.0f);
    weights.SetValue<float>(5, 6.5f);
    weights.Resize(1);
    EXPECT_EQ(weights.GetValue<float>(0), 1.5f);

    FieldStorage& flags = Get(1, Flags);
    flags.SetValue<bool>(1, true);
    EXPECT_FALSE(flags.GetValue<bool>(0));
    EXPECT_TRUE(flags.GetValue<bool>(1));
    // Element 1 starts at byte 4, and true is stored as the 32-bit value 1.
    EXPECT_EQ(flags.Value.Read<uint32_t>(4), 1u);
}

TEST_F(ScriptStorageTest, CopiesReportWhatTheyCannotCopy)
{
    ScriptStorage target;
    m_Storage.InitializeEntityStorage(PlayerScript, UUID(1));
    Get(1, Speed).SetValue<int32_t>(42);
    // operator[] creates field 99, which the player's metadata does not have. Copying entity 1
    // must report it and still copy the other fields.
    m_Storage.EntityStorage.at(1).Fields[99].Name = "Gone";
    m_Storage.InitializeEntityStorage(EnemyScript, UUID(2));
    target.InitializeEntityStorage(PlayerScript, UUID(3));
    target.InitializeEntityStorage(EnemyScript, UUID(4));
    // An entry made by hand whose script id is not registered.
    m_Storage.EntityStorage[UUID(5)].ScriptID = 999;

    LogCapture log;
    // The five calls give one error each, in this order: no storage at the target, none at the
    // source, an unregistered script, two different scripts, and last a copy that succeeds except
    // for field 99.
    m_Storage.CopyEntityStorage(1, 7, target);
    m_Storage.CopyEntityStorage(6, 3, target);
    m_Storage.CopyEntityStorage(5, 3, target);
    m_Storage.CopyEntityStorage(1, 4, target);
    m_Storage.CopyEntityStorage(1, 3, target);
    EXPECT_EQ(log.Text(),
              "error: [ScriptStorage] Cannot copy script storage to entity 7 because InitializeScriptStorage hasn't been "
              "called for it.\n"
              "error: [ScriptStorage] Cannot copy script storage from entity 6 because it has no script storage.\n"
              "error: [ScriptStorage] Cannot copy script data for script ID 999. The script is no longer valid\n"
              "error: [ScriptStorage] Cannot copy script storage from entity 1 to entity 4 because they have different "
              "scritps!\n"
              "error: [ScriptStorage] Cannot copy script data for field Gone. The field is no longer contained in the "
              "script.\n");
    EXPECT_EQ(target.EntityStorage.at(3).Fields.at(Speed).GetValue<int32_t>(), 42);
    EXPECT_EQ(target.EntityStorage.at(3).Fields.at(Name).GetValue<std::string>(), "abc");
    // The refused copy from entity 1 added none of the player's fields to the enemy's entity.
    EXPECT_EQ(target.EntityStorage.at(4).Fields.size(), 1u);
}

TEST_F(ScriptStorageTest, ShuttingDownAnUnknownScriptKeepsTheEntry)
{
    m_Storage.EntityStorage[UUID(5)].ScriptID = 999;
    LogCapture log;
    // With an unregistered script the call warns and leaves the entry alone; with a registered
    // one, below, it removes the entry.
    m_Storage.ShutdownEntityStorage(999, UUID(5));
    EXPECT_EQ(log.Text(), "warning: [Scripting] ScriptStorage::ShutdownEntityStorage - script ID 999 is invalid\n");
    EXPECT_TRUE(m_Storage.Contains(5));

    m_Storage.InitializeEntityStorage(PlayerScript, UUID(1));
    m_Storage.ShutdownEntityStorage(PlayerScript, UUID(1));
    EXPECT_FALSE(m_Storage.Contains(1));
}

using ScriptStorageDeathTest = ScriptStorageTest;

TEST_F(ScriptStorageDeathTest, BrokenAccessIsFatal)
{
    m_Storage.InitializeEntityStorage(PlayerScript, UUID(1));
    // A regular expression, hence the escaped parentheses; the number pattern lets the failing
    // check move within its source file.
    const std::string prefix = "Verify Failed \\(Tovin/src/Tovin/Script/ScriptEntityStorage:[0-9]+\\)";
    // Entity 2 was never initialised. Each statement runs in a child process, so the storage here
    // is unchanged for the next one.
    EXPECT_EXIT(m_Storage.ShutdownEntityStorage(PlayerScript, UUID(2)), testing::ExitedWithCode(1), prefix);
    // Speed is not an array, so access by index is refused.
    EXPECT_EXIT(Get(1, Speed).SetValue<int32_t>(0, 1), testing::ExitedWithCode(1), prefix);
    EXPECT_EXIT(Get(1, Speed).GetLength(), testing::ExitedWithCode(1), prefix + " : Invalid field type for `GetLength\\(\\)`");
    EXPECT_EXIT(Get(1, Tags).GetValue<uint64_t>(0), testing::ExitedWithCode(1),
                prefix + " : String array fields not currently supported");
    EXPECT_EXIT(Get(1, Tags).SetValue<uint64_t>(0, 1), testing::ExitedWithCode(1),
                prefix + " : String array fields not currently supported");
    // Weights has length 0, so index 0 is already past the end; for Flags, with two elements,
    // index 2 is the first one outside.
    EXPECT_EXIT(Get(1, Weights).GetValue<float>(0), testing::ExitedWithCode(1), "Buffer overflow!");
    EXPECT_EXIT(Get(1, Flags).GetValue<bool>(2), testing::ExitedWithCode(1), "Buffer overflow!");
}

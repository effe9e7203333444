/*
 * Checks that script field values keep their meaning when written to YAML and read back, and that
 * FieldStorage hands its bytes over correctly when moved. TestField wraps one storage that belongs
 * to no script object, so Write and Read go through the serialisation functions with the field's
 * own type. The cases cover scalars, text, asset references and arrays, including input that must
 * be refused. The last test follows one text through a chain of moves, both for values held inside
 * the field and for those in a separate block.
 */
#include "SceneYAMLTestSupport.h"
#include "Tovin/Script/ScriptFieldValues.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// An unbound field of the type; arrays start with the given length.
struct TestField {
    FieldStorage Storage;

    // Every kind starts with a valid value, so Write works before anything is set: arrays get
    // their elements, text is a lone NUL, and the rest are zeroed bytes of the type's size.
    TestField(DataType type, bool array = false, uint32_t length = 0)
    {
        Storage.Type = type;
        Storage.Array = array;
        if (array)
            Storage.Resize(length);
        else if (type == DataType::String)
            Storage.SetValue<std::string>("");
        else {
            Storage.Value.Allocate(GetDataTypeSize(type));
            Storage.Value.ZeroInitialize();
        }
    }
    ~TestField() { Storage.Value.Release(); }

    std::string Write() const
    {
        YAML::Emitter out;
        SerializeFieldValue(out, Storage, Storage.Type);
        return out.c_str();
    }
    void Read(const std::string& text) { DeserializeFieldValue(YAML::Load(text), Storage, Storage.Type); }
};

} // namespace

TEST(ScriptFieldValuesTest, ScalarsRoundTripInTheFormOfTheirType)
{
    TestField intField(DataType::Int);
    intField.Storage.SetValue<int32_t>(-5);
    EXPECT_EQ(intField.Write(), "-5");
    intField.Read("-5");
    EXPECT_EQ(intField.Storage.GetValue<int32_t>(), -5);

    TestField sbyte(DataType::SByte);
    sbyte.Storage.SetValue<int8_t>(-5);
    EXPECT_EQ(sbyte.Write(), "-5");
    sbyte.Read("-5");
    EXPECT_EQ(sbyte.Storage.GetValue<int8_t>(), -5);

    TestField byte(DataType::Byte);
    byte.Storage.SetValue<uint8_t>(65);
    // A Byte is written as a character, so 65 becomes "A", while SByte above is written as a
    // number. Reading follows the same rule: "-" is the character with code 45, not a broken
    // number.
    EXPECT_EQ(byte.Write(), "A");
    byte.Read("\"-\"");
    EXPECT_EQ(byte.Storage.GetValue<uint8_t>(), 45);

    TestField uintField(DataType::UInt);
    // A negative number does not wrap around to a large unsigned one; the conversion throws.
    EXPECT_THROW(uintField.Read("-5"), YAML::BadConversion);

    TestField entity(DataType::Entity);
    entity.Storage.SetValue<uint64_t>(12345);
    EXPECT_EQ(entity.Write(), "12345");

    TestField vector(DataType::Vector3);
    vector.Storage.SetValue(glm::vec3(1.0f, 0.5f, -2.0f));
    EXPECT_EQ(vector.Write(), "[1, 0.5, -2]");

    TestField text(DataType::String);
    EXPECT_EQ(text.Write(), "\"\"");
    text.Read("\"\"");
    // Empty text still takes one byte for its NUL, and "hello" below therefore has length 5 + 1 =
    // 6.
    EXPECT_EQ(text.Storage.Value.Size, 1u);
    EXPECT_EQ(text.Storage.Value.Data[0], 0);
    text.Read("hello");
    EXPECT_EQ(text.Storage.GetValue<std::string>(), "hello");
    EXPECT_EQ(text.Storage.GetLength(), 6u);
}

// Asset references are written with an asset manager active, so this test needs the fixture that
// the others do without.
class ScriptFieldAssetTest : public SceneYAMLTest {};

TEST_F(ScriptFieldAssetTest, AssetReferencesKeepMemoryOnlyHandles)
{
    AddAsset(77, AssetType::Mesh, true);
    TestField mesh(DataType::Mesh);
    mesh.Storage.SetValue<uint64_t>(77);
    EXPECT_EQ(mesh.Write(), "77");
}

TEST(ScriptFieldValuesTest, ArraysAreBlockSequencesResizedToTheFile)
{
    TestField vectors(DataType::Vector3, true, 2);
    vectors.Storage.SetValue(1, glm::vec3(1.0f, 2.0f, 3.0f));
    // Element 0 was not set and shows that a resized array starts zeroed.
    EXPECT_EQ(vectors.Write(), "- [0, 0, 0]\n- [1, 2, 3]");

    TestField bools(DataType::Bool, true);
    // Starts from length 0 and grows to 3. Input in flow form is accepted, but Write gives block
    // form.
    bools.Read("[true, false, true]");
    ASSERT_EQ(bools.Storage.GetLength(), 3u);
    EXPECT_TRUE(bools.Storage.GetValue<bool>(0));
    EXPECT_FALSE(bools.Storage.GetValue<bool>(1));
    EXPECT_TRUE(bools.Storage.GetValue<bool>(2));
    EXPECT_EQ(bools.Write(), "- true\n- false\n- true");

    TestField ints(DataType::Int, true, 5);
    for (uint32_t i = 0; i < 5; i++)
        ints.Storage.SetValue<int32_t>(i, int32_t(i + 10));
    // The file's length wins: 5 elements shrink to 3, and nothing of the old values 10 to 14 is
    // left over.
    ints.Read("[7, 8, 9]");
    ASSERT_EQ(ints.Storage.GetLength(), 3u);
    EXPECT_EQ(ints.Storage.GetValue<int32_t>(2), 9);

    TestField empty(DataType::Float, true);
    // A block sequence without items has no text of its own, so an empty array is written as "[]".
    EXPECT_EQ(empty.Write(), "[]");
    EXPECT_THROW(ints.Read("5"), YAML::BadConversion);
}

TEST(ScriptFieldValuesDeathTest, LengthOfAScalarAndIndexedWriteOfAScalarAreFatal)
{
    TestField scalar(DataType::Int);
    // The statement runs in a child process, so its exit leaves this process and the field as they
    // were.
    EXPECT_EXIT(scalar.Storage.GetLength(), ::testing::ExitedWithCode(1), "Invalid field type for `GetLength\\(\\)`");
    EXPECT_EXIT(scalar.Storage.SetValue<int32_t>(0, 1), ::testing::ExitedWithCode(1), "Verify Failed");
}

TEST(FieldStorageTest, MovesItsValueAndIsNeverCopied)
{
    static_assert(!std::is_copy_constructible_v<FieldStorage> && !std::is_copy_assignable_v<FieldStorage>);
    // Text of up to 15 bytes (and its NUL) is held in the field; a longer one has a block, which a move hands
    // over. Either way the moved-to field reads it through its own Data, and the moved-from one is empty.
    const std::string texts[] = {"kept", std::string(15, 'h'), std::string(16, 'b'), std::string(300, 'l')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        const bool held = text.size() + 1 <= FieldValueBuffer::kHeld;
        FieldStorage field;
        field.Type = DataType::String;
        field.SetValue<std::string>(text);
        EXPECT_EQ(field.Value.IsHeld(), held);
        // Remembered before the move, to show that a block changes owner without being copied.
        const uint8_t* block = field.Value.Data;

        FieldStorage moved(std::move(field));
        EXPECT_EQ(field.Value.Data, nullptr);
        EXPECT_EQ(field.Value.Size, 0u);
        EXPECT_EQ(moved.Value.IsHeld(), held);
        // A held value lies inside the field, so its address differs after a move and can't be
        // compared.
        if (!held)
            EXPECT_EQ(moved.Value.Data, block);
        field.SetValue<std::string>("reused"); // the emptied field is whole
        EXPECT_EQ(field.GetValue<std::string>(), "reused");

        // Over a held value and over a block: the old one is released (Asan sees a leak or a bad free).
        for (uint64_t old : {4u, 64u}) {
            // 4 bytes are held and 64 need a block. With short and long texts as the source, this
            // covers all four pairings of old and new value.
            FieldStorage assigned;
            assigned.Type = DataType::String;
            assigned.Value.Allocate(old);
            FieldStorage source(std::move(moved));
            assigned = std::move(source);
            EXPECT_EQ(source.Value.Data, nullptr);
            EXPECT_EQ(assigned.Value.IsHeld(), held);
            EXPECT_EQ(assigned.GetValue<std::string>(), text);
            // Gives the text back to moved, from which the next round takes it again; otherwise
            // that round would start with an empty field.
            moved = std::move(assigned);
        }
        EXPECT_EQ(moved.GetValue<std::string>(), text);
    }
}

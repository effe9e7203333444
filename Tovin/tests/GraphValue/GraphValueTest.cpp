/*
 * Exercises graph values in memory: typed and converting reads, string storage, growing objects
 * and arrays, and the layout of the raw data. Failures are compared by their exact message through
 * ErrorOf, so changing an error text in the library breaks these tests. The layout test relies on
 * members being packed in the order they were added.
 */
#include <gtest/gtest.h>

#include "Tovin/GraphValue/Value.h"

using namespace Tovin::GraphValue;

namespace {
    // Turns an exception into a comparable string. An operation that returns normally yields "no
    // error", so an expected throw that does not come shows up as a readable mismatch. The text is
    // copied into the result before the exception object is destroyed.
    template <typename F>
    std::string ErrorOf(F&& operation)
    {
        try {
            operation();
        } catch (const Error& error) {
            return error.what();
        }
        return "no error";
    }
}

TEST(GraphValueKit, StrictAndConvertingReadsNameTheirFailure)
{
    // One element is enough for two checks: index 1 is the first one out of range, and a vector of
    // one element converts like the number it holds.
    Value vector = CreateVector<float>(1, [](uint32_t) { return 2.5f; });
    Value object = CreateObject("O");
    // Each Read has to throw. The lambdas that use object or vector capture them by reference, so
    // both are declared before the table.
    struct Case {
        const char* Name;
        std::function<void()> Read;
        const char* Error;
    } cases[] = {
        { "bool of int32", [] { Value(int32_t(1)).GetBool(); }, "Value is not a bool" },
        { "int32 of int64", [] { Value(int64_t(1)).GetInt32(); }, "Value is not an int32" },
        { "int64 of int32", [] { Value(int32_t(1)).GetInt64(); }, "Value is not an int64" },
        { "float32 of float64", [] { Value(1.0).GetFloat32(); }, "Value is not a float32" },
        { "string of bool", [] { Value(true).GetString(); }, "Value is not a string" },
        { "numeric of string", [] { Value("7").GetWithConversion<int>(); }, "Cannot convert this value to a numeric type" },
        { "numeric of object", [&] { object.GetWithConversion<float>(); }, "Cannot convert this value to a numeric type" },
        { "class of int32", [] { Value(int32_t(1)).GetObjectClassName(); }, "This type is not an object" },
        { "member 1 of 0", [&] { object.GetObjectMemberAt(1); }, "Index out of range" },
        { "element 1 of 1", [&] { vector[1u]; }, "Index out of range" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.Read), c.Error) << c.Name;

    // Conversions accept what the strict reads above refuse: true becomes 1, and 2.75 loses its
    // fraction and becomes 2.
    EXPECT_EQ(vector.GetWithConversion<double>(), 2.5);
    EXPECT_EQ(Value(true).GetWithConversion<int>(), 1);
    EXPECT_EQ(Value(int64_t(-3)).GetWithConversion<float>(), -3.0f);
    EXPECT_EQ(Value(2.75f).GetWithConversion<int64_t>(), 2);
}

TEST(GraphValueKit, StringsLiveInTheValuesDictionary)
{
    Value object = CreateObject("S");
    object.AddMember("a", "text");
    object.AddMember("b", "text");
    object.AddMember("c", "");
    // The length 5 keeps the terminating zero in the expected text. Neither the second "text" nor
    // the empty string of member c adds a byte.
    EXPECT_EQ(object.GetDictionary().GetText(), std::string("text\0", 5)); // interned once
    EXPECT_EQ(object["b"].GetString(), "text");
    EXPECT_EQ(object["c"].GetString(), "");

    // A view without a dictionary cannot read a stored string; the empty string needs none.
    ValueView bare(object["a"].GetType(), object["a"].GetRawData(), nullptr);
    EXPECT_EQ(ErrorOf([&] { bare.GetString(); }), "No string dictionary supplied");
    // A new dictionary holds no text, so looking up 9 has to fail instead of returning something.
    StringDictionary dictionary;
    EXPECT_EQ(ErrorOf([&] { dictionary.GetString(9); }), "Unknown string");

    // Copying a member into another value re-interns its text there.
    Value other = CreateObject("T");
    // Stored first so that "text" does not come first in this dictionary as it does in the
    // source's. A reference copied over without interning the text again would then read wrongly.
    other.AddMember("first", "other");
    other.AddMember("copied", object["a"]);
    EXPECT_EQ(other["copied"].GetString(), "text");
    Value copy = object;
    // Overwriting the source shows that the copy has its own data and dictionary.
    object = Value();
    EXPECT_EQ(copy["a"].GetString(), "text");
}

TEST(GraphValueKit, MembersAndArraysAreBuiltInOrder)
{
    Value object = CreateObject("O");
    object.AddMember("x", 1.0f);
    EXPECT_EQ(ErrorOf([&] { object.AddMember("x", 2.0f); }), "This object already contains a member with the given name");
    // The refused duplicate must leave the object as it was, with one member.
    EXPECT_EQ(object.Size(), 1u);
    // An absent member is reported as void and not created.
    EXPECT_TRUE(object["missing"].IsVoid());
    EXPECT_FALSE(object.HasObjectMember("missing"));
    EXPECT_EQ(object.Size(), 1u);

    // Three int32 elements share one type, so the array stays primitive until the float is added.
    // The change to a complex array must keep the earlier elements at their indices, and asking
    // for a single element type becomes an error.
    Value uniform = CreateArray(3, [](uint32_t i) { return Value(int32_t(i)); });
    EXPECT_TRUE(uniform.GetType().IsPrimitiveArray());
    EXPECT_TRUE(uniform.GetType().GetElementType().IsInt32());
    uniform.AddArrayElement(Value(1.5f));
    EXPECT_TRUE(uniform.GetType().IsComplexArray());
    EXPECT_EQ(uniform.Size(), 4u);
    EXPECT_EQ(uniform[2u].GetInt32(), 2);
    EXPECT_EQ(uniform[3u].GetFloat32(), 1.5f);
    EXPECT_EQ(ErrorOf([&] { uniform.GetType().GetElementType(); }), "This array does not contain a single element type");

    // Many members: lookups by name stay right past the point where an index takes over.
    Value wide = CreateObject("Wide");
    for (int i = 0; i < 100; ++i)
        wide.AddMember("m" + std::to_string(i), int32_t(i));
    EXPECT_EQ(wide["m73"].GetInt32(), 73);
    EXPECT_EQ(ErrorOf([&] { wide.AddMember("m99", 0); }), "This object already contains a member with the given name");
}

TEST(GraphValueKit, DataIsOneAlignedBlockThatMovesWithTheValue)
{
    Value object = CreateObject("JointStates");
    object.AddMember("flag", true);
    object.AddMember("time", 0.5);   // at offset 1: read through memcpy
    object.AddMember("count", int32_t(3));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object.GetRawData()) % 8, 0u);
    // Members are packed without padding: flag at offset 0, time at 1, count at 9, 13 bytes in
    // all.
    EXPECT_EQ(object.GetType().GetValueDataSize(), 1u + 8u + 4u);
    EXPECT_EQ(object["time"].GetFloat64(), 0.5);

    // Remembered before the move, to show that the block itself changes owner and is not copied.
    const uint8_t* block = object.GetRawData();
    Value moved = std::move(object);
    EXPECT_EQ(moved.GetRawData(), block);
    // The indexed member is a view into the block, so Set must change the bytes at offset 1 + 8 =
    // 9. That offset is not aligned for an int32, hence the memcpy below.
    moved["count"].Set(int32_t(9));
    int32_t count;
    std::memcpy(&count, block + 9, 4);
    EXPECT_EQ(count, 9);
}

/*
 * Checks the byte form of graph values from three sides: fixed examples in a text file, two
 * hand-built inputs that sit on a limit, and seeded random values. The fixed examples join a file
 * line to a builder in GoldenValues by name, so both must spell the name alike. A value has to
 * encode to the listed bytes, decode to an equal value and encode to the same bytes again. Input
 * that must be refused is judged by the exact text of the Error it throws.
 */
#include <fstream>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "Support/GraphValueFixtures.h"
#include "Tovin/GraphValue/ByteForm.h"

using namespace Tovin;
using namespace Tovin::GraphValue;
using Tovin::Testing::ParseHex;
using Tovin::Testing::ToHex;

namespace {
    // One line of the file. A refused entry needs no builder, because its bytes are fed to
    // Deserialize and never compared with a value.
    struct Golden {
        std::string Name;
        std::vector<uint8_t> Bytes;
        bool Refused = false;
    };

    std::vector<Golden> ReadGoldens()
    {
        // If the file cannot be opened the loop below never runs and the list comes back empty,
        // which the size check in the test turns into a failure.
        std::ifstream file(TV_TEST_DATA_DIR "/ByteGoldens.txt");
        std::vector<Golden> goldens;
        std::string line;
        while (std::getline(file, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            size_t colon = line.find(':');
            Golden golden;
            golden.Refused = line[0] == '!';
            // A refused line starts with two characters that are not part of the name. For "! bad:
            // 09" the colon is at 5, so the name is substr(2, 3), "bad". The first colon ends the
            // name, so a name cannot contain one.
            golden.Name = line.substr(golden.Refused ? 2 : 0, colon - (golden.Refused ? 2 : 0));
            golden.Bytes = ParseHex(line.substr(colon + 1));
            goldens.push_back(golden);
        }
        return goldens;
    }

    // Builders are stored instead of values, so each lookup makes a fresh value. The map is a
    // function static, which keeps the returned reference and its iterators valid between calls.
    const std::map<std::string, std::function<Value()>>& GoldenValues()
    {
        static const std::map<std::string, std::function<Value()>> values = {
            { "int32 1", [] { return Value(int32_t(1)); } },
            { "int32 5", [] { return Value(int32_t(5)); } },
            { "float32 0.5", [] { return Value(0.5f); } },
            { "bool true", [] { return Value(true); } },
            { "string ab", [] { return Value("ab"); } },
            { "string abc", [] { return Value("abc"); } },
            { "void", [] { return Value(); } },
            { "object P n=2", [] {
                 Value object = CreateObject("P");
                 object.AddMember("n", int32_t(2));
                 return object;
             } },
            { "vec3 1 2 3", [] {
                 Value object = CreateObject("vec<3,float,0>");
                 object.AddMember("x", 1.0f);
                 object.AddMember("y", 2.0f);
                 object.AddMember("z", 3.0f);
                 return object;
             } },
            { "int64 -2", [] { return Value(int64_t(-2)); } },
            { "float64 0.25", [] { return Value(0.25); } },
            { "vector 2 int32", [] { return CreateVector<int32_t>(2, [](uint32_t i) { return int32_t(7 + i); }); } },
            { "empty array", [] { return CreateEmptyArray(); } },
            { "array 2 float32", [] { return CreateArray(2, [](uint32_t i) { return Value(float(i + 1)); }); } },
            { "mixed array int32 float32", [] {
                 // The second element has another type than the first, so this array cannot keep a
                 // single element type.
                 Value array = CreateEmptyArray();
                 array.AddArrayElement(Value(int32_t(1)));
                 array.AddArrayElement(Value(1.0f));
                 return array;
             } },
            { "string pair shared", [] {
                 Value object = CreateObject("S");
                 object.AddMember("a", "x");
                 object.AddMember("b", "x");
                 return object;
             } },
        };
        return values;
    }
}

TEST(GraphValueBytes, GoldensEncodeAndDecode)
{
    std::vector<Golden> goldens = ReadGoldens();
    // Without this bound an absent or shortened file would pass, since the loop would have little
    // or nothing to check.
    ASSERT_GT(goldens.size(), 20u);
    for (const Golden& golden : goldens) {
        SCOPED_TRACE(golden.Name);
        if (golden.Refused) {
            try {
                Deserialize(golden.Bytes);
                // Reached only when Deserialize returns normally. ADD_FAILURE records the failure
                // without throwing, so the loop goes on to the next entry.
                ADD_FAILURE() << "accepted";
            } catch (const Error& error) {
                EXPECT_STREQ(error.what(), "Malformed data");
            }
            continue;
        }
        auto it = GoldenValues().find(golden.Name);
        // ASSERT leaves the test here, because the next line would dereference the end iterator
        // for a name without a builder.
        ASSERT_NE(it, GoldenValues().end());
        Value value = it->second();
        EXPECT_EQ(ToHex(Serialize(value)), ToHex(golden.Bytes));
        EXPECT_EQ(GetSerializedSize(value), golden.Bytes.size());
        Value decoded = Deserialize(golden.Bytes);
        EXPECT_TRUE(decoded == value);
        // Encoding the decoded value again shows that decoding kept everything the byte form
        // depends on, beyond what operator== compares.
        EXPECT_EQ(ToHex(Serialize(decoded)), ToHex(golden.Bytes));
    }
}

TEST(GraphValueBytes, RefusesNestingBeyondTheBoundAndRepeatedMembers)
{
    // 64 objects inside the outer one read; one more is refused before the stack grows further.
    auto nested = [](int levels) {
        // Openings are written from the outside in, then the innermost type, the endings and the
        // data. Each level adds four bytes in front and two behind, so 64 levels take 64 * 6 + 5 =
        // 389 bytes.
        std::vector<uint8_t> bytes;
        for (int i = 0; i < levels; ++i)
            bytes.insert(bytes.end(), { 8, 1, 'O', 0 });
        bytes.push_back(1);
        for (int i = 0; i < levels; ++i)
            bytes.insert(bytes.end(), { 'm', 0 });
        bytes.insert(bytes.end(), { 0, 0, 0, 0 });
        return bytes;
    };
    EXPECT_NO_THROW(Deserialize(nested(64)));
    try {
        Deserialize(nested(65));
        ADD_FAILURE() << "65 levels accepted";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Malformed data");
    }
    // These bytes fail for their repeated name and not for their shape, so the expected text is
    // the one AddMember gives for a duplicate.
    std::vector<uint8_t> repeated = ParseHex("08 02 50 00 01 6E 00 01 6E 00 00 00 00 00 00 00 00 00");
    try {
        Deserialize(repeated);
        ADD_FAILURE() << "repeated member accepted";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "This object already contains a member with the given name");
    }
}

TEST(GraphValueBytes, RandomValuesRoundTrip)
{
    // A fixed seed makes the engine produce the same sequence in each run, so a failing value can
    // be met again.
    std::mt19937 random(29);
    for (int i = 0; i < 400; ++i) {
        Value value = Tovin::Testing::RandomGraphValue(random, 3);
        std::vector<uint8_t> bytes = Serialize(value);
        ASSERT_EQ(GetSerializedSize(value), bytes.size());
        Value decoded = Deserialize(bytes);
        // The type is compared before the value so that a wrong type is reported as such, with the
        // bytes that caused it.
        ASSERT_TRUE(decoded.GetType() == value.GetType()) << ToHex(bytes);
        ASSERT_TRUE(decoded == value) << ToHex(bytes);
        ASSERT_EQ(Serialize(decoded), bytes);
    }
}

TEST(GraphValueBytes, TruncatedFormsAreRefusedAtEveryLength)
{
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        std::vector<uint8_t> bytes = Serialize(Tovin::Testing::RandomGraphValue(random, 3));
        // Stops one short of the full size: a form of 5 bytes is tried at lengths 0 to 4. This
        // demands that no proper prefix of a form is a complete form itself.
        for (size_t length = 0; length < bytes.size(); ++length) {
            std::span<const uint8_t> prefix(bytes.data(), length);
            try {
                Deserialize(prefix);
                ADD_FAILURE() << "length " << length << " of " << ToHex(bytes) << " accepted";
            } catch (const Error& error) {
                EXPECT_STREQ(error.what(), "Malformed data");
            }
        }
    }
}

/*
 * Checks the binary record of a graph prototype and its Base64 text: that writing and reading
 * agree, and that damaged records are refused. Records are written from random prototypes or laid
 * out by hand, field by field, with ByteBuilder. The reader has to cope with counts and lengths it
 * cannot trust, so several records claim far more than they hold. The hand-made bytes follow the
 * serializer's field order and must change together with it.
 */
#include <gtest/gtest.h>

#include "Support/ByteBuilder.h"
#include "Support/PrototypeFixtures.h"
#include "Tovin/NodeGraph/Base64.h"
#include "Tovin/NodeGraph/GraphPrototypeSerializer.h"
#include "Tovin/Serialization/BoundedStreamReader.h"
#include "Tovin/Serialization/MemoryStreamReader.h"

using namespace Tovin;
using Testing::WritePrototype;

namespace {
    bool Read(std::span<const uint8_t> bytes, GraphPrototype& prototype)
    {
        MemoryStreamReader reader(bytes);
        return GraphPrototypeSerializer::Deserialize(reader, prototype);
    }

    // An empty record's fixed fields, up to and including the local-variable count.
    Testing::ByteBuilder& Head(Testing::ByteBuilder& bytes)
    {
        // A name length of 0, two more 64-bit fields and three list counts make 36 bytes. The node
        // count and, after the nodes, the connection count are left for the caller to add.
        return bytes.U64(0).U64(1).U64(2).U32(0).U32(0).U32(0);
    }
}

TEST(GraphPrototype, EmptyRecordAndItsText)
{
    GraphPrototype prototype;
    std::vector<uint8_t> bytes = WritePrototype(prototype);
    // The 36 bytes of fixed fields plus two 4-byte counts for nodes and connections.
    EXPECT_EQ(bytes.size(), 44u);
    EXPECT_EQ(GraphPrototypeSerializer::GetSerializedSize(prototype), 44u);
    std::string text = Base64::Encode(bytes);
    // 44 bytes are 14 groups of three and two bytes over, so 15 groups of four characters, the
    // last one ending in a single "=".
    EXPECT_EQ(text.size(), 60u);
    EXPECT_EQ(text.substr(58), "A=");
    EXPECT_EQ(Base64::Decode(text), bytes);

    // A fresh prototype draws its ID; the target constructor sets the handle.
    EXPECT_NE(uint64_t(GraphPrototype::Create()->ID), uint64_t(GraphPrototype::Create()->ID));
    EXPECT_EQ(uint64_t(GraphPrototype(AssetHandle(7)).TargetAssetHandle), 7u);
}

TEST(GraphPrototype, Base64Forms)
{
    struct Case {
        const char* Bytes;
        const char* Text;
    } cases[] = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" }, { "\xff\xfe", "//4=" } };
    for (const Case& c : cases) {
        std::string_view raw(c.Bytes);
        std::vector<uint8_t> bytes(raw.begin(), raw.end());
        EXPECT_EQ(Base64::Encode(bytes), c.Text);
        EXPECT_EQ(Base64::Decode(c.Text), bytes);
    }
    // In order: a length that is not a multiple of four, too much padding, a character after the
    // padding, a character outside the alphabet, and padding at the start.
    for (const char* bad : { "Zg=", "Z===", "Zg=a", "Zm9v!A==", "=Zg=" })
        EXPECT_FALSE(Base64::Decode(bad).has_value()) << bad;
}

TEST(GraphPrototype, RandomNestedPrototypesRoundTrip)
{
    std::mt19937 random(1229);
    for (int i = 0; i < 60; ++i) {
        std::unique_ptr<GraphPrototype> prototype = Testing::RandomPrototype(random, 3);
        std::vector<uint8_t> bytes = WritePrototype(*prototype);
        // The computed size must match what the writer produces for nested sub-graphs too, since
        // offsets into a record are derived from it.
        ASSERT_EQ(GraphPrototypeSerializer::GetSerializedSize(*prototype), bytes.size());
        GraphPrototype back;
        ASSERT_TRUE(Read(bytes, back));
        ASSERT_TRUE(back == *prototype);
    }
}

TEST(GraphPrototype, ReadingReplacesEveryList)
{
    std::mt19937 random(3);
    std::unique_ptr<GraphPrototype> small = Testing::RandomPrototype(random, 0);
    // Fixes the list sizes whatever was drawn, each smaller than the five entries in the target,
    // so leftovers from the target would show.
    small->Inputs.resize(1);
    small->Nodes.resize(1);
    small->Connections.clear();

    GraphPrototype target;
    for (int i = 0; i < 5; ++i) {
        target.Inputs.push_back({ Identifier(uint32_t(i)), GraphValue::Value(int32_t(i)) });
        target.Connections.emplace_back();
        target.Nodes.emplace_back();
        target.Nodes.back().Subgraph = GraphPrototype::Create();
    }
    ASSERT_TRUE(Read(WritePrototype(*small), target));
    EXPECT_EQ(target.Inputs.size(), 1u);
    EXPECT_EQ(target.Nodes.size(), 1u);
    EXPECT_EQ(target.Connections.size(), 0u);
    EXPECT_TRUE(target == *small);
}

TEST(GraphPrototype, DamagedRecordsAreRefused)
{
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
    };
    std::vector<Case> cases;
    {
        // Counts of 2^32-1 in a record of 60 bytes: refused before anything that size is made.
        Testing::ByteBuilder inputs;
        // The three leading fields and the count take 28 bytes; zeros fill the record up to 60.
        inputs.U64(0).U64(1).U64(2).U32(0xFFFFFFFF);
        inputs.Zero(60 - inputs.Bytes().size());
        cases.push_back({ "input count", inputs.Bytes() });
        Testing::ByteBuilder nodes;
        Head(nodes).U32(0xFFFFFFFF).Zero(16);
        cases.push_back({ "node count", nodes.Bytes() });
        Testing::ByteBuilder connections;
        Head(connections).U32(0).U32(0xFFFFFFFF).Zero(12);
        cases.push_back({ "connection count", connections.Bytes() });
    }
    {
        Testing::ByteBuilder value;
        // One input whose value claims 1000 bytes, while only one byte and four empty counts
        // follow.
        value.U64(0).U64(1).U64(2).U32(1).U32(5).U32(1000).U8(1).U32(0).U32(0).U32(0).U32(0);
        cases.push_back({ "V past the record", value.Bytes() });
        Testing::ByteBuilder malformed;
        // The same layout with a correct length of 1, so the refusal has to come from the value's
        // content and not from its size.
        malformed.U64(0).U64(1).U64(2).U32(1).U32(5).U32(1).U8(10).U32(0).U32(0).U32(0).U32(0);
        cases.push_back({ "malformed value", malformed.Bytes() });
        Testing::ByteBuilder name;
        name.U64(1000).Zero(40);
        cases.push_back({ "name past the record", name.Bytes() });
        Testing::ByteBuilder flag;
        // One node whose sub-graph flag is 2. The nested case below uses 1 for a sub-graph that
        // follows; other bytes must not pass as true.
        Head(flag).U32(1).U32(7).U64(9).U32(0).U8(2).U32(0);
        cases.push_back({ "flag byte 2", flag.Bytes() });
    }
    {
        // 300 nested sub-graphs, each record complete: refused at the depth bound.
        Testing::ByteBuilder nested;
        for (int i = 0; i < 300; ++i)
            Head(nested).U32(1).U32(7).U64(9).U32(0).U8(1);
        Head(nested).U32(0).U32(0);
        // Each outer record still needs its connection count after its only node, one for each of
        // the 300 levels.
        for (int i = 0; i < 300; ++i)
            nested.U32(0);
        cases.push_back({ "300 nested sub-graphs", nested.Bytes() });
    }
    for (const Case& c : cases) {
        GraphPrototype prototype;
        EXPECT_FALSE(Read(c.Bytes, prototype)) << c.Name;
    }

    std::mt19937 random(41);
    std::vector<uint8_t> bytes = WritePrototype(*Testing::RandomPrototype(random, 2));
    // Stops one short of the full length, so every proper prefix is tried: a record must not read
    // as complete when its end is missing.
    for (size_t length = 0; length < bytes.size(); ++length) {
        GraphPrototype prototype;
        ASSERT_FALSE(Read(std::span(bytes.data(), length), prototype)) << "cut at " << length;
    }
}

TEST(GraphPrototype, ReadingStopsAtTheWindowOfItsEntry)
{
    std::mt19937 random(5);
    std::unique_ptr<GraphPrototype> prototype = Testing::RandomPrototype(random, 1);
    std::vector<uint8_t> record = WritePrototype(*prototype);
    // The record, then a neighbour that would complete a record cut short by one byte.
    std::vector<uint8_t> pack = { 0xAA, 0xBB };
    // The record starts at offset 2, so a reader that ignored the window's start would read the
    // wrong bytes.
    pack.insert(pack.end(), record.begin(), record.end());
    pack.insert(pack.end(), 64, 0);

    MemoryStreamReader file(pack);
    BoundedStreamReader whole(file, 2, record.size());
    GraphPrototype back;
    ASSERT_TRUE(GraphPrototypeSerializer::Deserialize(whole, back));
    EXPECT_TRUE(back == *prototype);

    // The byte cut off is followed by zeros in the file, so a reader that ran past the window
    // could still finish the record.
    BoundedStreamReader cut(file, 2, record.size() - 1);
    EXPECT_FALSE(GraphPrototypeSerializer::Deserialize(cut, back));
}

/*
 * Checks the binary form of sound graph prototypes: a written prototype reads back equal, a fixed
 * prototype gives the bytes of a stored golden file, and damaged copies of that file are refused
 * with a message naming section and byte. The offsets used for the damage belong to that one
 * golden file, so a change to the format or to the fixed prototype needs new golden bytes, size
 * and offsets. Read() feeds bytes straight to the deserializer, while the damage test also goes
 * through the cache, whose log line it compares.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Support/LogCapture.h"
#include "Support/SoundGraphFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/SoundGraph/PrototypeSerializer.h"
#include "Tovin/SoundGraph/SoundGraphCache.h"

using namespace Tovin;
using namespace Tovin::SoundGraph;
using namespace Tovin::Testing;

namespace {

const std::filesystem::path Golden = std::filesystem::path(TV_TEST_DATA_DIR) / "OneNodePrototype.bin";

std::vector<uint8_t> ReadBinaryFile(const std::filesystem::path& path)
{
    // Stream-buffer iterators copy raw bytes and skip no whitespace. A file that cannot be opened
    // gives an empty vector, which the golden test reports through its size check.
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The one-node prototype the golden file holds.
Ref<Prototype> OneNodePrototype()
{
    // Must stay in step with the golden file byte for byte. The eight bytes of the ID all differ,
    // so a swapped byte order would show; node ID 9 is the source that the connection names.
    Ref<Prototype> prototype = Ref<Prototype>::Create();
    prototype->DebugName = "One";
    prototype->ID = 0x0102030405060708;
    prototype->Inputs = {SoundEndpoint("Gain", 0.5f)};
    prototype->Outputs = {SoundEndpoint("Left", 0.0f)};
    prototype->ChannelIDs = {Identifier("Left")};
    prototype->Nodes = {SoundNode("Sine", 9, {SoundEndpoint("Frequency", 440.0f)})};
    prototype->Connections = {SoundConnection(4, 9, "Sine", 0, "Left")};
    return prototype;
}

void ExpectEndpointsEqual(const std::vector<PrototypeEndpoint>& a, const std::vector<PrototypeEndpoint>& b)
{
    // A failed ASSERT leaves this helper but not the calling test; here it keeps the loop from
    // indexing past a shorter b.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].EndpointID, b[i].EndpointID);
        EXPECT_TRUE(a[i].DefaultValue == b[i].DefaultValue) << i;
    }
}

void ExpectPrototypesEqual(const Prototype& a, const Prototype& b)
{
    EXPECT_EQ(a.DebugName, b.DebugName);
    EXPECT_EQ(a.ID, b.ID);
    ExpectEndpointsEqual(a.Inputs, b.Inputs);
    ExpectEndpointsEqual(a.Outputs, b.Outputs);
    EXPECT_EQ(a.ChannelIDs, b.ChannelIDs);
    ExpectEndpointsEqual(a.LocalVariables, b.LocalVariables);
    ASSERT_EQ(a.Nodes.size(), b.Nodes.size());
    for (size_t i = 0; i < a.Nodes.size(); ++i) {
        EXPECT_EQ(a.Nodes[i].TypeID, b.Nodes[i].TypeID);
        EXPECT_EQ(a.Nodes[i].ID, b.Nodes[i].ID);
        ExpectEndpointsEqual(a.Nodes[i].DefaultValues, b.Nodes[i].DefaultValues);
    }
    ASSERT_EQ(a.Connections.size(), b.Connections.size());
    for (size_t i = 0; i < a.Connections.size(); ++i) {
        const PrototypeConnection &x = a.Connections[i], &y = b.Connections[i];
        EXPECT_TRUE(x.SourceNode == y.SourceNode && x.SourceEndpoint == y.SourceEndpoint && x.DestinationNode == y.DestinationNode &&
                    x.DestinationEndpoint == y.DestinationEndpoint && x.Kind == y.Kind)
            << i;
    }
}

bool Read(const std::vector<uint8_t>& bytes, Prototype& prototype)
{
    MemoryStreamReader stream(bytes);
    return SoundGraphPrototypeSerializer::Deserialize(stream, prototype);
}

} // namespace

TEST(SoundGraphStream, APrototypeReadsBackAsWritten)
{
    Ref<Prototype> voice = VoicePrototype();
    voice->Inputs = {SoundEndpoint("Pitch", 1.0f)};
    voice->LocalVariables = {SoundEndpoint("Shared", int32_t(4))};
    voice->ChannelIDs = {Identifier("Left"), Identifier("Right")};
    Ref<Prototype> read = Ref<Prototype>::Create();
    ASSERT_TRUE(Read(WriteSoundPrototype(*voice), *read));
    ExpectPrototypesEqual(*read, *voice);
    EXPECT_EQ(WriteSoundPrototype(*voice).size(), SoundGraphPrototypeSerializer::GetSerializedSize(*voice));
}

TEST(SoundGraphStream, TheBytesMatchTheGolden)
{
    const std::vector<uint8_t> golden = ReadBinaryFile(Golden);
    ASSERT_EQ(golden.size(), 174u);
    EXPECT_EQ(WriteSoundPrototype(*OneNodePrototype()), golden);
    Ref<Prototype> read = Ref<Prototype>::Create();
    ASSERT_TRUE(Read(golden, *read));
    ExpectPrototypesEqual(*read, *OneNodePrototype());

    std::vector<uint8_t> junk = golden;
    junk.resize(golden.size() + 16, 0xAB); // bytes after the connections are not read
    // The target still holds the first result, so this also shows that reading replaces the lists:
    // appended nodes would make two where one is expected.
    ASSERT_TRUE(Read(junk, *read));
    ExpectPrototypesEqual(*read, *OneNodePrototype());
}

TEST(SoundGraphStream, ADamagedFileNamesTheSectionAndTheByte)
{
    const std::vector<uint8_t> golden = ReadBinaryFile(Golden);
    auto cut = [&](size_t size) { return std::vector<uint8_t>(golden.begin(), golden.begin() + long(size)); };
    auto patched = [&](size_t offset, std::vector<uint8_t> patch) {
        std::vector<uint8_t> bytes = golden;
        // memcpy checks no bounds, so offset plus patch size must stay within the golden bytes.
        std::memcpy(bytes.data() + offset, patch.data(), patch.size());
        return bytes;
    };
    const std::string gain = std::to_string(Identifier("Gain").GetHash());
    struct Case {
        std::vector<uint8_t> Bytes;
        std::string Damage;
    };
    // Each list starts where the one before it ends: the input list runs from 19 to 36, 17 bytes
    // for its count and one endpoint, and the output list takes another 17 up to 53. A cut exactly
    // at such a boundary leaves the next list nothing to read. For a list the reported byte is its
    // start, not the place of the cut, so a cut at 170 still reports 98.
    const Case cases[] = {
        {cut(11), "name at byte 11"},
        {cut(19), "input list at byte 19"},
        {cut(36), "output list at byte 36"},
        {cut(53), "channel list at byte 53"},
        {cut(61), "local variable list at byte 61"},
        {cut(65), "node list at byte 65"},
        {cut(98), "connection list at byte 98"},
        {cut(170), "connection list at byte 98"}, // the count asks for more than is left
        {patched(65, {0xFF, 0xFF, 0xFF, 0xFF}), "node list at byte 65"},
        {patched(27, {0xE8, 0x03, 0x00, 0x00}), "value of endpoint " + gain + " at byte 31"},
        {patched(31, {0xEE}), "value of endpoint " + gain + " at byte 31"},
    };
    TempDirectory temp;
    SoundGraphCache cache(256);
    cache.SetCacheDirectory(temp.Path());
    for (const Case& c : cases) {
        const std::filesystem::path file = temp.Path() / "sound_graph_cache_Damaged";
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the cache opens it. Opening truncates, so nothing of a longer earlier case
        // remains.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.Bytes.data()), std::streamsize(c.Bytes.size()));
        LogCapture log;
        EXPECT_FALSE(cache.ReadPrototype("Damaged")) << c.Damage;
        EXPECT_EQ(log.Text(), "error: [Audio] Sound graph cache file '" + file.string() + "' is damaged: " + c.Damage + "\n");

        Ref<Prototype> read = Ref<Prototype>::Create();
        EXPECT_FALSE(Read(c.Bytes, *read));
        // A failed read must leave these fields empty even when their own sections were whole: the
        // cut at 98 comes after the name, the inputs and the nodes.
        EXPECT_TRUE(read->DebugName.empty() && read->Inputs.empty() && read->Nodes.empty() && read->Connections.empty());
    }
}

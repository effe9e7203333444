/*
 * Tests how sound graph assets are stored and loaded: as a document in a project file, as a record
 * in an asset pack, and with a compiled prototype taken from the cache directory. Most tests feed
 * document text to the serializer and check the asset together with what was logged, because many
 * faults in a document are logged while the load still succeeds. The fixture supplies a temporary
 * project, made active for the test, in which the helpers place asset and cache files before a
 * load looks for them.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Support/AssetFixtures.h"
#include "Support/LogCapture.h"
#include "Support/SoundGraphFixtures.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/SoundGraph/SoundGraphSerializer.h"
#include "Tovin/Core/Buffer.h"
#include "Support/StandInRecorder.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"
#include "Tovin/SoundGraph/SoundGraphPropertyNodes.h"

using namespace Tovin;
using namespace Tovin::Testing;
using GraphValue::Value;
using StandIns::StandInRecorder;

namespace {

// Binary mode keeps line ends as they are, which the exact text comparisons need. A file that
// cannot be opened gives an empty string rather than an error.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class SoundGraphAssetTest : public ::testing::Test {
protected:
    SoundGraphAssetTest() : m_Active(m_Project)
    {
        StandInRecorder::Reset();
        SoundGraphGraphSerializer::Install();
    }

    // Writes the document into the project and fills in metadata that points to it. The file path
    // stays relative to the project's assets, and nothing is registered with the asset manager
    // here.
    AssetMetadata Metadata(AssetHandle handle, const std::string& file, const std::string& text)
    {
        m_Project.Write(file, text);
        AssetMetadata metadata;
        metadata.Handle = handle;
        metadata.Type = AssetType::SoundGraphSound;
        metadata.FilePath = file;
        return metadata;
    }

    // The voice under that name, stored as a cache file.
    void WriteCacheFile(const std::string& file, const std::string& name)
    {
        const std::filesystem::path directory = m_Project.Directory() / "Cache" / "SoundGraph";
        std::filesystem::create_directories(directory);
        const std::vector<uint8_t> bytes = Form(Voice(name));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test loads it.
        std::ofstream(directory / file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The ID is fixed, so two voices of the same name have the same stream form and the name tells
    // different ones apart.
    static Ref<SoundGraph::Prototype> Voice(const std::string& name)
    {
        Ref<SoundGraph::Prototype> voice = VoicePrototype();
        voice->DebugName = name;
        voice->ID = 42;
        return voice;
    }

    // A node read through the serializer's reader, for one stored node entry.
    bool ReadOne(const std::string& entry, Ref<SoundGraphAsset>& asset)
    {
        // Wraps the entry in a document with one node and no links. The entry has to be a one-line
        // flow map, since no indentation is added to it.
        return m_Serializer.DeserializeFromYAML("Nodes:\n  - " + entry + "\nLinks: []\n", asset);
    }

    // A prototype as its stream form, for comparing; empty for none.
    static std::vector<uint8_t> Form(const Ref<SoundGraph::Prototype>& prototype)
    {
        // A missing prototype becomes an empty vector, so a comparison with a real form fails
        // cleanly instead of reading through null.
        return prototype ? WriteSoundPrototype(*prototype) : std::vector<uint8_t>();
    }

    // Must stay ahead of m_Active, whose constructor takes it: members are built in this order and
    // destroyed in reverse.
    TestProject m_Project;
    ActiveEditorProject m_Active;
    SoundGraphGraphSerializer m_Serializer;
};

// Nodes with an enumeration, an asset and a property pin, a link, the three sets, state, waves and the
// cache name: the golden file reads back into the same text.
TEST_F(SoundGraphAssetTest, GoldenDocumentRoundTrip)
{
    const std::string golden = ReadFile(std::string(TV_TEST_DATA_DIR) + "/Walk.sound_graph");
    Ref<SoundGraphAsset> asset;
    LogCapture log;
    ASSERT_TRUE(m_Serializer.DeserializeFromYAML(golden, asset)) << log.ConsoleText();
    EXPECT_EQ(log.ConsoleText(), "");
    // The serializer ends its text without a line break while the file has one, hence the added
    // "\n".
    EXPECT_EQ(m_Serializer.SerializeToYAML(asset) + "\n", golden);

    ASSERT_EQ(asset->Nodes.size(), 3u);
    const Node& noise = *asset->Nodes[0];
    EXPECT_EQ(noise.Name, "Noise");
    ASSERT_NE(noise.Inputs[1]->EnumTokens, nullptr);
    ASSERT_EQ(noise.Inputs[1]->EnumTokens->size(), 3u);
    // The token at index 2 is only checked for its name; the pin's stored choice is 1, checked on
    // the next line.
    EXPECT_EQ((*noise.Inputs[1]->EnumTokens)[2].Name, "BrownianNoise");
    EXPECT_EQ(noise.Inputs[1]->Value["Value"].Get<int32_t>(), 1);
    const Node& player = *asset->Nodes[1];
    EXPECT_EQ(Utils::GetAssetHandleFromValue(player.Inputs[2]->Value), AssetHandle(12));
    EXPECT_EQ(asset->Nodes[2]->Category, "Input");
    EXPECT_EQ(asset->Links.size(), 1u);
    EXPECT_EQ(asset->GraphInputs.GetValue("Volume"), Value(0.5f));
    // The 0 keeps its place in the list, so an empty wave slot survives the round trip.
    EXPECT_EQ(asset->Waves, (std::vector<AssetHandle> { 12, 0 }));
    EXPECT_EQ(asset->CachedPrototype, "sound_graph_cache_walk");
    EXPECT_EQ(asset->GraphState, "{\"zoom\": 2}");
}

TEST_F(SoundGraphAssetTest, MissingKeysGiveAnEmptyAssetWithoutACacheLookup)
{
    const AssetMetadata metadata = Metadata(51, "Bare.sound_graph", "Nodes: []\nLinks: []\n");
    Ref<Asset> loaded;
    // This goes through the importer rather than the fixture's serializer, so the handle has to
    // arrive from the metadata.
    ASSERT_TRUE(AssetImporter::TryLoadData(metadata, loaded));
    const auto& asset = *loaded.As<SoundGraphAsset>();
    EXPECT_EQ(asset.Handle, AssetHandle(51));
    EXPECT_FALSE(asset.GraphInputs.IsAllocated());
    EXPECT_EQ(asset.GraphState, "");
    EXPECT_TRUE(asset.Waves.empty());
    EXPECT_TRUE(asset.CachedPrototype.empty());
    EXPECT_FALSE(asset.Prototype);
    EXPECT_FALSE(std::filesystem::exists(m_Project.Directory() / "Cache" / "SoundGraph")); // no cache was set up
}

TEST_F(SoundGraphAssetTest, WavesAndFieldDefaults)
{
    struct Case {
        const char* Document;
        std::vector<AssetHandle> Waves;
        const char* Logged;
    };
    // A list entry without a usable handle becomes 0 and keeps its slot: the first case gives
    // three waves, 12, 0 and 0. If the whole value has the wrong shape, as with a map for Waves,
    // the field stays at its default. In all five cases the document still loads.
    const Case cases[] = {
        { "Waves: [{WaveAssetHandle: 12}, 5, {}]", { 12, 0, 0 }, nullptr },
        { "Waves: [{WaveAssetHandle: x}]", { 0 }, "bad conversion" },
        { "Waves: {WaveAssetHandle: 12}", {}, "bad conversion" },
        { "CachedPrototype: ~", {}, "bad conversion" },
        { "GraphState: [1]", {}, "bad conversion" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Document);
        LogCapture log;
        Ref<SoundGraphAsset> asset;
        ASSERT_TRUE(m_Serializer.DeserializeFromYAML(c.Document, asset));
        EXPECT_EQ(asset->Waves, c.Waves);
        EXPECT_TRUE(asset->CachedPrototype.empty());
        EXPECT_EQ(asset->GraphState, "");
        // A null Logged means that nothing is asserted about the log, not that the log must be
        // empty.
        if (c.Logged) {
            EXPECT_NE(log.ConsoleText().find(c.Logged), std::string::npos) << log.ConsoleText();
        }
    }

    // A memory-only wave asset is written as 0.
    Ref<SoundGraphAsset> memory = Ref<SoundGraphAsset>::Create();
    const AssetHandle handle = AssetManager::AddMemoryOnlyAsset(memory);
    Ref<SoundGraphAsset> asset = Ref<SoundGraphAsset>::Create();
    // Only the memory-only handle turns into 0. The 7 belongs to no asset made here and is still
    // written as it is.
    asset->Waves = { 7, handle };
    Ref<SoundGraphAsset> read;
    ASSERT_TRUE(m_Serializer.DeserializeFromYAML(m_Serializer.SerializeToYAML(asset), read));
    EXPECT_EQ(read->Waves, (std::vector<AssetHandle> { 7, 0 }));
}

TEST_F(SoundGraphAssetTest, StoredPinsMustMatchTheRegistry)
{
    struct Case {
        const char* What;
        std::string Entry;
        bool Read;
        const char* Logged;
    };
    // The text breaks off at the value of the Wave Asset pin; the first case supplies that value
    // and the closing brackets. The Play pin carries an int 3 on purpose, to show below that a
    // Flow pin does not take it.
    const std::string player = "{ID: 4, Category: Base, Name: Wave Player, Inputs: [{ID: 1, Name: Play, Type: Flow, Storage: Value, "
                               "Value: {Type: int, Value: 3}}, {ID: 2, Name: Wave Asset, Type: Object, Storage: Value, Value: ";
    // A pin whose type or value type disagrees with the registry fails the whole document. An
    // integer 2 on a Float pin is refused too, not converted to 2.0. An unknown category is
    // milder: it is logged and the read still returns true.
    const Case cases[] = {
        { "Object on an AudioAsset pin", player + "{Type: Object, Value: {ClassName: AudioAsset, Value: 12}}}, {ID: 3, Name: Start Time, Type: Float}]}", true,
          nullptr },
        { "Object on a Float pin",
          "{ID: 5, Category: Math, Name: Add (Float), Inputs: [{ID: 6, Name: Value1, Type: Object, Storage: Value}, {ID: 7, Name: Value2}]}",
          false, "Pin type of the deserialized Node Pin (Add (Float) - 'Value1' (AudioAsset)) does not match" },
        { "Float stored as integer",
          "{ID: 5, Category: Math, Name: Add (Float), Inputs: [{ID: 6, Name: Value1, Type: Float, Storage: Value, Value: {Type: int, Value: 2}}, "
          "{ID: 7, Name: Value2}]}",
          false, "Value type of the deserialized Node Pin (Add (Float) - 'Value1') does not match" },
        { "unknown category", "{ID: 5, Category: Nowhere, Name: Thing}", true, "SpawnNodeStatic() - Category Nowhere does not exist" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        LogCapture log;
        Ref<SoundGraphAsset> asset;
        EXPECT_EQ(ReadOne(c.Entry, asset), c.Read);
        // Even a refused read hands back an asset, so the checks on its nodes can follow.
        ASSERT_TRUE(asset);
        if (c.Logged) {
            // Looks in both the captured log and the console text, as the expected messages do not
            // all arrive by the same way.
            EXPECT_TRUE(log.Contains(c.Logged) || log.ConsoleText().find(c.Logged) != std::string::npos) << log.Text();
        }
        if (!c.Read) {
            // The node that failed must not be left behind half read.
            EXPECT_TRUE(asset->Nodes.empty());
            EXPECT_NE(log.ConsoleText().find("critical: "), std::string::npos) << log.ConsoleText();
        }
    }

    // The Flow pin keeps its own value; the asset pin takes the stored reference.
    Ref<SoundGraphAsset> asset;
    ASSERT_TRUE(ReadOne(cases[0].Entry, asset));
    ASSERT_EQ(asset->Nodes.size(), 1u);
    EXPECT_TRUE(asset->Nodes[0]->Inputs[0]->Value.IsObjectWithClassName("TSGFlow"));
    EXPECT_EQ(Utils::GetAssetHandleFromValue(asset->Nodes[0]->Inputs[2]->Value), AssetHandle(12));
}

TEST_F(SoundGraphAssetTest, LocalVariableNodesComeFromTheSets)
{
    LogCapture log;
    Ref<SoundGraphAsset> asset;
    // The node's name, Gain, is matched by a member of the LocalVariables set in the same
    // document, which is where such a node gets its definition.
    ASSERT_TRUE(m_Serializer.DeserializeFromYAML(
        "LocalVariables: {Type: Object, Value: {ClassName: PropertySet, Members: {Gain: {Type: float, Value: 0.5}}}}\n"
        "Nodes:\n  - {ID: 8, Category: Local Variable, Name: Gain, Inputs: [], Outputs: [{ID: 9, Name: Gain, Type: Float, Storage: Value, "
        "Value: {Type: float, Value: 0.5}}]}\nLinks: []\n",
        asset))
        << log.ConsoleText();
    ASSERT_EQ(asset->Nodes.size(), 1u);
    EXPECT_EQ(asset->Nodes[0]->Name, "Gain");
    // The pin takes the stored ID, which links in a document need in order to find their pins
    // again.
    EXPECT_EQ(asset->Nodes[0]->Outputs[0]->ID, 9u);
}

TEST_F(SoundGraphAssetTest, CachedPrototypeIsFoundOnBothRoads)
{
    WriteCacheFile("sound_graph_cache_walk", "walk");
    // The prefix "sound_graph_cache_" is added unless the name already begins with it.
    // "sound_graph_cache_walk" is used unchanged, but "my_sound_graph_cache_x" has the prefix only
    // in the middle and so still gets one in front.
    WriteCacheFile("sound_graph_cache_my_sound_graph_cache_x", "x");
    for (const char* cached : { "sound_graph_cache_walk", "my_sound_graph_cache_x" }) {
        SCOPED_TRACE(cached);
        const std::string text = std::string("Nodes: []\nLinks: []\nCachedPrototype: ") + cached + "\n";
        const std::vector<uint8_t> expected = Form(Voice(std::string(cached) == "sound_graph_cache_walk" ? "walk" : "x"));

        // The file road compiles the empty graph first, which fails; the cached one still comes along.
        LogCapture log;
        Ref<Asset> loaded;
        ASSERT_TRUE(m_Serializer.TryLoadData(Metadata(61, "Walk.sound_graph", text), loaded));
        EXPECT_EQ(Form(loaded.As<SoundGraphAsset>()->Prototype), expected);
        // Both compile errors are logged under the file name, yet the load above returned true.
        EXPECT_TRUE(log.Contains("Sound graph 'Walk.sound_graph': 'Play' of Input Action is not linked")) << log.Text();
        EXPECT_TRUE(log.Contains("Sound graph 'Walk.sound_graph': no Output Audio node")) << log.Text();

        Buffer buffer;
        {
            MemoryStreamWriter writer(buffer, 4096);
            writer.WriteString(text);
        }
        // The buffer has 4096 bytes, but the record is only the eight-byte length and the text, so
        // the unused rest is cut off. The copy also allows the buffer to be released before
        // reading.
        std::vector<uint8_t> record(buffer.Data, buffer.Data + 8 + text.size());
        buffer.Release();
        MemoryStreamReader reader(record);
        Ref<Asset> unpacked = m_Serializer.DeserializeFromAssetPack(reader, { 0, record.size(), AssetType::SoundGraphSound });
        ASSERT_TRUE(unpacked);
        EXPECT_EQ(Form(unpacked.As<SoundGraphAsset>()->Prototype), expected);
    }
}

TEST_F(SoundGraphAssetTest, AReloadKeepsThePrototypeWhenTheCacheFileIsGone)
{
    WriteCacheFile("sound_graph_cache_walk", "walk");
    // The name has no prefix here, so the lookup goes to the file "sound_graph_cache_walk" written
    // above.
    const AssetMetadata metadata = Metadata(62, "Walk.sound_graph", "CachedPrototype: walk\n");
    Ref<Asset> loaded;
    ASSERT_TRUE(m_Serializer.TryLoadData(metadata, loaded));
    const Ref<SoundGraph::Prototype> first = loaded.As<SoundGraphAsset>()->Prototype;
    ASSERT_TRUE(first);
    std::filesystem::remove(m_Project.Directory() / "Cache" / "SoundGraph" / "sound_graph_cache_walk");
    // The old asset is passed in as the starting value, which is how the load can reach the
    // earlier prototype once the cache file is gone.
    Ref<Asset> reloaded = loaded;
    ASSERT_TRUE(m_Serializer.TryLoadData(metadata, reloaded));
    EXPECT_NE(reloaded.Raw(), loaded.Raw());
    // Compares pointers, not content: the new asset shares the very same prototype. Both loaded
    // and first still hold references, so the address cannot have been reused.
    EXPECT_EQ(reloaded.As<SoundGraphAsset>()->Prototype.Raw(), first.Raw());
}

TEST_F(SoundGraphAssetTest, PackRecordIsTheDocumentText)
{
    Ref<SoundGraphAsset> asset;
    ASSERT_TRUE(m_Serializer.DeserializeFromYAML(ReadFile(std::string(TV_TEST_DATA_DIR) + "/Walk.sound_graph"), asset));
    const AssetHandle handle = AssetManager::AddMemoryOnlyAsset(asset);
    Buffer buffer;
    std::vector<uint8_t> record;
    {
        MemoryStreamWriter writer(buffer, 1 << 16);
        // Puts something ahead of the record, so its offset is not 0: eight bytes of length and
        // four characters make the 12 expected below.
        writer.WriteString("lead");
        AssetSerializationInfo info;
        ASSERT_TRUE(m_Serializer.SerializeToAssetPack(handle, writer, info));
        EXPECT_EQ(info.Offset, 12u);
        // Keeps the leading string as well, because info.Offset counts from the start of the
        // stream.
        record.assign(buffer.Data, buffer.Data + info.Offset + info.Size);
    }
    buffer.Release();
    const std::string text = m_Serializer.SerializeToYAML(asset);
    uint64_t length = 0;
    // The record's own length field sits at 12 to 19 and the text starts at 20.
    std::memcpy(&length, record.data() + 12, 8);
    EXPECT_EQ(length, text.size());
    EXPECT_EQ(std::string(record.begin() + 20, record.end()), text);

    MemoryStreamReader reader(record);
    Ref<Asset> unpacked = m_Serializer.DeserializeFromAssetPack(reader, { 12, record.size() - 12, AssetType::SoundGraphSound });
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(m_Serializer.SerializeToYAML(unpacked.As<SoundGraphAsset>()), text);
    // A record cut short inside its entry reads nothing.
    MemoryStreamReader shortReader(record);
    // The bytes are all present, but the entry claims only 30: after the length field that leaves
    // 22 for a longer text. The entry's size is therefore the limit, not the end of the data.
    EXPECT_FALSE(m_Serializer.DeserializeFromAssetPack(shortReader, { 12, 30, AssetType::SoundGraphSound }));
}

TEST_F(SoundGraphAssetTest, AFailedSaveKeepsTheOldFile)
{
    const AssetMetadata metadata = Metadata(63, "Kept.sound_graph", "GraphState: old\n");
    const std::filesystem::path path = m_Project.AssetDirectory() / "Kept.sound_graph";
    // A directory with the temporary file's name makes opening that file fail, which forces the
    // save to stop before it touches the real one.
    std::filesystem::create_directories(path.string() + ".tmp");
    Ref<SoundGraphAsset> asset = Ref<SoundGraphAsset>::Create();
    asset->GraphState = "new";
    LogCapture log;
    m_Serializer.Serialize(metadata, asset);
    EXPECT_NE(log.ConsoleText().find("Failed to open SoundGraph asset file for writing: " + path.string()), std::string::npos)
        << log.ConsoleText();
    EXPECT_EQ(ReadFile(path), "GraphState: old\n");

    // With the directory out of the way the same save goes through, and the temporary file must
    // not remain afterwards.
    std::filesystem::remove(path.string() + ".tmp");
    m_Serializer.Serialize(metadata, asset);
    EXPECT_NE(ReadFile(path).find("GraphState: new"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

TEST_F(SoundGraphAssetTest, PropertyNodesRefuseEmptyValues)
{
    Ref<SoundGraphAsset> asset = Ref<SoundGraphAsset>::Create();
    // The property exists in both sets but holds an empty value, so the lookup by name succeeds
    // and only the value can be the reason for refusing.
    asset->GraphInputs.SetValue("Nothing", Value());
    asset->LocalVariables.SetValue("Nothing", Value());
    LogCapture log;
    EXPECT_EQ(SoundGraph::SpawnGraphPropertyNode(*asset, "Nothing", PropertyKind::Input), nullptr);
    EXPECT_TRUE(log.Contains("invalid Graph Property value to spawn Graph Property node. Property name Nothing")) << log.Text();
    // A local variable getter is spawned even from an empty value, unlike the input node above.
    // The returned node is a raw pointer that the caller owns, so it is put into a unique_ptr.
    std::unique_ptr<Node> getter(SoundGraph::SpawnGraphPropertyNode(*asset, "Nothing", PropertyKind::LocalVariable, true));
    EXPECT_TRUE(getter);
}

} // namespace

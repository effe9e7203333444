/*
 * Compiles sound graph documents into prototypes and compares them with the wired voice fixture. A
 * Document builds the graph in memory, and CompileDocument turns it into either a prototype or a
 * list of problems. The tests at the end take the longer way: a project file goes through the
 * asset importer, which has it compiled and the result stored in the cache directory. A failed
 * compile still loads the asset, but marks it so that it cannot be packed.
 */
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/AssetFixtures.h"
#include "Support/AudioAnalysis.h"
#include "Support/LogCapture.h"
#include "Support/SoundGraphFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/SoundGraph/SoundGraphCache.h"
#include "Tovin/SoundGraph/SoundGraphCompiler.h"
#include "Tovin/SoundGraph/SoundGraphPropertyNodes.h"
#include "Tovin/SoundGraph/SoundGraphSerializer.h"

using namespace Tovin;
using namespace Tovin::Testing;
using GraphValue::Value;

namespace {

// A sound graph document made in code: nodes from the registry numbered from 1, pins from 1001, links by pin
// names.
class Document {
public:
    Node* Add(std::string_view category, std::string_view name)
    {
        Node* node = SoundGraph::SpawnNodeStatic(category, name);
        return Keep(node);
    }
    // The asset needs the property before its node is made, so callers use SetValue first. For a
    // local variable, getter true gives a node that reads it and false one that writes it.
    Node* Property(std::string_view name, PropertyKind kind, std::optional<bool> getter = std::nullopt)
    {
        return Keep(SoundGraph::SpawnGraphPropertyNode(*Asset, name, kind, getter));
    }
    void Link(Node* from, std::string_view output, Node* to, std::string_view input)
    {
        // A link holds two pin IDs, the output first, so both nodes must have been numbered by
        // Keep already.
        Asset->Links.emplace_back(Find(from->Outputs, output)->ID, Find(to->Inputs, input)->ID);
    }
    static Pin* Find(const std::vector<Pin*>& pins, std::string_view name)
    {
        for (Pin* pin : pins)
            if (pin->Name == name)
                return pin;
        // A wrong name fails the test but still gives back a pin, so callers need no null check.
        // The list must not be empty.
        ADD_FAILURE() << "no pin " << name;
        return pins.front();
    }

    SoundGraph::CompileResult Compile(std::string_view file = "Voice.sound_graph") const { return SoundGraph::CompileDocument(*Asset, file); }

    Ref<SoundGraphAsset> Asset = Ref<SoundGraphAsset>::Create();

private:
    // Replaces the IDs the node was spawned with by counted ones, inputs before outputs, and ties
    // the pins to the node. Fixed numbers let a test compare compiled bytes and look nodes up by
    // ID.
    Node* Keep(Node* node)
    {
        node->ID = m_NextNode++;
        for (auto* pins : { &node->Inputs, &node->Outputs })
            for (Pin* pin : *pins) {
                pin->ID = m_NextPin++;
                pin->NodeID = node->ID;
            }
        Asset->Nodes.push_back(node);
        return node;
    }

    uint64_t m_NextNode = 1, m_NextPin = 1001;
};

// The runtime's wired voice as a document: Sine (1), AD Envelope (2), Multiply (Audio) (3), Input Action (4),
// Output Audio (5).
Document VoiceDocument()
{
    Document d;
    Node* sine = d.Add("Generators", "Sine");
    Node* envelope = d.Add("Envelope", "AD Envelope");
    // Set to the values of the wired voice, because the compiled defaults have to match it byte
    // for byte.
    Document::Find(envelope->Inputs, "Attack Time")->Value = Value(0.01f);
    Document::Find(envelope->Inputs, "Decay Time")->Value = Value(0.5f);
    Node* multiply = d.Add("Math", "Multiply (Audio)");
    // Input Action and Output Audio are the graph's ends and get no prototype node: the five nodes
    // and five links here compile to three nodes and five connections.
    Node* play = d.Add("Base", "Input Action");
    Node* output = d.Add("Base", "Output Audio");
    d.Link(sine, "Sine", multiply, "Value");
    d.Link(envelope, "Out Envelope", multiply, "Multiplier");
    d.Link(multiply, "Out", output, "Left");
    d.Link(multiply, "Out", output, "Right");
    d.Link(play, "Play", envelope, "Trigger");
    return d;
}

// Sets the same ID on both sides of a comparison, so that the bytes differ only where the graphs
// do. Ref shares the object, so the caller's prototype keeps the new ID.
std::vector<uint8_t> FormWithID(Ref<SoundGraph::Prototype> prototype, UUID id)
{
    prototype->ID = id;
    return WriteSoundPrototype(*prototype);
}

// The reference points into the prototype, which must outlive it. A missing ID throws, so the test
// fails there instead of going on with a wrong node.
const SoundGraph::PrototypeNode& NodeOf(const SoundGraph::Prototype& prototype, UUID id)
{
    for (const SoundGraph::PrototypeNode& node : prototype.Nodes)
        if (node.ID == id)
            return node;
    throw std::runtime_error("no such node");
}

} // namespace

TEST(SoundGraphCompile, TheVoiceCompilesToTheWiredVoice)
{
    const SoundGraph::CompileResult result = VoiceDocument().Compile();
    ASSERT_TRUE(result.Compiled) << (result.Problems.empty() ? "" : result.Problems.front());
    EXPECT_EQ(FormWithID(result.Compiled, 42), FormWithID(VoicePrototype(), 42));

    const std::vector<float> samples = PlayLeft(result.Compiled, 48000);
    ASSERT_EQ(samples.size(), 48000u);
    EXPECT_NEAR(PeakFrequency(samples, 1, 0, 48000, 220.0, 880.0), 440.0, 1.0);
}

TEST(SoundGraphCompile, GraphInputsDefaultsAndTheOtherEnds)
{
    Document d = VoiceDocument();
    // The space is dropped on compiling: "Base Frequency" becomes the endpoint BaseFrequency.
    d.Asset->GraphInputs.SetValue("Base Frequency", Value(440.0f));
    d.Asset->LocalVariables.SetValue("Gain", Value(0.5f));
    Node* frequency = d.Property("Base Frequency", PropertyKind::Input);
    d.Link(frequency, "Base Frequency", d.Asset->Nodes[0], "Frequency");
    Node* player = d.Add("Base", "Wave Player");
    Node* finished = d.Add("Base", "On Finished");
    d.Link(player, "On Finish", finished, "On Finished");
    Node* gain = d.Property("Gain", PropertyKind::LocalVariable, true);
    Node* scale = d.Add("Math", "Multiply (Float)");
    d.Link(gain, "Gain", scale, "Value");
    d.Add("Utility", "Comment");

    const SoundGraph::CompileResult result = d.Compile();
    ASSERT_TRUE(result.Compiled) << (result.Problems.empty() ? "" : result.Problems.front());
    const SoundGraph::Prototype& prototype = *result.Compiled;
    ASSERT_EQ(prototype.Inputs.size(), 1u);
    EXPECT_EQ(prototype.Inputs[0].EndpointID, Identifier("BaseFrequency"));
    EXPECT_EQ(prototype.Inputs[0].DefaultValue, Value(440.0f));
    ASSERT_EQ(prototype.LocalVariables.size(), 1u);
    EXPECT_EQ(prototype.LocalVariables[0].EndpointID, Identifier("Gain"));

    // All five fields have to match, so the right endpoints under a wrong kind do not count. Node
    // 0 is the graph itself.
    auto has = [&](int32_t kind, UUID source, std::string_view from, UUID destination, std::string_view to) {
        for (const SoundGraph::PrototypeConnection& c : prototype.Connections)
            if (c.Kind == kind && c.SourceNode == source && c.SourceEndpoint == Identifier(from) && c.DestinationNode == destination &&
                c.DestinationEndpoint == Identifier(to))
                return true;
        return false;
    };
    // Kind 2 feeds a graph input to a node, kind 5 takes a node's event to a graph event, and kind
    // 6 reads a local variable.
    EXPECT_TRUE(has(2, 0, "BaseFrequency", 1, "Frequency"));
    EXPECT_TRUE(has(5, player->ID, "OnFinish", 0, "OnFinished"));
    EXPECT_TRUE(has(6, 0, "Gain", scale->ID, "Value"));
    // The linked frequency has no default any more; the comment is gone.
    EXPECT_EQ(NodeOf(prototype, 1).DefaultValues.size(), 1u);
    // The voice's three processors, the Wave Player and Multiply (Float) make five. The property
    // nodes and On Finished appear as connections instead.
    EXPECT_EQ(prototype.Nodes.size(), 5u);

    struct Default {
        const char* Endpoint;
        Value Expected;
    };
    // The player's pins were left as spawned, and the compiler still writes a default for these
    // four, in this order.
    const Default defaults[] = { { "WaveAsset", Value(int64_t(0)) }, { "StartTime", Value(0.0f) }, { "Loop", Value(false) },
                                 { "NumberOfLoops", Value(int32_t(-1)) } };
    const SoundGraph::PrototypeNode& wave = NodeOf(prototype, player->ID);
    EXPECT_EQ(wave.TypeID, Identifier("WavePlayer"));
    ASSERT_EQ(wave.DefaultValues.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(defaults[i].Endpoint);
        EXPECT_EQ(wave.DefaultValues[i].EndpointID, Identifier(defaults[i].Endpoint));
        EXPECT_EQ(wave.DefaultValues[i].DefaultValue, defaults[i].Expected);
    }
}

// Audio, enumeration and wave values reach the processors as the plain numbers they read.
TEST(SoundGraphCompile, DefaultsTakeTheRuntimeForm)
{
    // The three nodes added below are not linked to anything. They compile all the same, so their
    // defaults can be read from the prototype.
    Document d = VoiceDocument();
    Node* noise = d.Add("Generators", "Noise");
    // The pin holds an object whose Value member is the number; the prototype must hold the bare
    // integer.
    Document::Find(noise->Inputs, "Type")->Value["Value"].Set(int32_t(2));
    Node* add = d.Add("Math", "Add (Audio)");
    Document::Find(add->Inputs, "Value1")->Value = Nodes::ToPinValue(SoundGraph::SGTypes::TSGAudio { 0.25f });
    Node* get = d.Add("Array", "Get (Wave)");
    Value waves = GraphValue::CreateEmptyArray();
    waves.AddArrayElement(Nodes::ToPinValue(UUID(7)));
    // This handle does not fit in 32 bits: cut short, 0x100000002 would read back as 2.
    waves.AddArrayElement(Nodes::ToPinValue(UUID(0x100000002ull)));
    Document::Find(get->Inputs, "Array")->Value = waves;

    const SoundGraph::CompileResult result = d.Compile();
    ASSERT_TRUE(result.Compiled) << (result.Problems.empty() ? "" : result.Problems.front());
    const SoundGraph::PrototypeNode& n = NodeOf(*result.Compiled, noise->ID);
    EXPECT_EQ(n.DefaultValues[1].EndpointID, Identifier("Type"));
    EXPECT_EQ(n.DefaultValues[1].DefaultValue, Value(int32_t(2)));
    EXPECT_EQ(NodeOf(*result.Compiled, add->ID).DefaultValues[0].DefaultValue, Value(0.25f));
    const Value& array = NodeOf(*result.Compiled, get->ID).DefaultValues[0].DefaultValue;
    ASSERT_EQ(array.Size(), 2u);
    EXPECT_EQ(array[0u].GetInt64(), 7);
    EXPECT_EQ(array[1u].GetInt64(), 0x100000002ll);
}

TEST(SoundGraphCompile, ProblemsAreAllReported)
{
    struct Case {
        const char* What;
        std::function<void(Document&)> Change;
        std::vector<std::string> Problems;
    };
    auto without = [](std::string_view name) {
        return [name](Document& d) {
            // The nodes are plain pointers, so an erased one is deleted here, after its name has
            // been read. Links to its pins stay in the asset, and the expected lists show that
            // they add no problems of their own.
            std::erase_if(d.Asset->Nodes, [name](Node* node) {
                const bool match = node->Name == name;
                if (match)
                    delete node;
                return match;
            });
        };
    };
    const std::string prefix = "Sound graph 'Voice.sound_graph': ";
    const Case cases[] = {
        { "no play", without("Input Action"), { prefix + "'Play' of Input Action is not linked" } },
        { "no output", without("Output Audio"), { prefix + "no Output Audio node" } },
        { "both", [&](Document& d) { without("Input Action")(d); without("Output Audio")(d); },
          { prefix + "'Play' of Input Action is not linked", prefix + "no Output Audio node" } },
        { "loop",
          [](Document& d) {
              Node* a = d.Add("Math", "Add (Float)");
              Node* b = d.Add("Math", "Subtract (Float)");
              d.Link(a, "Out", b, "Value1");
              d.Link(b, "Out", a, "Value1");
          },
          { prefix + "nodes 'Add (Float)' and 'Subtract (Float)' feed each other" } },
        { "empty array", [](Document& d) { d.Add("Array", "Get (Float)"); }, { prefix + "node 'Get (Float)' input 'Array' has no link and no value" } },
        { "variable written",
          [](Document& d) {
              // The variable has to exist before its node is made. Nodes[2] is the Multiply
              // (Audio), whose output is linked into the writing node.
              d.Asset->LocalVariables.SetValue("Gain", Value(0.5f));
              d.Link(d.Asset->Nodes[2], "Out", d.Property("Gain", PropertyKind::LocalVariable, false), "Gain");
          },
          { prefix + "local variable 'Gain' is written by a link; sound graphs only read local variables" } },
        { "graph output",
          [](Document& d) {
              d.Asset->GraphOutputs.SetValue("Level", Value(0.0f));
              d.Property("Level", PropertyKind::Output);
          },
          { prefix + "graph output 'Level' is not supported; a sound graph outputs Left and Right" } },
        { "no processor",
          [](Document& d) {
              // Made directly and not through Add, because the case needs a node whose name no
              // processor answers to.
              Node* stray = new SoundGraph::SGTypes::SGNode("Stray", glm::vec4(1.0f));
              stray->Category = "Math";
              d.Asset->Nodes.push_back(stray);
          },
          { prefix + "node 'Stray' (Math) has no processor" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Document d = VoiceDocument();
        c.Change(d);
        const SoundGraph::CompileResult result = d.Compile();
        EXPECT_FALSE(result.Compiled);
        // Whole lists are compared, so an extra problem, a missing one or another order fails the
        // case. The case "both" shows that the compiler goes on after its first problem.
        EXPECT_EQ(result.Problems, c.Problems);
    }
}

// A chain far deeper than a call stack would allow compiles, producers first.
TEST(SoundGraphCompile, ALongChainCompiles)
{
    Document d = VoiceDocument();
    std::vector<Node*> chain;
    for (int i = 0; i < 50000; ++i)
        chain.push_back(d.Add("Math", "Add (Float)"));
    // Links run against the order of creation: the last node feeds the one before it, down to
    // chain[0]. Keeping the document's order would put consumers first. The loop ends at 1 because
    // each step reaches back to i - 1.
    for (size_t i = chain.size() - 1; i > 0; --i)
        d.Link(chain[i], "Out", chain[i - 1], "Value1");
    const SoundGraph::CompileResult result = d.Compile();
    ASSERT_TRUE(result.Compiled);
    // 50000 chain nodes and the voice's three. The voice takes indexes 0 to 2, so index 3 has to
    // be the first producer, chain.back(), and the last place goes to chain.front(), which feeds
    // nothing.
    ASSERT_EQ(result.Compiled->Nodes.size(), 50003u);
    EXPECT_EQ(result.Compiled->Nodes[3].ID, chain.back()->ID);
    EXPECT_EQ(result.Compiled->Nodes.back().ID, chain.front()->ID);
}

// Gives each test a project of its own, made the active one, with the sound graph serializer
// installed before anything is loaded.
class SoundGraphCompileLoad : public ::testing::Test {
protected:
    SoundGraphCompileLoad() : m_Active(m_Project) { SoundGraphGraphSerializer::Install(); }

    AssetMetadata Metadata(AssetHandle handle, const std::string& file, const std::string& text)
    {
        // The import reads the file from the project, so it is written before the metadata that
        // names it is handed out.
        m_Project.Write(file, text);
        AssetMetadata metadata;
        metadata.Handle = handle;
        metadata.Type = AssetType::SoundGraphSound;
        metadata.FilePath = file;
        return metadata;
    }
    // SoundGraphCache makes the file name, so the tests follow its prefix. The argument is the
    // graph's CachedPrototype name, not the name of the document file.
    std::filesystem::path CacheFile(const std::string& name) const
    {
        return m_Project.Directory() / "Cache" / "SoundGraph" / SoundGraphCache::MakeFileName(name);
    }

    // m_Active is built from m_Project, so m_Project has to be declared first; it is then also
    // destroyed after m_Active.
    TestProject m_Project;
    ActiveEditorProject m_Active;
    SoundGraphGraphSerializer m_Serializer;
};

TEST_F(SoundGraphCompileLoad, TheFileRoadStoresTheCompiledGraph)
{
    const std::string text = ReadTextFile(std::string(TV_TEST_DATA_DIR) + "/Voice.sound_graph");
    LogCapture log;
    Ref<Asset> loaded;
    ASSERT_TRUE(AssetImporter::TryLoadData(Metadata(71, "Voice.sound_graph", text), loaded));
    const Ref<SoundGraph::Prototype> prototype = loaded.As<SoundGraphAsset>()->Prototype;
    ASSERT_TRUE(prototype) << log.Text();
    EXPECT_TRUE(log.Contains("[SoundGraph] Compiling graph...")) << log.Text();
    EXPECT_TRUE(log.Contains("[SoundGraph] Graph has been compiled into Cache/SoundGraph/sound_graph_cache_voice (3 nodes, 5 connections)."))
        << log.Text();
    ASSERT_TRUE(std::filesystem::exists(CacheFile("voice")));
    // A second cache on the same directory reads the file back, so the check rests on what was
    // stored and not on the prototype in memory.
    SoundGraphCache cache(8);
    cache.SetCacheDirectory(CacheFile("voice").parent_path());
    Ref<SoundGraph::Prototype> read = cache.ReadPrototype("voice");
    ASSERT_TRUE(read);
    // This comparison includes the prototype's own ID, so it has to come before FormWithID
    // overwrites that ID with 42.
    EXPECT_EQ(WriteSoundPrototype(*read), WriteSoundPrototype(*prototype));
    EXPECT_EQ(FormWithID(prototype, 42), FormWithID(VoicePrototype(), 42));
}

TEST_F(SoundGraphCompileLoad, WithoutACachedPrototypeNothingCompiles)
{
    std::string text = ReadTextFile(std::string(TV_TEST_DATA_DIR) + "/Voice.sound_graph");
    // Cutting the text before the key leaves the same graph without a cache name, so the missing
    // name alone explains why nothing is compiled.
    text = text.substr(0, text.find("CachedPrototype:"));
    LogCapture log;
    Ref<Asset> loaded;
    ASSERT_TRUE(AssetImporter::TryLoadData(Metadata(72, "Plain.sound_graph", text), loaded));
    EXPECT_TRUE(log.Contains("[SoundGraph] Sound graph 'Plain.sound_graph' names no cached prototype; it is not compiled and cannot be played"))
        << log.Text();
    EXPECT_FALSE(log.Contains("Compiling graph"));
    EXPECT_FALSE(loaded.As<SoundGraphAsset>()->Prototype);
    // A graph that was not meant to compile is no failure, so the flag stays false; the broken
    // graph below sets it.
    EXPECT_FALSE(loaded.As<SoundGraphAsset>()->NotCompiled);
    EXPECT_FALSE(std::filesystem::exists(CacheFile("voice")));
}

TEST_F(SoundGraphCompileLoad, ABrokenGraphLogsItsProblemsAndIsNotPacked)
{
    LogCapture log;
    Ref<Asset> loaded;
    // The graph is empty but names a cached prototype, so a compile is tried. Loading still
    // succeeds, and the failure shows in the log and in NotCompiled.
    ASSERT_TRUE(AssetImporter::TryLoadData(Metadata(73, "Broken.sound_graph", "Nodes: []\nLinks: []\nCachedPrototype: broken\n"), loaded));
    EXPECT_TRUE(log.Contains("[SoundGraph] Sound graph 'Broken.sound_graph': 'Play' of Input Action is not linked")) << log.Text();
    EXPECT_TRUE(log.Contains("[SoundGraph] Sound graph 'Broken.sound_graph': no Output Audio node")) << log.Text();
    Ref<SoundGraphAsset> asset = loaded.As<SoundGraphAsset>();
    EXPECT_TRUE(asset->NotCompiled);
    EXPECT_FALSE(std::filesystem::exists(CacheFile("broken")));
    // The flag belongs to the loaded asset and must not reach the saved file.
    EXPECT_EQ(m_Serializer.SerializeToYAML(asset).find("NotCompiled"), std::string::npos);

    // SerializeToAssetPack takes a handle and not the asset, so the asset is registered in memory
    // first.
    const AssetHandle handle = AssetManager::AddMemoryOnlyAsset(asset);
    Buffer buffer;
    {
        // The writer works on buffer, so its block ends before the buffer is released.
        MemoryStreamWriter writer(buffer, 4096);
        AssetSerializationInfo info;
        EXPECT_FALSE(m_Serializer.SerializeToAssetPack(handle, writer, info));
    }
    buffer.Release();
    EXPECT_NE(log.ConsoleText().find("did not compile; it cannot be packed"), std::string::npos) << log.ConsoleText();
}

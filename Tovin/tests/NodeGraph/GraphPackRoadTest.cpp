/*
 * Takes graph assets through an asset pack and back, and checks what is carried, what is dropped
 * and how damaged entries fail. A test puts an asset into HoldingManager under a handle, WritePack
 * lets the matching serializer find it there and write its compiled prototype, and AssetPack loads
 * the result. Only the prototype makes the trip: the editor's nodes, links and properties come
 * back as in a new asset. The fixture installs the importer, project and manager before each test
 * and removes them afterwards, because they are shared global state.
 */
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "Asset/StubAssetManager.h"
#include "PackTools/PackWriter.h"
#include "Support/ByteBuilder.h"
#include "Support/LogCapture.h"
#include "Support/PrototypeFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/MotionAsset.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"
#include "Tovin/Editor/NodeGraphEditor/AnimationGraph/AnimationGraphAssetSerializer.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionAssetSerializer.h"
#include "Tovin/NodeGraph/MotionGraphAsset.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphAssetSerializer.h"
#include "Tovin/NodeGraph/GraphPrototypeSerializer.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Asset/AssetPack.h"
#include "Tovin/Serialization/FileStream.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

using namespace Tovin;

namespace {
    constexpr AssetHandle SceneHandle = 500;
    constexpr AssetHandle GraphHandle = 22022;

    // Serves the assets the test puts in it.
    class HoldingManager : public Testing::StubAssetManager<> {
    public:
        // A handle without an asset gives null, which stands for an asset that is not loaded.
        Ref<Asset> GetAsset(AssetHandle handle) override
        {
            auto it = Assets.find(handle);
            return it != Assets.end() ? it->second : nullptr;
        }
        // Only records the handle, so a test can see which reload was asked for without one taking
        // place.
        void ReloadDataAsync(AssetHandle handle) override { Reloads.push_back(handle); }
        std::map<AssetHandle, Ref<Asset>> Assets;
        std::vector<AssetHandle> Reloads;
    };

    class GraphPackRoad : public testing::Test {
    protected:
        void SetUp() override
        {
            AssetImporter::Init();
            Project::SetActiveProject(Ref<Project>::Create());
            Project::SetActiveAssetManager(m_Manager);
        }
        // Undoes SetUp in reverse order, so no test leaves its manager or project active for the
        // next one.
        void TearDown() override
        {
            Project::SetActiveAssetManager(nullptr);
            Project::SetActiveProject(nullptr);
            AssetImporter::Shutdown();
        }

        // Expects the asset to be in m_Manager under this handle already, because the serializer
        // gets only the handle and looks the asset up. A failed write is reported with EXPECT,
        // since ASSERT cannot be used in a function that returns a value.
        std::filesystem::path WritePack(AssetHandle handle, AssetType type)
        {
            PackWriter writer;
            writer.AddScene(SceneHandle, "Scene: Graphs");
            writer.AddAsset({ SceneHandle }, handle, type, 0, [this, handle, type](StreamWriter& stream, AssetSerializationInfo& info) {
                // The cast gives both branches of the conditional a common type; the two
                // serializer classes would not convert to each other.
                const AssetSerializer& serializer = type == AssetType::MotionGraph ? static_cast<const AssetSerializer&>(m_Motion) : m_Animation;
                return serializer.SerializeToAssetPack(handle, stream, info);
            });
            std::filesystem::path path = m_Directory.Path() / "AssetPack.tap";
            EXPECT_TRUE(writer.Write(path, 1)) << writer.GetError();
            return path;
        }

        Ref<HoldingManager> m_Manager = Ref<HoldingManager>::Create();
        MotionGraphAssetSerializer m_Motion;
        AnimationGraphAssetSerializer m_Animation;
        Testing::TempDirectory m_Directory;
    };

    // Holds for both kinds of graph asset, new or loaded from a pack: the property sets are not
    // allocated, and the only graph is an empty root under key 0.
    template <typename TAsset>
    void ExpectOnlyThePrototype(const TAsset& asset)
    {
        EXPECT_FALSE(asset.GraphInputs.IsAllocated());
        EXPECT_FALSE(asset.GraphOutputs.IsAllocated());
        EXPECT_FALSE(asset.LocalVariables.IsAllocated());
        // ASSERT leaves only this helper, before the lookups with at(0), which would throw if the
        // root were missing.
        ASSERT_EQ(asset.Nodes.size(), 1u);
        EXPECT_TRUE(asset.Nodes.at(0).empty());
        EXPECT_TRUE(asset.Links.at(0).empty());
        EXPECT_EQ(asset.GraphState.at(0), "");
    }
}

TEST_F(GraphPackRoad, NewAssetsHoldOnlyTheEmptyRootGraph)
{
    MotionGraphAsset motion;
    ExpectOnlyThePrototype(motion);
    EXPECT_EQ(uint64_t(motion.Model), 0u);
    EXPECT_EQ(uint64_t(motion.Handle), 0u);
    EXPECT_EQ(motion.Prototype, nullptr);
    EXPECT_EQ(motion.GetAssetType(), AssetType::MotionGraph);
    AnimationGraphAsset animation;
    EXPECT_EQ(uint64_t(animation.Mesh), 0u);
    EXPECT_EQ(animation.GetAssetType(), AssetType::AnimationGraph);
}

TEST_F(GraphPackRoad, UncompiledGraphsAreNotWritten)
{
    // The first two assets are new and have no prototype, which is what counts as not compiled.
    // The third is an animation graph given to the motion serializer, so it is refused for its
    // type before its prototype matters.
    struct Case {
        Ref<Asset> Subject;
        const AssetSerializer* Serializer;
        const char* Message;
    } cases[] = {
        { Ref<MotionGraphAsset>::Create(), &m_Motion, "MotionGraph has not been successfully compiled.  Cannot serialize to AssetPack!" },
        { Ref<AnimationGraphAsset>::Create(), &m_Animation, "AnimationGraph has not been successfully compiled.  Cannot serialize to AssetPack!" },
        { Ref<AnimationGraphAsset>::Create(), &m_Motion, "Asset 22022 is not a loaded motion graph asset" },
    };
    for (const Case& c : cases) {
        m_Manager->Assets[GraphHandle] = c.Subject;
        Testing::LogCapture log;
        Buffer buffer;
        MemoryStreamWriter stream(buffer, 64);
        AssetSerializationInfo info;
        EXPECT_FALSE(c.Serializer->SerializeToAssetPack(GraphHandle, stream, info));
        // The refusal must come before the first byte is written, or the pack would hold part of a
        // record.
        EXPECT_EQ(stream.GetStreamPosition(), 0u);
        EXPECT_NE(log.ConsoleText().find(c.Message), std::string::npos) << log.ConsoleText();
        // The buffer is released by hand in each round; the checks above use EXPECT so that this
        // line is reached even when one fails.
        buffer.Release();
    }
}

TEST_F(GraphPackRoad, MotionGraphTravelsThroughThePack)
{
    std::mt19937 random(22);
    auto asset = Ref<MotionGraphAsset>::Create();
    asset->Prototype = Testing::RandomPrototype(random, 3);
    // Adds one node that surely has a sub-graph, so nesting is covered whatever the random
    // prototype contains.
    asset->Prototype->Nodes.emplace_back();
    asset->Prototype->Nodes.back().Subgraph = Testing::RandomPrototype(random, 2);
    // Set to show that the model is not part of the pack entry: it comes back as 0.
    asset->Model = 99;
    m_Manager->Assets[GraphHandle] = asset;
    std::filesystem::path path = WritePack(GraphHandle, AssetType::MotionGraph);

    Ref<AssetPack> pack = AssetPack::Load(path);
    ASSERT_TRUE(pack);
    Ref<MotionGraphAsset> loaded = pack->LoadAsset(SceneHandle, GraphHandle).As<MotionGraphAsset>();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(uint64_t(loaded->Handle), uint64_t(GraphHandle));
    ASSERT_TRUE(loaded->Prototype);
    EXPECT_TRUE(*loaded->Prototype == *asset->Prototype);
    EXPECT_EQ(uint64_t(loaded->Model), 0u);
    ExpectOnlyThePrototype(*loaded);

    // The same pack with the record's node count set to 0xFFFFFFFF.
    const AssetPackAssetInfo& info = pack->GetFile().Index.Scenes.at(SceneHandle).Assets.at(GraphHandle);
    // A prototype with the same name and lists but no nodes or connections. Its record ends in two
    // 4-byte counts, nodes and then connections, so its size minus 8 is where the node count lies
    // in the real record.
    GraphPrototype head;
    head.DebugName = asset->Prototype->DebugName;
    // The lists are moved out of the original prototype, so the comparison with the loaded one has
    // to come before this.
    head.Inputs = std::move(asset->Prototype->Inputs);
    head.Outputs = std::move(asset->Prototype->Outputs);
    head.LocalVariables = std::move(asset->Prototype->LocalVariables);
    uint64_t nodeCountOffset = info.PackedOffset + GraphPrototypeSerializer::GetSerializedSize(head) - 8;
    std::vector<uint8_t> bytes = Testing::ByteBuilder::ReadBytes(path);
    ASSERT_LT(nodeCountOffset + 4, bytes.size());
    std::memset(bytes.data() + nodeCountOffset, 0xFF, 4);
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the pack is loaded again.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    Ref<AssetPack> damaged = AssetPack::Load(path);
    // The pack itself still loads, since the damage lies inside one entry; only loading that asset
    // fails.
    ASSERT_TRUE(damaged);
    Testing::LogCapture log;
    EXPECT_FALSE(damaged->LoadAsset(SceneHandle, GraphHandle));
    std::string console = log.ConsoleText();
    size_t first = console.find("Failed to deserialize Motion graph prototype!");
    EXPECT_NE(first, std::string::npos) << console;
    // The failure must be reported once, not again by the layers above.
    EXPECT_EQ(console.find("Failed to deserialize", first + 1), std::string::npos) << console;
}

TEST_F(GraphPackRoad, AnimationGraphReadsOnlyItsEntry)
{
    auto asset = Ref<AnimationGraphAsset>::Create();
    asset->Prototype = std::make_unique<GraphPrototype>(AssetHandle(3));
    asset->Prototype->DebugName = "Walk";
    asset->Prototype->Inputs.push_back({ Identifier("Speed"), GraphValue::Value(1.5f) });
    m_Manager->Assets[GraphHandle] = asset;
    std::filesystem::path path = WritePack(GraphHandle, AssetType::AnimationGraph);
    Ref<AssetPack> pack = AssetPack::Load(path);
    ASSERT_TRUE(pack);
    Ref<AnimationGraphAsset> loaded = pack->LoadAsset(SceneHandle, GraphHandle).As<AnimationGraphAsset>();
    ASSERT_TRUE(loaded && loaded->Prototype);
    EXPECT_TRUE(*loaded->Prototype == *asset->Prototype);

    // An entry one byte short of its record: the read stops at the entry's end instead of running into the
    // bytes after it.
    AssetPackAssetInfo info = pack->GetFile().Index.Scenes.at(SceneHandle).Assets.at(GraphHandle);
    // The info is a copy, so the pack's index stays as it was. The serializer is called directly
    // below to make it use the shortened size.
    info.PackedSize -= 1;
    FileStreamReader stream(path);
    Testing::LogCapture log;
    EXPECT_FALSE(m_Animation.DeserializeFromAssetPack(stream, info));
    EXPECT_NE(log.ConsoleText().find("Failed to deserialize animation graph prototype!"), std::string::npos);
}

TEST_F(GraphPackRoad, MotionAssetsStandForTheirFiles)
{
    MotionAssetSerializer serializer;
    AssetMetadata metadata;
    metadata.Handle = 2121;
    // The file does not exist and loading still succeeds, because the asset only records where its
    // motion comes from. It keeps the file name without the folders, and Motion stays null.
    metadata.FilePath = "Motions/missing/walk.json";
    Ref<Asset> asset;
    ASSERT_TRUE(serializer.TryLoadData(metadata, asset));
    Ref<MotionAsset> motion = asset.As<MotionAsset>();
    EXPECT_EQ(motion->GetAssetType(), AssetType::Motion);
    EXPECT_EQ(uint64_t(motion->Handle), 2121u);
    EXPECT_EQ(motion->FilePath, "walk.json");
    EXPECT_EQ(uint64_t(motion->SourceHandle), 0u);
    EXPECT_EQ(motion->Motion, nullptr);
    // The dependency is 7, but the handle to reload is the motion's own, 2121.
    motion->OnDependencyUpdated(7);
    ASSERT_EQ(m_Manager->Reloads.size(), 1u);
    EXPECT_EQ(uint64_t(m_Manager->Reloads[0]), 2121u); // the motion reloads itself

    Buffer buffer;
    MemoryStreamWriter stream(buffer, 8);
    // Starts with values other than zero, so the checks can tell that the serializer left the info
    // alone. It reports success although it writes nothing.
    AssetSerializationInfo info { 5, 6 };
    EXPECT_TRUE(serializer.SerializeToAssetPack(2121, stream, info));
    EXPECT_EQ(stream.GetStreamPosition(), 0u);
    EXPECT_EQ(info.Offset, 5u);
    EXPECT_EQ(info.Size, 6u);
    buffer.Release();
    FileStreamReader reader(m_Directory.Path() / "none");
    EXPECT_FALSE(serializer.DeserializeFromAssetPack(reader, AssetPackAssetInfo {}));
}

/*
 * Checks how animation assets pass to and from YAML text: the form written, the older forms still
 * read, the input refused and the dependencies registered. The fixture makes a temporary project
 * active and fills a map-backed manager with one mesh source and one mesh over it, so that handles
 * 100 and 200 resolve. Most checks parse a string through Read and compare the getters. The last
 * two tests also go through AssetImporter, which needs the table built in SetUp and a real Assets
 * directory on disk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "Support/LogCapture.h"
#include "Support/StubAssetManager.h"
#include "Support/TestSupport.h"
#include "Tovin/Renderer/Assets/AnimationAssetSerializer.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshSource.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Serves type queries from the same map as handle lookups. Documents without a Mesh key are still
// expected to end up with mesh 200, so meshes must be findable by type and not just by handle.
class AnimationManager : public HoldingAssetManager {
public:
    std::unordered_set<AssetHandle> GetAllAssetsWithType(AssetType type) override
    {
        std::unordered_set<AssetHandle> handles;
        for (const auto& [handle, asset] : Assets)
            if (asset->GetAssetType() == type)
                handles.insert(handle);
        return handles;
    }
};

class AnimationAssetSerializerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The directories are filled in before the project becomes active, and Assets is created
        // on disk because opening a file stream does not create missing parents.
        Ref<Project> project = Ref<Project>::Create();
        project->Config.ProjectDirectory = m_Dir.Path();
        project->Config.AssetDirectory = "Assets";
        std::filesystem::create_directories(m_Dir.Path() / "Assets");
        Project::SetActiveProject(project);
        Project::SetActiveAssetManager(m_Manager);
        AssetImporter::Init();
        // Source 100 holds the clips Idle and Walk; mesh 200 is built over it.
        Ref<MeshSource> source = Ref<MeshSource>::Create();
        // The order matters: AnimationIndex 1 has to mean Walk, and 2 is the first index past the
        // end.
        source->SetAnimationNames({"Idle", "Walk"});
        source->Handle = 100;
        m_Manager->Assets[100] = source;
        Ref<Mesh> mesh = Ref<Mesh>::Create(AssetHandle(100), std::vector<uint32_t>{});
        mesh->Handle = 200;
        m_Manager->Assets[200] = mesh;
    }
    void TearDown() override
    {
        // The importer table, manager and project are global, so they are undone here in reverse
        // order to keep one test's state out of the next.
        AssetImporter::Shutdown();
        Project::SetActiveAssetManager(nullptr);
        Project::SetActiveProject(nullptr);
    }

    static AssetMetadata Metadata(const char* path)
    {
        AssetMetadata metadata;
        // Handle 50 is what the loaded asset and its dependency records are checked against. The
        // path is relative to the Assets directory.
        metadata.Handle = 50;
        metadata.Type = AssetType::Animation;
        metadata.FilePath = path;
        return metadata;
    }

    // Folds the success flag and the out parameter into one value, so a failed read gives null
    // whatever was left in the out parameter. The name "test" shows up in the error messages.
    Ref<AnimationAsset> Read(const std::string& text)
    {
        Ref<AnimationAsset> animation;
        return AnimationAssetSerializer::DeserializeFromText(text, "test", animation) ? animation : nullptr;
    }

    TempDirectory m_Dir;
    Ref<AnimationManager> m_Manager = Ref<AnimationManager>::Create();
};

} // namespace

TEST_F(AnimationAssetSerializerTest, WritesTheCurrentForm)
{
    // The float masks become flags per axis: (1, 0, 1) is written as [true, false, true]. The
    // expected text ends without a newline.
    Ref<AnimationAsset> animation =
        Ref<AnimationAsset>::Create(100, 200, "Walk", true, 2, glm::vec3(1, 0, 1), glm::vec3(0, 1, 0), false, 1.5f);
    EXPECT_EQ(AnimationAssetSerializer::SerializeToYAML(animation),
              "Animation:\n"
              "  AnimationSource: 100\n"
              "  Mesh: 200\n"
              "  AnimationName: Walk\n"
              "  ExtractRootMotion: true\n"
              "  RootBoneIndex: 2\n"
              "  RootTranslationMask: [true, false, true]\n"
              "  RootRotationMask: [false, true, false]\n"
              "  DiscardRootMotion: false\n"
              "  PlaybackSpeed: 1.5");
    const Ref<AnimationAsset> back = Read(AnimationAssetSerializer::SerializeToYAML(animation));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetRootTranslationMask(), glm::bvec3(true, false, true));
    EXPECT_FLOAT_EQ(back->GetPlaybackSpeed(), 1.5f);
}

TEST_F(AnimationAssetSerializerTest, ReadsTheCurrentAndOlderForms)
{
    const glm::bvec3 none(false), all(true);
    // Rows that must not load stop after the flag; their remaining fields are zero-initialised and
    // never read, since the loop moves on first. FilterRootMotion turns extraction on with either
    // value: false sets all axes, true takes the masks, where a lone rotation value of 1 means the
    // Y axis. A mask with two flags is dropped as a whole, yet the rest of that document still
    // loads.
    struct Case {
        const char* Name;
        std::string Text;
        bool Loads;
        const char* Clip;
        bool Extract;
        glm::bvec3 Translation, Rotation;
        float Speed;
    } cases[] = {
        {"older source and index", "Animation: {MeshSource: 100, AnimationIndex: 1}", true, "Walk", false, none, none, 1.0f},
        {"skeleton source", "Animation: {AnimationSource: 100, SkeletonSource: 100, AnimationName: Idle}", true, "Idle",
         false, none, none, 1.0f},
        {"name a sequence", "Animation: {AnimationSource: 100, Mesh: 200, AnimationName: [a]}", false},
        {"index past the names", "Animation: {MeshSource: 100, AnimationIndex: 2}", false},
        {"no source", "Animation: {Mesh: 200, AnimationName: Walk}", false},
        {"mesh not available", "Animation: {AnimationSource: 100, Mesh: 201, AnimationName: Walk}", false},
        {"no Animation", "Other: 1", false},
        {"filter off", "Animation: {MeshSource: 100, AnimationName: Walk, FilterRootMotion: false}", true, "Walk", true,
         all, all, 1.0f},
        {"filter on, float masks",
         "Animation: {MeshSource: 100, AnimationName: Walk, FilterRootMotion: true, RootTranslationMask: [1, 0, 1], "
         "RootRotationMask: 1}",
         true, "Walk", true, {true, false, true}, {false, true, false}, 1.0f},
        {"two-flag mask",
         "Animation: {AnimationSource: 100, Mesh: 200, AnimationName: Walk, RootTranslationMask: [true, true], "
         "PlaybackSpeed: 0.5}",
         true, "Walk", false, none, none, 0.5f},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row keeps the log printed on failure to that row's messages.
        LogCapture log;
        const Ref<AnimationAsset> animation = Read(c.Text);
        EXPECT_EQ(bool(animation), c.Loads) << c.Name << ": " << log.Text();
        if (!animation)
            continue;
        EXPECT_EQ(animation->GetAnimationSource(), 100u) << c.Name;
        // Holds for rows without a Mesh key too: the mesh is then found from the source.
        EXPECT_EQ(animation->GetSkeletonMesh(), 200u) << c.Name;
        EXPECT_EQ(animation->GetAnimationName(), c.Clip) << c.Name;
        EXPECT_EQ(animation->GetExtractRootMotion(), c.Extract) << c.Name;
        EXPECT_EQ(animation->GetRootTranslationMask(), c.Translation) << c.Name;
        EXPECT_EQ(animation->GetRootRotationMask(), c.Rotation) << c.Name;
        EXPECT_FLOAT_EQ(animation->GetPlaybackSpeed(), c.Speed) << c.Name;
        EXPECT_EQ(animation->GetRootBoneIndex(), 0u) << c.Name;
    }
    // An older document is saved in the current form.
    const Ref<AnimationAsset> older = Read(cases[0].Text);
    ASSERT_TRUE(older);
    const std::string saved = AnimationAssetSerializer::SerializeToYAML(older);
    EXPECT_NE(saved.find("AnimationSource: 100\n  Mesh: 200\n  AnimationName: Walk"), std::string::npos) << saved;
}

TEST_F(AnimationAssetSerializerTest, BrokenTextMemorySourcesAndUnwritableFilesAreReported)
{
    LogCapture log;
    // The first text is a YAML syntax error, the second is valid YAML but a bare scalar. Both must
    // end in the same kind of message.
    EXPECT_FALSE(Read("Animation: [unclosed"));
    EXPECT_FALSE(Read("just text"));
    EXPECT_EQ(log.Count("error: [Animation] Failed to deserialize animation asset 'test': "), 2u) << log.Text();

    // With its source marked as a memory asset the animation still loads, but the source is
    // written as 0, and that text can't be read back.
    m_Manager->Memory.insert(100);
    const Ref<AnimationAsset> idle = Read("Animation: {MeshSource: 100, AnimationIndex: 0}");
    ASSERT_TRUE(idle);
    const std::string text = AnimationAssetSerializer::SerializeToYAML(idle);
    EXPECT_NE(text.find("AnimationSource: 0\n"), std::string::npos) << text;
    EXPECT_FALSE(Read(text));

    // A directory that already has the file's name makes opening it for writing fail.
    std::filesystem::create_directories(m_Dir.Path() / "Assets" / "Taken.tanim");
    AssetImporter::Serialize(Metadata("Taken.tanim"), Ref<AnimationAsset>::Create(100, 200, "Walk"));
    EXPECT_TRUE(log.Contains("error: [Animation] Failed to serialize animation asset to file '")) << log.Text();
}

TEST_F(AnimationAssetSerializerTest, FilesLoadAndRegisterTheirDependencies)
{
    {
        // The enclosing block closes the stream, so the text is flushed to disk before the load
        // below.
        std::ofstream file(m_Dir.Path() / "Assets" / "Walk.tanim");
        file << "Animation: {AnimationSource: 100, SkeletonSource: 100, MeshSource: 7, AnimationName: Walk}";
    }
    Ref<Asset> asset;
    ASSERT_TRUE(AssetImporter::TryLoadData(Metadata("Walk.tanim"), asset));
    EXPECT_EQ(asset->Handle, 50u);
    // Old records for 50 are cleared before new ones are added. Handle 7 is registered although
    // the manager holds no such asset.
    EXPECT_EQ(m_Manager->Calls, (std::vector<std::string>{"clear 50", "+100>50", "+200>50", "+7>50"}));
}

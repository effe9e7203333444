#include <gtest/gtest.h>

#include "Support/AssetFixtures.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/AnimationAsset.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Textures 1 (a.png), 2 (bad.png, fails), 3 (invalid.png, flagged Invalid), 4 (b.png), 5 (c.png); mesh 6
// over mesh source 7 (arm.fbx).
class EditorAssetManagerTest : public testing::Test {
protected:
    // The files and the registry must exist before the manager is created over them. The log is
    // cleared last, so start-up messages do not disturb tests that compare its whole text.
    void SetUp() override
    {
        SetMainThread();
        m_Project.Write("Textures/a.png", "first");
        m_Project.Write("Textures/bad.png", "F");
        m_Project.Write("Textures/invalid.png", "I");
        m_Project.Write("Textures/b.png");
        m_Project.Write("Textures/c.png");
        m_Project.Write("Meshes/arm.tmesh");
        m_Project.Write("Meshes/arm.fbx");
        m_Project.WriteRegistry({ { 1, "Textures/a.png", "Texture" }, { 2, "Textures/bad.png", "Texture" },
                                  { 3, "Textures/invalid.png", "Texture" }, { 4, "Textures/b.png", "Texture" },
                                  { 5, "Textures/c.png", "Texture" }, { 6, "Meshes/arm.tmesh", "Mesh" },
                                  { 7, "Meshes/arm.fbx", "MeshSource" } });
        m_Editor.emplace(m_Project);
        InstallFileSerializers(m_Serializers, { AssetType::Texture, AssetType::MeshSource });
        m_Log.Clear();
    }
    void TearDown() override { m_Editor.reset(); }

    // Valid only between SetUp and TearDown, while m_Editor holds a value.
    EditorAssetManager& Manager() { return *m_Editor->Manager(); }

    TestProject m_Project;
    SerializerLog m_Serializers;
    LogCapture m_Log;
    std::optional<ActiveEditorProject> m_Editor;
};

// A mesh that names its source, as the mesh serializer builds it.
class MeshTestSerializer : public PendingAssetSerializer {
public:
    // The file is never opened: every mesh gets source 7, so changing the content of arm.tmesh has
    // no effect on the result.
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override
    {
        asset = Ref<Mesh>::Create(AssetHandle(7));
        asset->Handle = metadata.Handle;
        return true;
    }
};

// An animation of the given clip source played on the given mesh.
class AnimationTestSerializer : public PendingAssetSerializer {
public:
    // The second handle names a mesh, not a mesh source; the source has to be found through that
    // mesh.
    AnimationTestSerializer(AssetHandle source, AssetHandle mesh) : m_Source(source), m_Mesh(mesh) {}
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override
    {
        asset = Ref<AnimationAsset>::Create(m_Source, m_Mesh);
        asset->Handle = metadata.Handle;
        return true;
    }

private:
    AssetHandle m_Source;
    AssetHandle m_Mesh;
};

// Counts overlapping matches too, because the search resumes one character after each hit: "aa" is
// found twice in "aaa".
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

} // namespace

TEST_F(EditorAssetManagerTest, MainThreadGetLoadsOnce)
{
    Ref<Asset> first = Manager().GetAsset(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Handle, 1u);
    EXPECT_EQ(first.As<TestAsset>()->Text, "first");
    // The second request returns the same object without another load, and the exact log text
    // below shows that it logs nothing either.
    EXPECT_EQ(Manager().GetAsset(1), first);
    EXPECT_EQ(m_Serializers.Loads, 1);
    EXPECT_EQ(m_Log.Text(), "info: [AssetManager] LOADING ASSET - Textures/a.png\n"
                            "info: [AssetManager] Finished loading asset Textures/a.png\n");

    const AssetMetadata metadata = Manager().GetMetadata(1);
    EXPECT_TRUE(metadata.IsDataLoaded);
    // A load on the main thread leaves the status at None; Ready appears only after a reload that
    // went through the asset thread, as in the mesh test.
    EXPECT_EQ(metadata.Status, AssetStatus::None);
    EXPECT_NE(metadata.FileLastWriteTime, 0u);
    EXPECT_TRUE(Manager().IsAssetLoaded(1));
    EXPECT_EQ(Manager().GetLoadedAssets().size(), 1u);
    EXPECT_EQ(Manager().GetAssetType(1), AssetType::Texture);
}

TEST_F(EditorAssetManagerTest, AbsentAssets)
{
    EXPECT_FALSE(Manager().GetAsset(99));
    EXPECT_FALSE(Manager().IsAssetHandleValid(99));
    EXPECT_FALSE(Manager().IsAssetHandleValid(0));
    EXPECT_EQ(Manager().GetAssetType(99), AssetType::None);
    // Missing means registered with its file gone, so an unknown handle is not missing. Asking
    // about unknown handles also logs nothing.
    EXPECT_FALSE(Manager().IsAssetMissing(99));
    EXPECT_FALSE(Manager().GetMetadata(99).IsValid());
    EXPECT_EQ(m_Log.Text(), "");

    // The serializer left an asset flagged Invalid: absent all the same, and nothing is kept.
    EXPECT_FALSE(Manager().GetAsset(3));
    EXPECT_FALSE(Manager().IsAssetValid(3));
    EXPECT_FALSE(Manager().IsAssetLoaded(3));
    EXPECT_TRUE(m_Log.Contains("error: [AssetManager] Failed to load asset Textures/invalid.png"));
    EXPECT_FALSE(Manager().GetAsset(2));
    EXPECT_FALSE(Manager().GetMetadata(2).IsDataLoaded);

    // The file is deleted after the registry was read, so the answer has to come from the disk and
    // not from the metadata.
    std::filesystem::remove(m_Project.AssetDirectory() / "Textures/b.png");
    EXPECT_TRUE(Manager().IsAssetMissing(4));
    EXPECT_FALSE(Manager().IsAssetMissing(1));
}

TEST_F(EditorAssetManagerTest, MemoryOnlyAssets)
{
    Ref<Asset> memory = Ref<TestAsset>::Create(AssetType::Material);
    // AddMemoryOnlyAsset takes no handle of its own, so the asset must carry one before it is
    // added.
    memory->Handle = 50;
    Manager().AddMemoryOnlyAsset(memory);
    EXPECT_EQ(Manager().GetAsset(50), memory);
    EXPECT_EQ(Manager().GetAssetAsync(50).Asset, memory);
    EXPECT_TRUE(Manager().GetAssetAsync(50).IsReady);
    EXPECT_TRUE(Manager().IsMemoryAsset(50));
    EXPECT_FALSE(Manager().IsPhysicalAsset(50));
    EXPECT_FALSE(Manager().IsAssetMissing(50));
    EXPECT_EQ(Manager().GetAssetType(50), AssetType::Material);
    EXPECT_EQ(Manager().GetAllAssetsWithType(AssetType::Material), std::unordered_set<AssetHandle>({ 50 }));
    // Mesh source 7 has not been loaded: the query covers registered assets as well as those in
    // memory.
    EXPECT_EQ(Manager().GetAllAssetsWithType(AssetType::MeshSource), std::unordered_set<AssetHandle>({ 7 }));
    // With no file to load it from again, unloading a memory-only asset drops its handle as well;
    // an asset with a file stays registered.
    Manager().UnloadAsset(50);
    EXPECT_FALSE(Manager().IsAssetHandleValid(50));
}

TEST_F(EditorAssetManagerTest, ReloadData)
{
    // Holding the old object keeps its address from being reused, so the inequality below proves
    // that a new one was made.
    Ref<Asset> old = Manager().GetAsset(1);
    m_Project.Write("Textures/a.png", "second");
    EXPECT_TRUE(Manager().ReloadData(1));
    Ref<Asset> reloaded = Manager().GetAsset(1);
    EXPECT_NE(reloaded, old);
    EXPECT_EQ(reloaded.As<TestAsset>()->Text, "second");
    EXPECT_TRUE(m_Log.Contains("info: [AssetManager] RELOADING ASSET - Textures/a.png"));
    EXPECT_TRUE(m_Log.Contains("info: [AssetManager] Finished reloading asset Textures/a.png"));

    m_Log.Clear();
    EXPECT_FALSE(Manager().ReloadData(99));
    EXPECT_EQ(m_Log.Text(), "error: Trying to reload invalid asset\n");
    m_Log.Clear();
    // The asynchronous form rejects an unknown handle before it returns, so the error can be
    // checked without syncing.
    Manager().ReloadDataAsync(99);
    EXPECT_EQ(m_Log.Text(), "error: Trying to reload invalid asset\n");

    m_Project.Write("Textures/a.png", "F");
    EXPECT_FALSE(Manager().ReloadData(1));
    EXPECT_TRUE(m_Log.Contains("error: [AssetManager] Failed to reload asset Textures/a.png"));
    // A failed reload keeps the last good object in place.
    EXPECT_EQ(Manager().GetAsset(1), reloaded);
}

TEST_F(EditorAssetManagerTest, MeshesReloadTheirSource)
{
    AssetImporter::SetSerializerForTesting(AssetType::Mesh, std::make_unique<MeshTestSerializer>());
    ASSERT_TRUE(Manager().GetAsset(6));
    // The first argument is the asset depended on, the second the dependant: mesh 6 is told when
    // source 7 changes.
    Manager().RegisterDependency(7, 6);
    Ref<Asset> source = Manager().GetAsset(7);
    // Reloading the mesh reloads source 7 in its place, which is why the log names arm.fbx and not
    // arm.tmesh.
    EXPECT_TRUE(Manager().ReloadData(6));
    EXPECT_NE(Manager().GetAsset(7), source);
    EXPECT_TRUE(m_Log.Contains("info: [AssetManager] RELOADING ASSET - Meshes/arm.fbx"));
    EXPECT_FALSE(m_Log.Contains("[AssetManager] RELOADING ASSET - Meshes/arm.tmesh"));
    // The mesh, told by its source, queued its own reload on the asset thread.
    EXPECT_EQ(Manager().GetMetadata(6).Status, AssetStatus::Loading);
    // The status stays Loading until the manager is synced, which is when the reloaded mesh is
    // taken over.
    ASSERT_TRUE(SyncUntilTaken(Manager(), 6));
    EXPECT_EQ(Manager().GetMetadata(6).Status, AssetStatus::Ready);

    m_Project.Write("Meshes/arm.fbx", "F");
    // The result is that of the source, so a source that cannot be read makes the mesh's reload
    // fail.
    EXPECT_FALSE(Manager().ReloadData(6));
}

// The clip's source is reloaded, and the target mesh's source when it is another one; either succeeding
// is success. The animation itself is not read again.
TEST_F(EditorAssetManagerTest, AnimationsReloadTheirSources)
{
    m_Project.Write("Meshes/walk.fbx");
    m_Project.Write("Animations/walk.tanim");
    m_Project.Write("Animations/idle.tanim");
    const AssetHandle clipSource = Manager().ImportAsset("Meshes/walk.fbx");
    const AssetHandle walk = Manager().ImportAsset("Animations/walk.tanim");
    const AssetHandle idle = Manager().ImportAsset("Animations/idle.tanim");
    ASSERT_NE(clipSource, 0u);
    ASSERT_EQ(Manager().GetMetadata(walk).Type, AssetType::Animation);
    AssetImporter::SetSerializerForTesting(AssetType::Mesh, std::make_unique<MeshTestSerializer>());
    // Installed only now because clipSource is chosen by the import. The animation's two sources
    // are then walk.fbx directly and arm.fbx through mesh 6.
    AssetImporter::SetSerializerForTesting(AssetType::Animation, std::make_unique<AnimationTestSerializer>(clipSource, 6));
    Ref<Asset> animation = Manager().GetAsset(walk);
    ASSERT_TRUE(animation);
    Ref<Asset> clip = Manager().GetAsset(clipSource);
    Ref<Asset> meshSource = Manager().GetAsset(7);
    m_Log.Clear();
    EXPECT_TRUE(Manager().ReloadData(walk));
    EXPECT_NE(Manager().GetAsset(clipSource), clip);
    EXPECT_NE(Manager().GetAsset(7), meshSource);
    // No dependency was registered for walk, so it is not told of the change and stays the same
    // object.
    EXPECT_EQ(Manager().GetAsset(walk), animation);
    EXPECT_TRUE(m_Log.Contains("RELOADING ASSET - Meshes/walk.fbx"));
    EXPECT_TRUE(m_Log.Contains("RELOADING ASSET - Meshes/arm.fbx"));
    EXPECT_FALSE(m_Log.Contains("RELOADING ASSET - Animations/walk.tanim"));

    // First only the clip's source fails and arm.fbx still carries the call; once both fail, so
    // does the reload.
    m_Project.Write("Meshes/walk.fbx", "F");
    EXPECT_TRUE(Manager().ReloadData(walk));
    m_Project.Write("Meshes/arm.fbx", "F");
    EXPECT_FALSE(Manager().ReloadData(walk));

    // A clip of the target mesh's own source: that source once.
    m_Project.Write("Meshes/arm.fbx");
    // The loaded walk animation keeps its old sources, so idle, not loaded until now, is used to
    // pick up the new serializer.
    AssetImporter::SetSerializerForTesting(AssetType::Animation, std::make_unique<AnimationTestSerializer>(7, 6));
    ASSERT_TRUE(Manager().GetAsset(idle));
    m_Log.Clear();
    EXPECT_TRUE(Manager().ReloadData(idle));
    EXPECT_EQ(CountOf(m_Log.Text(), "RELOADING ASSET - Meshes/arm.fbx"), 1u) << m_Log.Text();

    // A dependant animation queues its own reload.
    Manager().RegisterDependency(7, idle);
    EXPECT_TRUE(Manager().ReloadData(7));
    EXPECT_EQ(Manager().GetMetadata(idle).Status, AssetStatus::Loading);
    ASSERT_TRUE(SyncUntilTaken(Manager(), idle));
    EXPECT_EQ(Manager().GetMetadata(idle).Status, AssetStatus::Ready);
}

TEST_F(EditorAssetManagerTest, LoadedDependantsAreTold)
{
    // 4 and 5 depend on 1; 5 is not loaded.
    Manager().RegisterDependency(1, 4);
    Manager().RegisterDependency(1, 5);
    Ref<TestAsset> dependant = Manager().GetAsset(4).As<TestAsset>();
    EXPECT_TRUE(Manager().ReloadData(1)); // loads 1, then reloads it
    EXPECT_EQ(dependant->DependencyUpdates, std::vector<AssetHandle>({ 1 }));
    // The three loads are 4, then 1, then the reload of 1. Loading dependant 5 just to tell it
    // would make four.
    EXPECT_EQ(m_Serializers.Loads, 3);
    EXPECT_FALSE(Manager().IsAssetLoaded(5));

    Manager().DeregisterDependency(1, 4);
    EXPECT_TRUE(Manager().ReloadData(1));
    // Still the one update from before: after the link is removed, reloading 1 no longer reaches
    // 4.
    EXPECT_EQ(dependant->DependencyUpdates.size(), 1u);
    EXPECT_EQ(Manager().GetDependencies(5), std::unordered_set<AssetHandle>({ 1 }));
    Manager().DeregisterDependencies(5);
    Manager().ReloadData(1);
    EXPECT_FALSE(Manager().IsAssetLoaded(5));
}

TEST_F(EditorAssetManagerTest, DependenciesAreAskedOnce)
{
    EXPECT_TRUE(Manager().GetDependencies(1).empty()); // the serializer registers "none"
    EXPECT_TRUE(Manager().GetDependencies(1).empty());
    // The empty answer is remembered too, so the second call does not ask the serializer again.
    EXPECT_EQ(m_Serializers.DependencyQueries, 1);

    // Registering handle 0 marks 4 as having no dependencies: the set stays empty, and the query
    // count shows that the serializer is not asked.
    Manager().RegisterDependency(0, 4);
    EXPECT_TRUE(Manager().GetDependencies(4).empty());
    EXPECT_EQ(m_Serializers.DependencyQueries, 1);
    EXPECT_TRUE(Manager().GetDependencies(99).empty()); // unregistered: no serializer asked
    EXPECT_EQ(m_Serializers.DependencyQueries, 1);
}

TEST_F(EditorAssetManagerTest, UnloadAndRemove)
{
    Ref<Asset> first = Manager().GetAsset(1);
    // Unloading drops only the data. The registration remains, so the next request loads a new
    // object from the file.
    Manager().UnloadAsset(1);
    EXPECT_FALSE(Manager().IsAssetLoaded(1));
    EXPECT_FALSE(Manager().GetMetadata(1).IsDataLoaded);
    Ref<Asset> again = Manager().GetAsset(1);
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    EXPECT_EQ(m_Serializers.Loads, 2);

    // A second record of the same file takes over the look-up by path when the first goes.
    AssetMetadata twin = Manager().GetMetadata(1);
    twin.Handle = 60;
    ASSERT_TRUE(Manager().SetMetadata(60, twin));
    // While both records name a.png, the path still leads to the first one.
    EXPECT_EQ(Manager().GetAssetHandleFromFilePath("Textures/a.png"), 1u);
    Manager().RemoveAsset(1);
    EXPECT_EQ(Manager().GetAssetHandleFromFilePath("Textures/a.png"), 60u);
    twin.FilePath = "Textures/c.png";
    ASSERT_TRUE(Manager().SetMetadata(60, twin)); // moved onto c.png, which 5 already names
    // Moving the twin leaves a.png without a record, and on c.png the record that was there first
    // keeps the look-up.
    EXPECT_EQ(Manager().GetAssetHandleFromFilePath("Textures/a.png"), 0u);
    EXPECT_EQ(Manager().GetAssetHandleFromFilePath("Textures/c.png"), 5u);
    Manager().RemoveAsset(60);

    EXPECT_FALSE(Manager().IsAssetHandleValid(1));
    EXPECT_FALSE(Manager().GetAsset(1));
    // The registry is read after the shutdown, so these checks see what the manager leaves on
    // disk.
    m_Editor->Shutdown();
    EXPECT_EQ(m_Project.ReadRegistry().find("Textures/a.png"), std::string::npos);
    EXPECT_NE(m_Project.ReadRegistry().find("Textures/b.png"), std::string::npos);
    EXPECT_TRUE(Manager().GetLoadedAssets().empty());
}

TEST_F(EditorAssetManagerTest, EnsureCurrent)
{
    Manager().GetAsset(1);
    // False means that nothing was reloaded, here because the file time still matches the one
    // stored at load.
    EXPECT_FALSE(Manager().EnsureCurrent(1));
    EXPECT_FALSE(Manager().EnsureAllLoadedCurrent());
    // The time is moved explicitly because the test could otherwise run within one tick of the
    // file clock. The reload stores the new time, so the second check finds nothing to do.
    m_Project.MoveFileTime("Textures/a.png");
    EXPECT_TRUE(Manager().EnsureCurrent(1));
    EXPECT_EQ(m_Serializers.Loads, 2);
    EXPECT_FALSE(Manager().EnsureCurrent(1));

    m_Project.Write("Textures/a.png", "F");
    // Writing the file sets its time anew, so the time has to be moved after the write.
    m_Project.MoveFileTime("Textures/a.png", 20);
    EXPECT_FALSE(Manager().EnsureAllLoadedCurrent()); // examined, but the reload failed
    // The failed attempt counts as a load as well, which shows that the changed file was tried.
    EXPECT_EQ(m_Serializers.Loads, 3);
}

TEST_F(EditorAssetManagerTest, PathsAndImport)
{
    const std::filesystem::path assets = m_Project.AssetDirectory();
    // Backslashes, a leading "./", absolute paths and ".." steps all reduce to one relative path.
    // Importing any of these spellings returns the existing handle instead of registering the file
    // twice.
    for (const std::filesystem::path& path : { std::filesystem::path("Textures\\a.png"), std::filesystem::path("./Textures/a.png"),
                                               assets / "Textures/a.png", assets / "Textures/../Textures/a.png" }) {
        EXPECT_EQ(Manager().GetRelativePath(path), "Textures/a.png") << path;
        EXPECT_EQ(Manager().GetAssetHandleFromFilePath(path), 1u) << path;
        EXPECT_EQ(Manager().ImportAsset(path), 1u) << path;
    }
    EXPECT_EQ(Manager().GetAssetHandleFromFilePath("Textures/none.png"), 0u);

    m_Project.Write("New/thing.xyz");
    // An extension without a known asset type is not registered and gives handle 0.
    EXPECT_EQ(Manager().ImportAsset("New/thing.xyz"), 0u);
    m_Project.Write("New/thing.png");
    const AssetHandle handle = Manager().ImportAsset(assets / "New/thing.png");
    ASSERT_NE(handle, 0u);
    const AssetMetadata metadata = Manager().GetMetadata(handle);
    EXPECT_EQ(metadata.FilePath, "New/thing.png");
    EXPECT_EQ(metadata.Type, AssetType::Texture);
    EXPECT_EQ(metadata.Status, AssetStatus::None);
    // The import stores the file's time although the asset has not been loaded.
    EXPECT_EQ(metadata.FileLastWriteTime, FileSystem::GetLastWriteTime(assets / "New/thing.png"));

    // Outside the asset directory nothing is registered.
    WriteTextFile(m_Project.Directory() / "outside.png", "A");
    EXPECT_EQ(Manager().ImportAsset(m_Project.Directory() / "outside.png"), 0u);
    EXPECT_EQ(Manager().ImportAsset("../outside.png"), 0u);
    // A copy of a valid record with only its path changed, so the path alone causes the refusal.
    // The stored record must stay as it was.
    AssetMetadata escaped = metadata;
    escaped.FilePath = "../../etc/passwd";
    EXPECT_FALSE(Manager().SetMetadata(handle, escaped));
    EXPECT_EQ(Manager().GetMetadata(handle).FilePath, "New/thing.png");
    EXPECT_TRUE(m_Log.Contains("warning: [AssetManager] Asset path '../../etc/passwd' (handle " + std::to_string(uint64_t(handle)) +
                               ") is outside the asset directory"));

    // The expected path is made canonical because the test directory may itself be reached through
    // a symbolic link.
    EXPECT_EQ(Manager().GetFileSystemPath(Manager().GetMetadata(1)), std::filesystem::canonical(assets / "Textures/a.png"));
    EXPECT_EQ(Manager().GetFileSystemPathString(Manager().GetMetadata(1)), std::filesystem::canonical(assets / "Textures/a.png").string());
    // An unknown handle and null metadata both give the asset directory itself, so a non-empty
    // result does not prove that the asset exists.
    EXPECT_EQ(Manager().GetFileSystemPathFromHandle(99), assets);
    EXPECT_EQ(Manager().GetFileSystemPath(NullAssetMetadata), assets);
}

TEST_F(EditorAssetManagerTest, SceneFilesTakeTheirRegisteredHandle)
{
    m_Project.Write("Scenes/Level.tscene", "Scene: Level\n");
    const AssetHandle handle = Manager().ImportAsset("Scenes/Level.tscene");
    ASSERT_NE(handle, 0u);
    Ref<Scene> scene = Ref<Scene>::Create("Untitled", true, false);
    EXPECT_TRUE(SceneSerializer(scene).Deserialize(m_Project.AssetDirectory() / "Scenes/Level.tscene"));
    // The scene file holds no handle; it is found by looking the file's path up in the active
    // manager.
    EXPECT_EQ(scene->Handle, handle);

    // Another manager knows no paths.
    Ref<AssetManagerBase> editor = Project::GetAssetManager();
    // The local reference keeps the editor's manager alive while a runtime manager takes its
    // place. Loading still succeeds there, but the scene's handle stays 0.
    Project::SetActiveAssetManager(Ref<RuntimeAssetManager>::Create());
    Ref<Scene> other = Ref<Scene>::Create("Untitled", true, false);
    EXPECT_TRUE(SceneSerializer(other).Deserialize(m_Project.AssetDirectory() / "Scenes/Level.tscene"));
    EXPECT_EQ(other->Handle, 0u);
    // The runtime manager is shut down while it is still the active one; the editor's is then put
    // back so that TearDown finds the state that SetUp left.
    Project::GetAssetManager()->Shutdown();
    Project::SetActiveAssetManager(editor);
}

#include <gtest/gtest.h>

#include <thread>

#include "Support/AssetFixtures.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Asset/EditorAssetSystem.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Project/Project.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Textures 1 (a.png) and 2 (bad.png, fails), 3 (b.png) and 4 (c.png), loaded through the file serializer.
class EditorAssetSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetMainThread();
        m_Project.Write("a.png", "first");
        m_Project.Write("bad.png", "F");
        m_Project.Write("b.png");
        m_Project.Write("c.png");
        m_Project.WriteRegistry({ { 1, "a.png", "Texture" }, { 2, "bad.png", "Texture" }, { 3, "b.png", "Texture" },
                                  { 4, "c.png", "Texture" } });
        m_Editor.emplace(m_Project);
        InstallFileSerializers(m_Serializers, { AssetType::Texture });
    }
    void TearDown() override { m_Editor.reset(); }

    EditorAssetManager& Manager() { return *m_Editor->Manager(); }
    EditorAssetSystem& Thread() { return *Manager().GetAssetThread(); }

    bool SyncUntilTaken(AssetHandle handle) { return Testing::SyncUntilTaken(Manager(), handle); }

    bool LogShows(const std::string& text) { return m_Log.WaitFor(text); }

    TestProject m_Project;
    SerializerLog m_Serializers;
    LogCapture m_Log;
    std::optional<ActiveEditorProject> m_Editor;
};

} // namespace

TEST_F(EditorAssetSystemTest, AsyncReloadQueuesOnceOnTheAssetThread)
{
    Ref<Asset> old = Manager().GetAsset(1);
    // The file keeps its time: once a sync hands the loaded asset to the thread, its file check would
    // queue a load of its own for a changed time (as it may, until the main thread takes the reload over).
    const std::filesystem::path file = m_Project.AssetDirectory() / "a.png";
    const auto time = std::filesystem::last_write_time(file);
    m_Project.Write("a.png", "second");
    std::filesystem::last_write_time(file, time);
    Manager().ReloadDataAsync(1);
    Manager().ReloadDataAsync(1);
    EXPECT_EQ(Manager().GetMetadata(1).Status, AssetStatus::Loading);
    ASSERT_TRUE(SyncUntilTaken(1));

    EXPECT_EQ(m_Serializers.Loads, 2);
    EXPECT_EQ(m_Serializers.GetThreadNames().back(), "Asset Thread");
    EXPECT_TRUE(m_Log.Contains("info: [AssetSystem] RELOADING ASSET - a.png"));
    Ref<Asset> reloaded = Manager().GetAsset(1);
    EXPECT_NE(reloaded, old);
    EXPECT_EQ(reloaded.As<TestAsset>()->Text, "second");
    EXPECT_EQ(Manager().GetMetadata(1).Status, AssetStatus::Ready);
}

// A finished load and a failed one each wake a waiting main thread; once synced, nothing is waiting.
TEST_F(EditorAssetSystemTest, FiledResultsWakeTheWaitingThread)
{
    EXPECT_FALSE(Thread().WaitForResults(std::chrono::milliseconds(20)));
    for (AssetHandle handle : { 1, 2 }) {
        Manager().GetAssetAsync(handle);
        EXPECT_TRUE(Thread().WaitForResults(std::chrono::seconds(2))) << handle;
        Manager().SyncWithAssetThread();
        EXPECT_NE(Manager().GetMetadata(handle).Status, AssetStatus::Loading) << handle;
        EXPECT_FALSE(Thread().WaitForResults(std::chrono::milliseconds(0))) << handle;
    }
}

TEST_F(EditorAssetSystemTest, ChangedFilesOfLoadedAssetsLoadAgain)
{
    Ref<Asset> old = Manager().GetAsset(1);
    Manager().SyncWithAssetThread(); // the thread now watches a.png
    m_Log.Clear();
    m_Project.Write("a.png", "second");
    m_Project.MoveFileTime("a.png");
    ASSERT_TRUE(m_Log.WaitFor("info: [AssetSystem] RELOADING ASSET - a.png", std::chrono::seconds(1)));
    // The line follows the hand-over, so the next sync takes the reloaded asset.
    ASSERT_TRUE(LogShows("info: [AssetSystem] Finished loading asset a.png"));
    EXPECT_EQ(Manager().GetAsset(1), old); // not before the sync
    Manager().SyncWithAssetThread();
    ASSERT_NE(Manager().GetAsset(1), old);
    EXPECT_EQ(Manager().GetAsset(1).As<TestAsset>()->Text, "second");
    EXPECT_EQ(Manager().GetMetadata(1).FileLastWriteTime, FileSystem::GetLastWriteTime(m_Project.AssetDirectory() / "a.png"));
}

TEST_F(EditorAssetSystemTest, ARecordWithoutFileTimeIsNeverQueued)
{
    Manager().GetAsset(1);
    AssetMetadata metadata = Manager().GetMetadata(1);
    metadata.FileLastWriteTime = 0;
    Manager().SetMetadata(1, metadata);
    Manager().SyncWithAssetThread();
    m_Project.MoveFileTime("a.png");
    // Three passes of the file check at the least.
    EXPECT_FALSE(m_Serializers.WaitForLoads(2, std::chrono::milliseconds(350)));
}

TEST_F(EditorAssetSystemTest, FailedLoadsComeBackAndLoadOnceTheFileChanged)
{
    Manager().GetAssetAsync(2);
    ASSERT_TRUE(LogShows("error: [AssetSystem] Failed to load asset 2 (bad.png)"));
    ASSERT_TRUE(SyncUntilTaken(2));
    EXPECT_FALSE(Manager().IsAssetLoaded(2));
    EXPECT_EQ(Manager().GetMetadata(2).Status, AssetStatus::None);

    // The same file is not tried again...
    EXPECT_FALSE(Manager().GetAssetAsync(2).IsReady);
    EXPECT_EQ(Manager().GetMetadata(2).Status, AssetStatus::None);
    EXPECT_EQ(m_Serializers.Loads, 1);
    // ...until it changed.
    m_Project.Write("bad.png", "fixed");
    m_Project.MoveFileTime("bad.png");
    Manager().GetAssetAsync(2);
    ASSERT_TRUE(SyncUntilTaken(2));
    EXPECT_TRUE(Manager().GetAssetAsync(2).IsReady);
    EXPECT_EQ(m_Serializers.Loads, 2);
}

TEST_F(EditorAssetSystemTest, ExplicitRequestsRetryAFailedLoadAtOnce)
{
    Manager().GetAssetAsync(2);
    ASSERT_TRUE(LogShows("Failed to load asset 2 (bad.png)"));
    ASSERT_TRUE(SyncUntilTaken(2));
    m_Project.Write("bad.png", "fixed"); // within the same second: the file time may not show it
    Manager().ReloadDataAsync(2);
    ASSERT_TRUE(SyncUntilTaken(2));
    EXPECT_TRUE(Manager().IsAssetLoaded(2));

    // A loaded asset whose reload fails on the thread keeps its asset.
    Ref<Asset> loaded = Manager().GetAsset(2);
    m_Project.Write("bad.png", "F");
    Manager().ReloadDataAsync(2);
    ASSERT_TRUE(SyncUntilTaken(2));
    EXPECT_EQ(Manager().GetAsset(2), loaded);
    EXPECT_TRUE(Manager().GetMetadata(2).IsDataLoaded);
}

TEST_F(EditorAssetSystemTest, OtherThreadsTakeFinishedLoadsBeforeTheSync)
{
    Manager().GetAssetAsync(1);
    ASSERT_TRUE(LogShows("info: [AssetSystem] Finished loading asset a.png"));
    Ref<Asset> seen;
    std::thread reader([&] { seen = Manager().GetAsset(1); });
    reader.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(m_Serializers.Loads, 1);
    EXPECT_FALSE(Manager().IsAssetLoaded(1));
    Manager().SyncWithAssetThread();
    EXPECT_EQ(Manager().GetAsset(1), seen);

    // A handle nobody loaded is loaded on the calling thread and filed for the next sync.
    std::thread loader([&] { seen = Manager().GetAsset(3); });
    loader.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(m_Serializers.GetThreadNames().back(), CurrentThreadName());
    Manager().SyncWithAssetThread();
    EXPECT_EQ(Manager().GetAsset(3), seen);
    EXPECT_EQ(m_Serializers.Loads, 2);
}

TEST_F(EditorAssetSystemTest, StopAndWaitDropsQueuedRecords)
{
    m_Serializers.Block();
    for (AssetHandle handle : { 1, 3, 4 })
        Manager().GetAssetAsync(handle);
    ASSERT_TRUE(m_Serializers.WaitForWaiting(1));
    std::thread stopper([&] { Thread().StopAndWait(); });
    ASSERT_TRUE(WaitUntil([&] { return !Thread().IsRunning(); }));
    m_Serializers.Release();
    stopper.join();

    EXPECT_EQ(m_Serializers.Loads, 1);
    EXPECT_EQ(Thread().GetThreadID(), std::thread::id());
    Manager().SyncWithAssetThread();
    EXPECT_TRUE(Manager().IsAssetLoaded(1));
    EXPECT_FALSE(Manager().IsAssetLoaded(3));
    EXPECT_FALSE(Manager().IsAssetLoaded(4));
}

/*
 * Checks the asset system's background loading: requests go in through QueueAssetLoad, the asset
 * thread loads them from a small test pack, and WaitForResults followed by RetrieveReadyAssets
 * hands back what loaded or failed. Other tests cover GetAsset, which answers from the list given
 * to UpdateLoadedAssetList or loads on the calling thread, and the stopping and clearing of the
 * system. The SerializerLog shared by the fixture counts the loads, records their threads and can
 * hold one back.
 */
#include <gtest/gtest.h>

#include <future>

#include "Asset/RuntimeAssetTestSupport.h"
#include "Support/Deadline.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/RuntimeAssetSystem.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
    class RuntimeAssetSystemTest : public testing::Test {
    protected:
        void SetUp() override
        {
            // The test serializers go in after Init and before the system exists, so they are in
            // place before a load can be queued.
            AssetImporter::Init();
            InstallTestSerializers(m_Serializers);
            m_System = Ref<RuntimeAssetSystem>::Create();
            m_System->SetAssetPack(WriteTestPack(m_Dir.Path() / "AssetPack.tap", { 100 }, { { 7 }, { 11 } }));
        }
        void TearDown() override
        {
            // The fixture lets go of the system before the importer it loads through is shut down.
            m_System = nullptr;
            AssetImporter::Shutdown();
        }

        // Collects what the thread finished until `count` assets arrived.
        std::vector<Ref<Asset>> CollectReady(size_t count)
        {
            // One batch may hold several assets, so the loop counts assets, not wakeups, and may
            // return more than asked for. It gives up when a wait of two seconds brings nothing,
            // so callers must check the size. Failed handles are ignored here.
            std::vector<Ref<Asset>> ready;
            while (ready.size() < count && m_System->WaitForResults(std::chrono::seconds(2))) {
                RuntimeAssetResults results;
                m_System->RetrieveReadyAssets(results);
                ready.insert(ready.end(), results.Ready.begin(), results.Ready.end());
            }
            return ready;
        }

        TempDirectory m_Dir;
        SerializerLog m_Serializers;
        LogCapture m_Log;
        Ref<RuntimeAssetSystem> m_System;
    };
}

TEST_F(RuntimeAssetSystemTest, QueuedRequestsLoadInOrderEvenTwice)
{
    m_System->QueueAssetLoad({ 0, 7 });     // no scene loaded yet: every scene is searched
    m_System->QueueAssetLoad({ 100, 0 });   // nothing to load: dropped silently
    m_System->QueueAssetLoad({ 100, 7 });
    m_System->QueueAssetLoad({ 100, 11 });

    std::vector<Ref<Asset>> ready = CollectReady(3);
    ASSERT_EQ(ready.size(), 3u);
    EXPECT_EQ(ready[0]->Handle, 7u);
    EXPECT_EQ(ready[1]->Handle, 7u);
    // Requests for the same handle are not merged: each one loads and gives an object of its own.
    EXPECT_NE(ready[0], ready[1]);
    EXPECT_EQ(ready[2]->Handle, 11u);
    EXPECT_EQ(m_Serializers.Loads, 3);
    EXPECT_FALSE(m_Log.Contains("asset 0\n")) << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("info: [AssetSystem] Loading asset 7\n")) << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("info: [AssetSystem] Finished loading asset 11\n"));
}

TEST_F(RuntimeAssetSystemTest, FailedRequestIsHandedBackAsAFailure)
{
    m_System->QueueAssetLoad({ 0, 99 });
    RuntimeAssetResults results;
    // A failure counts as a result too: the wait ends and RetrieveReadyAssets returns true
    // although Ready stays empty.
    ASSERT_TRUE(m_System->WaitForResults(std::chrono::seconds(2)));
    ASSERT_TRUE(m_System->RetrieveReadyAssets(results));
    EXPECT_TRUE(results.Ready.empty());
    EXPECT_EQ(results.Failed, std::vector<AssetHandle> { 99 });
    EXPECT_TRUE(m_Log.Contains("error: [AssetSystem] Failed to load asset 99\n")) << m_Log.Text();

    RuntimeAssetResults empty;
    // The first call took everything out, so a second one reports nothing and the failure is not
    // delivered twice.
    EXPECT_FALSE(m_System->RetrieveReadyAssets(empty));
    EXPECT_TRUE(empty.Ready.empty());
    EXPECT_TRUE(empty.Failed.empty());
}

TEST_F(RuntimeAssetSystemTest, GetAssetServesTheCopyElseLoadsOnTheCaller)
{
    Ref<Asset> managed = Ref<TestAsset>::Create(AssetType::Texture);
    m_System->UpdateLoadedAssetList({ { 7, managed } });
    EXPECT_EQ(m_System->GetAsset(100, 7), managed);
    EXPECT_EQ(m_Serializers.Loads, 0);

    Ref<Asset> loaded = m_System->GetAsset(100, 11);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(m_Serializers.GetThreadNames().size(), 1u);
    // The load ran on the test's thread, because handle 11 was not in the list given to
    // UpdateLoadedAssetList.
    EXPECT_NE(m_Serializers.GetThreadNames()[0], "Asset Thread");
    RuntimeAssetResults results;
    ASSERT_TRUE(m_System->RetrieveReadyAssets(results)); // on its way to the manager's table
    EXPECT_EQ(results.Ready, std::vector<Ref<Asset>> { loaded });
}

TEST_F(RuntimeAssetSystemTest, StopWaitsForTheLoadInProgressAndDropsTheRest)
{
    m_Serializers.Block();
    m_System->QueueAssetLoad({ 0, 7 });
    m_System->QueueAssetLoad({ 0, 11 });
    // Stopping before the load of 7 has begun could drop both requests, so the test waits until
    // the serializer is held inside that load.
    ASSERT_TRUE(m_Serializers.WaitForWaiting(1));

    // StopAndWait blocks until the held load ends. Called on this thread it would never return,
    // since Release comes later here.
    std::future<void> stopped = std::async(std::launch::async, [&] { m_System->StopAndWait(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    m_Serializers.Release();
    stopped.get();

    // Only 7 was loaded; 11 was still queued when the stop came.
    EXPECT_EQ(m_Serializers.Loads, 1);
    EXPECT_EQ(m_Serializers.GetThreadNames(), std::vector<std::string> { "Asset Thread" });
    EXPECT_EQ(m_System->GetThreadID(), std::thread::id());
    RuntimeAssetResults results;
    ASSERT_TRUE(m_System->RetrieveReadyAssets(results)); // the finished load is kept
    ASSERT_EQ(results.Ready.size(), 1u);
    EXPECT_EQ(results.Ready[0]->Handle, 7u);
}

TEST_F(RuntimeAssetSystemTest, ReadyAssetsStayUntilClear)
{
    m_System->QueueAssetLoad({ 0, 7 });
    // Waiting does not take the results out, so the loaded asset is still there for Clear to drop.
    ASSERT_TRUE(m_System->WaitForResults(std::chrono::seconds(2)));
    EXPECT_EQ(m_Serializers.Loads, 1);
    m_System->StopAndWait();
    m_System->UpdateLoadedAssetList({ { 11, Ref<TestAsset>::Create(AssetType::Texture) } });
    m_System->Clear();

    RuntimeAssetResults results;
    EXPECT_FALSE(m_System->RetrieveReadyAssets(results));
    EXPECT_TRUE(m_System->GetAsset(100, 11)); // the copy is gone: read from the pack
    // One load was the queued 7, the other is 11 read again from the pack.
    EXPECT_EQ(m_Serializers.Loads, 2);
}

TEST_F(RuntimeAssetSystemTest, StopsRightAfterStartAndTwice)
{
    Deadline deadline("start, stop, stop x20", std::chrono::seconds(30));
    for (int round = 0; round < 20; round++) {
        Ref<RuntimeAssetSystem> system = Ref<RuntimeAssetSystem>::Create();
        // The stop follows Create at once, so it may arrive before the new thread has begun its
        // work. Twenty rounds give that timing several chances to vary.
        system->StopAndWait();
        ASSERT_EQ(system->GetThreadID(), std::thread::id()); // joined
        // A second stop has no thread left to join and must still return.
        system->StopAndWait();
        ASSERT_EQ(system->GetThreadID(), std::thread::id());
    }
}

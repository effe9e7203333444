/*
 * Runs the runtime asset manager over a small pack: direct loads, loads on the asset thread,
 * memory-only assets, reloads, scenes and shutdown. A queued load shows up in two steps: the asset
 * thread finishes it, then a sync on the main thread moves it into the loaded table, so tests wait
 * and sync before they look. The test serializers count their loads and can hold one back, which
 * lets a test prove how often a record was read.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Asset/RuntimeAssetTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Core/MainThread.h"
#include "Support/NullRenderer.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetThreading.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Asset/RuntimeAssetSystem.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Scene.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
    // Scene 100 lists textures 7 and 11, the failing texture 9 and mesh 8; texture 12 is listed only by scene 200.
    class RuntimeAssetManagerTest : public testing::Test {
    protected:
        void SetUp() override
        {
            SetMainThread();
            m_Manager = Ref<RuntimeAssetManager>::Create();
            InstallTestSerializers(m_Serializers);
            m_Manager->SetAssetPack(WriteTestPack(m_Dir.Path() / "AssetPack.tap", { 100, 200 },
                                                  { { 7 }, { 11 }, { 9, AssetType::Texture, true }, { 8, AssetType::Mesh },
                                                    { 12, AssetType::Texture, false, { 200 } } }));
        }
        void TearDown() override
        {
            // Ends the asset thread before the serializers go, because a load left over from a
            // test may still be using them there.
            m_Manager->Shutdown();
            AssetImporter::Shutdown();
        }

        // Syncs until the handle is no longer pending.
        bool SyncUntilTaken(AssetHandle handle)
        {
            while (m_Manager->IsAssetPending(handle)) {
                // A result may belong to another handle, so the loop asks again after each sync.
                // It gives up only when two seconds pass without any result.
                if (!m_Manager->GetAssetThread()->WaitForResults(std::chrono::seconds(2)))
                    return false;
                m_Manager->SyncWithAssetThread();
            }
            return true;
        }

        static Ref<Asset> MemoryAsset(AssetHandle handle, AssetType type)
        {
            Ref<Asset> asset = Ref<TestAsset>::Create(type);
            asset->Handle = handle;
            return asset;
        }

        TempDirectory m_Dir;
        SerializerLog m_Serializers;
        NullRendererScope m_Renderer; // the placeholders are the renderer's built-in objects
        LogCapture m_Log;
        Ref<RuntimeAssetManager> m_Manager;
    };

    size_t Occurrences(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        // The search goes on one character after each match, so overlapping matches count too:
        // "aa" occurs twice in "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            count++;
        return count;
    }
}

TEST_F(RuntimeAssetManagerTest, GetAssetLoadsOnceOnTheMainThread)
{
    Ref<Asset> first = m_Manager->GetAsset(7);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Handle, 7u);
    EXPECT_EQ(first->GetAssetType(), AssetType::Texture);
    // The second call returns the same object, and the count below stays at one load.
    EXPECT_EQ(m_Manager->GetAsset(7), first);
    EXPECT_EQ(m_Serializers.Loads, 1);
    EXPECT_TRUE(m_Manager->IsAssetLoaded(7));
    Ref<Asset> otherScene = m_Manager->GetAsset(12); // before any scene is loaded every scene is searched
    ASSERT_TRUE(otherScene);
    EXPECT_EQ(m_Manager->GetLoadedAssets().at(12), otherScene);
    EXPECT_FALSE(m_Manager->GetAsset(0));
    EXPECT_FALSE(m_Manager->GetAsset(99));
    EXPECT_FALSE(m_Log.Contains("asset 99")); // a synchronous miss is silent
}

TEST_F(RuntimeAssetManagerTest, GetAssetAsyncQueuesOnceAndIsTakenOverAtSync)
{
    // Holds the load inside the serializer, so both requests meet one that cannot have finished
    // and get the white placeholder.
    m_Serializers.Block();
    const Ref<Asset> white = Renderer::GetWhiteTexture();
    for (int call = 0; call < 2; call++) {
        AsyncAssetResult result = m_Manager->GetAssetAsync(7);
        EXPECT_EQ(result.Asset, white);
        EXPECT_FALSE(result.IsReady);
    }
    EXPECT_TRUE(m_Manager->IsAssetPending(7));
    // Waits until the load has reached the serializer, so the release lets go of one that is
    // already running.
    ASSERT_TRUE(m_Serializers.WaitForWaiting(1));
    m_Serializers.Release();

    ASSERT_TRUE(SyncUntilTaken(7));
    AsyncAssetResult result = m_Manager->GetAssetAsync(7);
    ASSERT_TRUE(result.Asset);
    EXPECT_NE(result.Asset, white);
    EXPECT_EQ(result.Asset->Handle, 7u);
    EXPECT_TRUE(result.IsReady);
    EXPECT_EQ(m_Serializers.Loads, 1); // one request for both calls
    EXPECT_EQ(m_Manager->GetAsset(7), result.Asset);
    EXPECT_EQ(m_Serializers.GetThreadNames(), std::vector<std::string> { "Asset Thread" });
}

TEST_F(RuntimeAssetManagerTest, FailedAsyncLoadIsReportedOnceAndNotQueuedAgain)
{
    struct Case { uint64_t Handle; bool Placeholder; };
    // 99 is not in the pack and gives no asset at all. 9 is a listed texture whose read fails, so
    // the caller still gets a placeholder.
    for (Case c : { Case { 99, false }, Case { 9, true } }) {
        SCOPED_TRACE(c.Handle);
        // In the second round the handle is already marked as failed: nothing is queued,
        // SyncUntilTaken returns at once, and the log keeps its single message.
        for (int round = 0; round < 2; round++) {
            AsyncAssetResult result = m_Manager->GetAssetAsync(c.Handle);
            EXPECT_EQ(bool(result.Asset), c.Placeholder);
            EXPECT_FALSE(result.IsReady);
            ASSERT_TRUE(SyncUntilTaken(c.Handle));
            EXPECT_TRUE(m_Manager->IsAssetLoadFailed(c.Handle));
        }
        // The newline closes the number; without it the search for 9 would also match the message
        // for 99.
        EXPECT_EQ(Occurrences(m_Log.Text(), "[AssetSystem] Failed to load asset " + std::to_string(c.Handle) + "\n"), 1u) << m_Log.Text();
    }
    EXPECT_EQ(m_Serializers.Loads, 1); // 99 has no record to read

    // The synchronous and reload paths try again.
    EXPECT_FALSE(m_Manager->GetAsset(9));
    EXPECT_EQ(m_Serializers.Loads, 2);
    // Queues the handle although it is marked as failed. The new failure is logged again, while
    // the synchronous one above logged nothing, which makes two messages in all.
    m_Manager->ReloadDataAsync(9);
    EXPECT_TRUE(m_Manager->IsAssetPending(9));
    ASSERT_TRUE(SyncUntilTaken(9));
    EXPECT_EQ(Occurrences(m_Log.Text(), "Failed to load asset 9\n"), 2u);
}

TEST_F(RuntimeAssetManagerTest, MemoryOnlyAssetHidesThePackAsset)
{
    ASSERT_TRUE(m_Manager->GetAsset(7));
    Ref<Asset> memory = MemoryAsset(7, AssetType::Texture);
    // Takes the handle of a pack asset that is already loaded, so both tables now have an entry
    // for 7 and the memory one must win.
    m_Manager->AddMemoryOnlyAsset(memory);

    EXPECT_EQ(m_Manager->GetAsset(7), memory);
    AsyncAssetResult result = m_Manager->GetAssetAsync(7);
    EXPECT_EQ(result.Asset, memory);
    EXPECT_TRUE(result.IsReady);
    EXPECT_TRUE(m_Manager->IsMemoryAsset(7));
    EXPECT_FALSE(m_Manager->IsPhysicalAsset(7));

    // One unload clears both entries; the hidden pack asset does not come back into view.
    m_Manager->UnloadAsset(7);
    EXPECT_FALSE(m_Manager->IsMemoryAsset(7));
    EXPECT_FALSE(m_Manager->IsAssetLoaded(7));
    EXPECT_FALSE(m_Manager->GetMemoryAsset(7));
}

TEST_F(RuntimeAssetManagerTest, FailedRecordIsNotRemembered)
{
    EXPECT_FALSE(m_Manager->IsAssetValid(9));
    EXPECT_TRUE(m_Manager->IsAssetMissing(9));
    EXPECT_EQ(m_Manager->GetAssetType(9), AssetType::None);
    // Each of the three questions above tried the load again, because a failed direct load leaves
    // no mark behind.
    EXPECT_EQ(m_Serializers.Loads, 3);
    EXPECT_FALSE(m_Manager->IsAssetLoaded(9));
}

TEST_F(RuntimeAssetManagerTest, ReloadDataReplacesTheEntry)
{
    Ref<Asset> first = m_Manager->GetAsset(7);
    EXPECT_TRUE(m_Manager->ReloadData(7));
    Ref<Asset> second = m_Manager->GetAsset(7);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_FALSE(m_Manager->ReloadData(99));
    EXPECT_FALSE(m_Manager->ReloadData(9));
    // The three loads are the first get, the reload of 7 and the failed reload of 9. The second
    // get finds the replaced entry, and 99 has no record to read.
    EXPECT_EQ(m_Serializers.Loads, 3);
}

TEST_F(RuntimeAssetManagerTest, TypeListingAndHandleValidity)
{
    m_Manager->GetAsset(7);
    m_Manager->GetAsset(8);
    m_Manager->AddMemoryOnlyAsset(MemoryAsset(50, AssetType::Texture));
    m_Manager->AddMemoryOnlyAsset(MemoryAsset(51, AssetType::Mesh));
    // The listing joins loaded and memory-only assets. Textures 9, 11 and 12 are in the pack but
    // not loaded, so they are left out.
    EXPECT_EQ(m_Manager->GetAllAssetsWithType(AssetType::Texture), (std::unordered_set<AssetHandle> { 7, 50 }));

    struct Case { uint64_t Handle; bool Valid; };
    for (Case c : { Case { 0, false }, Case { 11, true }, Case { 50, true }, Case { 99, false } })
        EXPECT_EQ(m_Manager->IsAssetHandleValid(c.Handle), c.Valid) << c.Handle;
    EXPECT_FALSE(m_Manager->IsAssetLoaded(11)); // validity does not load

    m_Manager->RegisterDependency(7, 8);
    EXPECT_TRUE(m_Manager->GetDependencies(8).empty());
}

TEST_F(RuntimeAssetManagerTest, GetAssetOnAnotherThread)
{
    Ref<Asset> loaded = m_Manager->GetAsset(7);
    m_Manager->SyncWithAssetThread(); // hands the thread its copy of the loaded table

    Ref<Asset> fromCopy, fresh;
    // Joined in the same statement, so the captured locals outlive the thread and its writes are
    // finished before the checks read them.
    std::thread([&] {
        fromCopy = m_Manager->GetAsset(7);
        fresh = m_Manager->GetAsset(11);
    }).join();
    EXPECT_EQ(fromCopy, loaded);
    ASSERT_TRUE(fresh);
    // One load for 7 on the main thread and one for 11 on the other; the copied table already
    // answered for 7 there.
    EXPECT_EQ(m_Serializers.Loads, 2);
    // An asset loaded on another thread enters the main table only at the next sync.
    EXPECT_FALSE(m_Manager->IsAssetLoaded(11));

    m_Manager->SyncWithAssetThread();
    EXPECT_TRUE(m_Manager->IsAssetLoaded(11));
    EXPECT_EQ(m_Manager->GetAsset(11), fresh);
}

TEST_F(RuntimeAssetManagerTest, LoadSceneSetsTheCurrentScene)
{
    EXPECT_FALSE(m_Manager->LoadScene(555));
    // A failed scene load leaves the current scene as it was: 0 here, and 200 after the failure at
    // the end.
    EXPECT_EQ(m_Manager->GetCurrentScene(), 0u);

    Ref<Scene> scene = m_Manager->LoadScene(200).As<Scene>();
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->Handle, 200u);
    EXPECT_EQ(m_Manager->GetCurrentScene(), 200u);
    // The scene is handed to the caller and gets no entry in the loaded table.
    EXPECT_FALSE(m_Manager->IsAssetLoaded(200));

    EXPECT_FALSE(m_Manager->LoadScene(555));
    EXPECT_EQ(m_Manager->GetCurrentScene(), 200u);
}

TEST_F(RuntimeAssetManagerTest, ShutdownJoinsTheThreadAndEmptiesBothTables)
{
    Ref<Asset> memory = MemoryAsset(50, AssetType::Texture);
    m_Manager->AddMemoryOnlyAsset(memory);
    Ref<Asset> loaded = m_Manager->GetAsset(7);
    ASSERT_TRUE(loaded);
    m_Manager->GetAsset(11);
    // Left without a sync, so the shutdown also has to deal with a request that was never taken
    // over.
    m_Manager->GetAssetAsync(8);

    m_Manager->Shutdown();
    EXPECT_EQ(loaded->GetRefCount(), 1u); // loaded since the last sync, and still released
    // The default id means no thread: the asset thread has been joined.
    EXPECT_EQ(m_Manager->GetAssetThread()->GetThreadID(), std::thread::id());
    EXPECT_TRUE(m_Manager->GetLoadedAssets().empty());
    EXPECT_FALSE(m_Manager->IsMemoryAsset(50));
    EXPECT_EQ(memory->GetRefCount(), 1u);
}

TEST_F(RuntimeAssetManagerTest, FacadeForwardsToTheActiveManager)
{
    // Without a manager the facade answers with false or handle 0 instead of failing.
    EXPECT_FALSE(AssetManager::IsAssetHandleValid(7)); // no active manager
    EXPECT_EQ(AssetManager::AddMemoryOnlyAsset(Ref<TestAsset>::Create(AssetType::Mesh)), 0u);

    Project::SetActiveAssetManager(m_Manager);
    Ref<TestAsset> mesh = Ref<TestAsset>::Create(AssetType::Mesh);
    // The asset comes without a handle, so a new one is made, stored in the asset and returned. An
    // asset that already has one keeps it, as 60 does below.
    AssetHandle handle = AssetManager::AddMemoryOnlyAsset(mesh);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(mesh->Handle, handle);
    // Both sides must be Ref<Asset> for the comparison, hence the conversion.
    EXPECT_EQ(AssetManager::GetMemoryAsset(handle), Ref<Asset>(mesh));
    Ref<TestAsset> kept = Ref<TestAsset>::Create(AssetType::Mesh);
    kept->Handle = 60;
    EXPECT_EQ(AssetManager::AddMemoryOnlyAsset(kept), 60u);

    EXPECT_EQ(AssetManager::GetAsset<TestAsset>(7)->GetAssetType(), AssetType::Texture);
    EXPECT_TRUE(AssetManager::IsAssetHandleValid(60));
    AssetManager::RemoveAsset(60);
    EXPECT_FALSE(AssetManager::IsAssetHandleValid(60));
    // The active manager is global. Left set, it would outlive this test and break the checks that
    // expect none.
    Project::SetActiveAssetManager(nullptr);
}

/*
 * Checks when an asset load becomes an AssetReloaded event that a layer receives. An asynchronous
 * load ends on the asset thread, but the layer hears of it only after SyncWithAssetThread and then
 * ProcessEvents, while ReloadData reaches the layer before it returns. The fixture combines an
 * application, a project with one texture and serializers that a test can hold back.
 */
#include "ApplicationTestSupport.h"

#include "Support/AssetFixtures.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Asset/EditorAssetSystem.h"
#include "Tovin/Renderer/Renderer.h"

using namespace Tovin;
using namespace Tovin::Testing;
using StandIns::StandInRecorder;

namespace {
    // An application constructed but not run (its renderer gives the placeholders), with an editor project.
    class EditorAssetEventsTest : public ApplicationTest {
    protected:
        void SetUp() override
        {
            ApplicationTest::SetUp();
            m_App = std::make_unique<TestApplication>(HeadlessSpecification(1));
            m_App->PushLayer(new CountingLayer("Layer"));
            m_Project.Write("a.png");
            m_Project.WriteRegistry({ { 1, "a.png", "Texture" } });
            m_Editor.emplace(m_Project);
            InstallFileSerializers(m_Serializers, { AssetType::Texture });
            // Comes last, so that records made while the application and project were set up do
            // not enter the tests' counts.
            StandInRecorder::Reset();
        }
        void TearDown() override
        {
            // Takes down the project while the application still exists, and both before the base
            // fixture clears the window and process state.
            m_Editor.reset();
            m_App.reset();
            ApplicationTest::TearDown();
        }

        EditorAssetManager& Manager() { return *m_Editor->Manager(); }

        std::unique_ptr<TestApplication> m_App;
        TestProject m_Project;
        SerializerLog m_Serializers;
        LogCapture m_Log;
        std::optional<ActiveEditorProject> m_Editor;
    };
}

TEST_F(EditorAssetEventsTest, AsyncLoadsAreAnnouncedAfterTheSyncThatTookThemOver)
{
    // Holds the load in the serializer, so both calls below are sure to find the asset still
    // loading.
    m_Serializers.Block();
    // The second call must join the pending load instead of starting another. The load count of 1
    // at the end proves it.
    for (int call = 0; call < 2; call++) {
        AsyncAssetResult pending = Manager().GetAssetAsync(1);
        EXPECT_FALSE(pending.IsReady);
        EXPECT_EQ(pending.Asset, AssetManager::GetPlaceholderAsset(AssetType::Texture));
        EXPECT_TRUE(pending.Asset);
        EXPECT_EQ(Manager().GetMetadata(1).Status, AssetStatus::Loading);
    }
    // Waits until the asset thread has reached the serializer before letting it go on.
    ASSERT_TRUE(m_Serializers.WaitForWaiting(1));
    m_Serializers.Release();

    // The load finishes on the asset thread (the line follows its queued event); the event waits for the
    // sync that takes it over.
    ASSERT_TRUE(m_Log.WaitFor("info: [AssetSystem] Finished loading asset a.png"));
    m_App->ProcessEvents();
    EXPECT_EQ(StandInRecorder::Count("Layer::OnEvent AssetReloaded"), 0u);
    Manager().SyncWithAssetThread();
    EXPECT_EQ(Manager().GetMetadata(1).Status, AssetStatus::Ready);
    m_App->ProcessEvents();
    EXPECT_EQ(StandInRecorder::Count("Layer::OnEvent AssetReloaded"), 1u);

    AsyncAssetResult ready = Manager().GetAssetAsync(1);
    EXPECT_TRUE(ready.IsReady);
    EXPECT_EQ(ready.Asset, Manager().GetAsset(1));
    EXPECT_EQ(ready.Asset->GetAssetType(), AssetType::Texture);
    EXPECT_TRUE(Manager().GetMetadata(1).IsDataLoaded);
    // Two calls while loading and two after it have cost one load in total.
    EXPECT_EQ(m_Serializers.Loads, 1);
    EXPECT_EQ(m_Serializers.GetThreadNames(), std::vector<std::string>({ "Asset Thread" }));
}

TEST_F(EditorAssetEventsTest, ReloadDataAnnouncesAtOnce)
{
    // The first load is synchronous and announces nothing, so the single event counted below
    // belongs to the reload.
    ASSERT_TRUE(Manager().GetAsset(1));
    EXPECT_EQ(StandInRecorder::Count("Layer::OnEvent AssetReloaded"), 0u);
    EXPECT_TRUE(Manager().ReloadData(1));
    // Neither a sync nor ProcessEvents was called in between, so the event was delivered inside
    // ReloadData.
    EXPECT_EQ(StandInRecorder::Count("Layer::OnEvent AssetReloaded"), 1u);
}

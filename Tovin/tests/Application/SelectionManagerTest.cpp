/*
 * Checks the selection state, which is static and kept per context, and the event that tells an
 * application about a removal. The event is queued: it is delivered by ProcessEvents only after
 * SyncQueuedEvents has passed it on. The same removal has to work with no application present.
 */
#include "ApplicationTestSupport.h"

#include "Tovin/Scene/SelectionChangedEvent.h"
#include "Tovin/Scene/SelectionManager.h"

using namespace Tovin;
using namespace Tovin::Testing;
using StandIns::StandInRecorder;

namespace {
    class SelectionManagerTest : public ApplicationTest {
    protected:
        void TearDown() override
        {
            // The selections are static and would otherwise carry over into the next test.
            SelectionManager::Clear();
            ApplicationTest::TearDown();
        }
    };
}

TEST_F(SelectionManagerTest, DeselectEverywhereQueuesOneEventAndRemovesTheEntity)
{
    TestApplication app(HeadlessSpecification(1));
    std::vector<std::string> received;
    app.AddEventCallback([&](Event& event) { received.push_back(event.ToString()); });

    // Selecting queues no event here: the list at the end holds the one deselection only.
    SelectionManager::Select(7, 100);
    SelectionManager::Select(7, 101);
    SelectionManager::Select(7, 102);
    EXPECT_TRUE(SelectionManager::IsSelected(101));

    SelectionManager::DeselectEverywhere(101);
    SelectionManager::DeselectEverywhere(555); // not selected: nothing queued
    // The remaining entities keep the order in which they were selected.
    EXPECT_EQ(SelectionManager::GetSelections(7), (std::vector<UUID> { 100, 102 }));
    EXPECT_FALSE(SelectionManager::IsSelected(101));

    // Processing alone delivers nothing, since the event still waits in the queue for the sync.
    app.ProcessEvents();
    EXPECT_TRUE(received.empty());
    app.SyncQueuedEvents();
    app.ProcessEvents();
    EXPECT_EQ(received, (std::vector<std::string> { "EntitySelectionChangedEvent: Context(7), Selection(101), 0" }));
}

TEST_F(SelectionManagerTest, UnknownContextsAndDetailRegions)
{
    EXPECT_EQ(SelectionManager::GetSelectionCount(9), 0u);
    EXPECT_TRUE(SelectionManager::GetSelections(9).empty());

    // Asking for a context that was never used gives an empty region, with index -1 and entity 0,
    // and is no error.
    SelectedDetailRegion none = SelectionManager::GetSelectedDetailRegion(9);
    EXPECT_EQ(uint64_t(none.Entity), 0u);
    EXPECT_EQ(none.RegionIndex, -1);
    EXPECT_EQ(none.Active, 0);

    SelectionManager::SetSelectedDetailRegion(9, { 5, 2, 1 });
    EXPECT_EQ(SelectionManager::GetSelectedDetailRegion(9).RegionIndex, 2);
}

TEST_F(SelectionManagerTest, DeselectWithoutAnApplicationOnlyDropsTheSelection)
{
    // This test creates no application, so there is no receiver for an event and the selection
    // alone must change.
    SelectionManager::Select(7, 100);
    SelectionManager::DeselectEverywhere(100);
    EXPECT_FALSE(SelectionManager::IsSelected(100));
}

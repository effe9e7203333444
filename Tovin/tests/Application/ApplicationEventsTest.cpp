/*
 * Checks how events travel through an application, driven by hand in most tests and by its real
 * loop in the last. An event given to OnEvent is delivered at once, while one given to
 * DispatchEvent waits in a queue until a sync releases it and ProcessEvents delivers it. Layers
 * write their calls to StandInRecorder, which is reset before a test compares its whole call list.
 * A resize takes one step more: its effect on the swap chain shows once the render thread is
 * pumped.
 */
#include "ApplicationTestSupport.h"

#include <atomic>
#include <thread>

#include "Tovin/Core/Events/ApplicationEvent.h"
#include "Tovin/Core/Events/KeyEvent.h"
#include "Tovin/Renderer/RenderCommandQueue.h"

using namespace Tovin;
using namespace Tovin::Testing;
using StandIns::StandInRecorder;

namespace {
    class ApplicationEventsTest : public ApplicationTest {
    protected:
        // An application that is constructed but not run: the test drives dispatch by hand.
        TestApplication& App()
        {
            // Repeated calls return the same application, so layers and callbacks added earlier in
            // a test stay in place.
            if (!m_App)
                m_App = std::make_unique<TestApplication>(HeadlessSpecification(1));
            return *m_App;
        }
        void TearDown() override
        {
            // Destroys the application before the base fixture cleans up; left to the member's
            // destructor, it would outlive the base TearDown.
            m_App.reset();
            ApplicationTest::TearDown();
        }

        std::unique_ptr<TestApplication> m_App;
    };
}

TEST_F(ApplicationEventsTest, LayersLastToFirstThenCallbacksUntilHandled)
{
    TestApplication& app = App();
    app.PushLayer(new CountingLayer("Bottom"));
    app.PushOverlay(new CountingLayer("Overlay"));
    app.PushLayer(new CountingLayer("Top"));
    int callbacks = 0;
    app.AddEventCallback([&](Event& event) { callbacks++; });
    // Drops whatever construction and the pushes recorded, so the exact list below holds dispatch
    // calls alone.
    StandInRecorder::Reset();

    KeyPressedEvent key(65, 0);
    app.OnEvent(key);
    EXPECT_EQ(StandInRecorder::GetCalls(), (std::vector<std::string> {
        "Overlay::OnEvent KeyPressed", "Top::OnEvent KeyPressed", "Bottom::OnEvent KeyPressed" }));
    EXPECT_EQ(callbacks, 1);

    // The second constructor argument makes this layer mark events as handled. As the newest
    // overlay it is asked first, so the three older layers and the callback see nothing and the
    // count stays at 1.
    app.PushOverlay(new CountingLayer("Handler", true));
    StandInRecorder::Reset();
    KeyPressedEvent second(66, 0);
    app.OnEvent(second);
    EXPECT_EQ(StandInRecorder::GetCalls(), (std::vector<std::string> { "Handler::OnEvent KeyPressed" }));
    EXPECT_EQ(callbacks, 1);
}

TEST_F(ApplicationEventsTest, QueuedEventsWaitForASyncInOrder)
{
    TestApplication& app = App();
    app.PushLayer(new CountingLayer("Layer"));
    StandInRecorder::Reset();

    app.DispatchEvent<KeyPressedEvent>(KeyCode(1), 0);
    app.ProcessEvents();
    EXPECT_TRUE(StandInRecorder::GetCalls().empty());

    app.SyncQueuedEvents();
    app.DispatchEvent<KeyReleasedEvent>(KeyCode(1)); // queued after the sync: waits for the next one
    app.ProcessEvents();
    EXPECT_EQ(StandInRecorder::GetCalls(), (std::vector<std::string> { "Layer::OnEvent KeyPressed" }));

    app.SyncEvents();
    app.ProcessEvents();
    EXPECT_EQ(StandInRecorder::Count("Layer::OnEvent KeyReleased"), 1u);
}

TEST_F(ApplicationEventsTest, AQueuedHandlerMayQueueAndSyncMore)
{
    TestApplication& app = App();
    CountingLayer* layer = new CountingLayer("Layer");
    app.PushLayer(layer);
    int chained = 0;
    app.AddEventCallback([&](Event& event) {
        // Key 1 raises the count to 1 and queues another press, that press raises it to 2 and
        // queues one more, and the third stops at 3. The single ProcessEvents call below must
        // therefore also deliver events synced while it runs.
        if (event.GetEventType() == EventType::KeyPressed && ++chained < 3) {
            app.DispatchEvent<KeyPressedEvent>(KeyCode(2), 0);
            app.SyncQueuedEvents();
        }
    });
    app.DispatchEvent<KeyPressedEvent>(KeyCode(1), 0);
    app.SyncQueuedEvents();
    app.ProcessEvents(); // would deadlock if the handler ran under the queue lock
    EXPECT_EQ(chained, 3);
}

TEST_F(ApplicationEventsTest, ResizeSubmitsAtMostOneCommandAndAppliesTheLastSize)
{
    TestApplication& app = App();
    RenderCommandQueue& queue = Renderer::GetRenderCommandQueue();
    // Counts are compared with this starting value because construction may have left commands in
    // the queue.
    uint32_t before = queue.GetCommandCount();
    WindowResizeEvent zero(0, 0), zeroWidth(0, 720);
    app.OnEvent(zero);
    app.OnEvent(zeroWidth);
    EXPECT_EQ(queue.GetCommandCount(), before);

    // Three resizes before a pump share one command, which must read the size when it runs: 300 by
    // 301, not the 100 by 101 current when it was submitted.
    for (uint32_t size : { 100u, 200u, 300u }) {
        WindowResizeEvent resize(size, size + 1);
        app.OnEvent(resize);
        EXPECT_FALSE(resize.Handled);
    }
    EXPECT_EQ(queue.GetCommandCount(), before + 1);

    app.GetRenderThread().Pump();
    CountingSwapChain* swapChain = RecordingWindow::s_Last->GetSwapChain();
    EXPECT_EQ(swapChain->GetResizeCount(), 1u);
    EXPECT_EQ(swapChain->GetWidth(), 300u);
    EXPECT_EQ(swapChain->GetHeight(), 301u);

    // The flag is free again: the next resize submits its own command.
    WindowResizeEvent next(640, 480);
    app.OnEvent(next);
    app.GetRenderThread().Pump();
    EXPECT_EQ(swapChain->GetWidth(), 640u);
}

TEST_F(ApplicationEventsTest, ACloseQueuedByAnotherThreadEndsTheLoop)
{
    ApplicationSpecification specification = HeadlessSpecification(0);
    specification.SyncQueuedEventsEachFrame = true;
    CountingLayer* layer = new CountingLayer("Probe");
    TestApplication app(specification);
    app.InitHook = [layer](TestApplication& self) { self.PushLayer(layer); };

    layer->OnUpdateHook = [&app](uint32_t update) {
        // Queued from another thread during frame 1: synced at that frame's end, handled in frame 2.
        if (update == 1)
            std::thread([&app] { app.DispatchEvent<WindowCloseEvent>(); }).join();
    };
    app.Run();
    // Updates 0, 1 and 2 ran: the close is handled in the last of these frames, which still
    // completes its update.
    EXPECT_EQ(layer->Steps.size(), 3u);
    EXPECT_EQ(StandInRecorder::Count("Probe::OnEvent WindowClose"), 1u);
}

/*
 * Checks what happens to work handed to the renderer's queues: a full queue, a release queue index
 * out of range and a throwing command each end the process with exit code 1, while inline
 * submission runs work at once. The fatal cases run in a death-test child. Two of them log into a
 * fixed directory that the parent reads afterwards, so the order and absence of log lines are
 * checked too. The last test counts queued commands instead.
 */
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Renderer/RendererTestSupport.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Sums over release queues 0 to 2, which are the valid indices: the death test below shows that 3
// is fatal.
uint32_t PendingReleases()
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < 3; i++)
        count += Renderer::GetRenderResourceReleaseQueue(i).GetCommandCount();
    return count;
}

} // namespace

TEST(RendererSubmitDeathTest, FullSubmissionQueueLogsTheOverflowThenFailsTheVerify)
{
    // Death-test children re-run this body, so the directory is a fixed one below the working directory.
    const std::filesystem::path directory = std::filesystem::absolute("RendererSubmitDeathTest");
    // A log left by an earlier run could satisfy the searches below, so the directory starts
    // empty.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);

    // Executing first empties the queue, so the one big allocation is the only command left in it.
    // Its payload of Capacity - 16 bytes leaves 0 bytes free, and the empty lambda submitted next
    // cannot fit.
    EXPECT_EXIT(
        {
            ScopedCurrentDirectory current(directory);
            Log::Init();
            NullDeviceScope device;
            Renderer::SetConfig(TestRendererConfig());
            Renderer::Init();
            RenderCommandQueue& queue = Renderer::GetRenderCommandQueue();
            {
                RenderCommandScope scope; // the built-in textures' mips
                queue.Execute();
            }
            queue.Allocate([](void*) {}, uint32_t(RenderCommandQueue::Capacity - 16));
            Renderer::Submit([] {});
        },
        testing::ExitedWithCode(1), "Verify Failed \\(Tovin/src/Tovin/Renderer/Renderer:[0-9]+\\)");

    std::string text = ReadTextFile(directory / "logs" / "TOVIN.log");
    size_t overflow = text.find("Command buffer overflow! Needed 24 bytes, only 0 remaining. Commands queued: 1");
    std::smatch match;
    const bool found = std::regex_search(text, match, std::regex("Verify Failed \\(Tovin/src/Tovin/Renderer/Renderer:[0-9]+\\)"));
    // Without a match the position is npos, which is the largest size_t. The comparison of the two
    // positions would then pass, so the separate check on verify is needed.
    size_t verify = found ? size_t(match.position(0)) : std::string::npos;
    EXPECT_NE(overflow, std::string::npos) << text;
    EXPECT_NE(verify, std::string::npos) << text;
    EXPECT_LT(overflow, verify);
    std::filesystem::remove_all(directory);
}

TEST(RendererSubmitDeathTest, ReleaseQueueIndexOutOfRangeIsFatal)
{
    EXPECT_EXIT(Renderer::GetRenderResourceReleaseQueue(3), testing::ExitedWithCode(1),
                "Verify Failed \\(Tovin/src/Tovin/Renderer/Renderer:[0-9]+\\) : Release queue index 3 is out of range");
}

TEST(RendererSubmitDeathTest, ThrowingCommandIsFatalAtTheNextWait)
{
    // Under both policies the exception must stay pending through Kick and end the process only in
    // BlockUntilRenderComplete.
    for (ThreadingPolicy policy : { ThreadingPolicy::SingleThreaded, ThreadingPolicy::MultiThreaded }) {
        SCOPED_TRACE(int(policy));
        const std::filesystem::path directory = std::filesystem::absolute("RendererThrowDeathTest");
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);

        EXPECT_EXIT(
            {
                ScopedCurrentDirectory current(directory);
                Log::Init();
                RenderThread renderThread(policy);
                renderThread.Run();
                NullDeviceScope device;
                Renderer::SetConfig(TestRendererConfig());
                Renderer::Init();
                Renderer::Submit([] { throw std::runtime_error("no device"); });
                Renderer::Submit([] { TV_CORE_INFO("second command ran"); });
                renderThread.NextFrame();
                renderThread.Kick();
                // The throw happened on the render thread; nothing ends the process before this wait.
                TV_CORE_INFO("kicked");
                renderThread.BlockUntilRenderComplete();
                TV_CORE_INFO("returned from the wait");
            },
            testing::ExitedWithCode(1), "Mirel Engine - Fatal Error");

        std::string text = ReadTextFile(directory / "logs" / "TOVIN.log");
        EXPECT_NE(text.find("[error] TOVIN: [Renderer] Render command threw an exception: no device"), std::string::npos) << text;
        EXPECT_NE(text.find("kicked"), std::string::npos) << text;
        // The throw also drops the commands queued behind it. This line and the next prove an
        // absence, so they mean something only because "kicked" was found in the same log.
        EXPECT_EQ(text.find("second command ran"), std::string::npos) << text;
        EXPECT_EQ(text.find("returned from the wait"), std::string::npos) << text;
        std::filesystem::remove_all(directory);
    }
}

TEST(RendererSubmitTest, InlineSubmissionRunsAtOnceOnThatThreadOnly)
{
    std::vector<int> order; // outlives the commands that Shutdown runs
    RendererScope renderer;
    RenderCommandQueue& queue = Renderer::GetRenderCommandQueue();

    Renderer::BeginInlineSubmission();
    Renderer::BeginInlineSubmission();
    Renderer::Submit([&] { order.push_back(1); });
    // A resource free skips its release queue as well in this mode, which is why PendingReleases
    // stays 0.
    Renderer::SubmitResourceFree([&] { order.push_back(2); });
    Renderer::Submit([&] { order.push_back(3); });
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(queue.GetCommandCount(), 0u);
    EXPECT_EQ(PendingReleases(), 0u);

    bool ranOnOtherThread = false;
    // The mode belongs to the thread that began it, so this submission is queued although the main
    // thread is still inline.
    std::thread other([&] { Renderer::Submit([&] { ranOnOtherThread = true; }); });
    other.join();
    EXPECT_FALSE(ranOnOtherThread);
    EXPECT_EQ(queue.GetCommandCount(), 1u);

    // No nesting count: one end clears two begins.
    Renderer::EndInlineSubmission();
    Renderer::Submit([&] { order.push_back(4); });
    // One command came from the other thread and one from the line above; order still has 3
    // entries because the fourth push is only queued.
    EXPECT_EQ(queue.GetCommandCount(), 2u);
    EXPECT_EQ(order.size(), 3u);
}

/*
 * Covers the thread checks and the assert macros in both kinds of build. With TV_ASSERTS defined a
 * failed check ends the process with code 1; without it the macros neither evaluate their
 * arguments nor stop anything.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Tovin/Core/Assert.h"

using namespace Tovin;

namespace {
    void OnAnotherThread(void (*fn)())
    {
        std::thread thread(fn);
        thread.join();
    }
}

TEST(AssertTest, ThreadChecksKnowTheMainAndTheRenderCommandThreads)
{
    EXPECT_TRUE(IsMainThread());
    // Starts as true so that a thread which never wrote its answer would fail the test.
    bool mainElsewhere = true;
    std::thread other([&] { mainElsewhere = IsMainThread(); });
    other.join();
    EXPECT_FALSE(mainElsewhere);

    EXPECT_FALSE(IsRenderCommandThread());
    {
        RenderCommandScope outer;
        {
            // Scopes nest: the end of the inner one must leave the thread marked until the outer
            // one ends.
            RenderCommandScope inner;
            EXPECT_TRUE(IsRenderCommandThread());
        }
        EXPECT_TRUE(IsRenderCommandThread());
    }
    EXPECT_FALSE(IsRenderCommandThread());
}

#ifndef TV_ASSERTS
TEST(AssertTest, BuildsWithoutAssertsDoNotEvaluateTheChecks)
{
    int evaluated = 0;
    TV_CORE_ASSERT(++evaluated == 0, "never {}", evaluated);
    EXPECT_EQ(evaluated, 0);
    OnAnotherThread([] { TV_ASSERT_MAIN_THREAD(); });
    TV_ASSERT_RENDER_THREAD();
}
#else
TEST(AssertDeathTest, FailedChecksAreFatalWithAssertsOn)
{
    EXPECT_EXIT(TV_CORE_ASSERT(1 + 1 == 3, "sum {}", 1 + 1), testing::ExitedWithCode(1),
                "Verify Failed \\(Tovin/tests/Core/AssertTest:[0-9]+\\).*sum 2");
    EXPECT_EXIT(OnAnotherThread([] { TV_ASSERT_MAIN_THREAD(); }), testing::ExitedWithCode(1), "Called off the main thread");
    EXPECT_EXIT(TV_ASSERT_RENDER_THREAD(), testing::ExitedWithCode(1), "Called off the render thread");
    // With the scope alive on the main thread both checks hold, so these calls return.
    RenderCommandScope scope;
    TV_ASSERT_RENDER_THREAD();
    TV_ASSERT_MAIN_THREAD();
}
#endif

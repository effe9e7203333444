/*
 * Feeds named scopes into a profiler and takes the collected frame out again. A new profiler is
 * disabled and records nothing until it is enabled; a scope also accepts a null profiler.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Tovin/Core/PerformanceProfiler.h"

using namespace Tovin;

TEST(ProfilerTest, DisabledProfilerRecordsNothing)
{
    PerformanceProfiler profiler;
    {
        ProfilerScope scope("Disabled", &profiler);
    }
    {
        ProfilerScope scope("No profiler", nullptr);
    }
    PerformanceProfiler::PerFrameData previous;
    profiler.TakeFrame(previous);
    EXPECT_TRUE(previous.empty());
}

TEST(ProfilerTest, ScopesCountByNameAddressAndTheFrameHandOverClears)
{
    // Two arrays, not literals: the compiler may merge equal literals into one address.
    char first[] = "Scope";
    // Six bytes hold the five letters and the terminator. The text is equal but the address
    // differs, so the frame must hold two entries.
    char second[6];
    std::memcpy(second, first, sizeof(first));

    PerformanceProfiler profiler;
    profiler.SetEnabled(true);
    for (int i = 0; i < 2; i++) {
        ProfilerScope scope(first, &profiler);
    }
    {
        ProfilerScope scope(second, &profiler);
    }

    // Taking the frame moves the records into the caller's map and leaves the profiler's own empty
    // for the next frame.
    PerformanceProfiler::PerFrameData previous;
    profiler.TakeFrame(previous);
    ASSERT_EQ(previous.size(), 2u);
    EXPECT_EQ(previous.at(first).Samples, 2u);
    EXPECT_EQ(previous.at(second).Samples, 1u);
    EXPECT_GE(previous.at(first).Time, 0.0f);
    EXPECT_TRUE(profiler.GetPerFrameData().empty());
}

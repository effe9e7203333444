/*
 * Runs two caches in two threads over one directory, each writing files and trimming, then checks
 * that no exception came up and that a last trim leaves 256 cache files.
 */
#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Support/TestSupport.h"
#include "Tovin/SoundGraph/SoundGraphCache.h"

using namespace Tovin;

namespace fs = std::filesystem;

// Two caches on one directory trim it at once: files vanish under each other's listing, which neither may
// mistake for an error.
TEST(SoundGraphCacheThreads, TwoCachesTrimOneDirectory)
{
    Testing::TempDirectory temp;
    SoundGraphCache first(256), second(256);
    first.SetCacheDirectory(temp.Path());
    second.SetCacheDirectory(temp.Path());
    std::atomic<bool> failed = false;
    auto round = [&](SoundGraphCache& cache, int thread) {
        // An exception leaving a thread's function would end the process, so it is caught here and
        // checked after the joins.
        try {
            for (int i = 0; i < 100; ++i) {
                for (int f = 0; f < 4; ++f)
                    std::ofstream(temp.Path() / ("sound_graph_cache_" + std::to_string(thread) + "_" + std::to_string(i) + "_" + std::to_string(f))) << "x";
                cache.Trim(256);
            }
        } catch (...) {
            failed = true;
        }
    };
    std::thread a(round, std::ref(first), 0);
    std::thread b(round, std::ref(second), 1);
    a.join();
    b.join();
    EXPECT_FALSE(failed);
    // 800 files were written in all, and this trim runs alone, so the count is exact.
    first.Trim(256);
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp.Path()))
        files += entry.path().filename().string().starts_with("sound_graph_cache_") ? 1 : 0;
    EXPECT_EQ(files, 256u);
}

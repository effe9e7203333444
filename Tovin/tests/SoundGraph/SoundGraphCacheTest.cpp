#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "Support/TestSupport.h"
#include "Tovin/SoundGraph/SoundGraphCache.h"

using namespace Tovin;

namespace {
    void WriteFile(const std::filesystem::path& path, const std::string& text, int ageSeconds)
    {
        std::ofstream(path, std::ios::binary) << text;
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
    }
}

// A new directory is made and trimmed to the capacity, oldest cache files first; other files stay.
TEST(SoundGraphCache, KeepsTheNewestFilesAndReadsThemByName)
{
    Testing::TempDirectory temp;
    const std::filesystem::path directory = temp.Path() / "Cache" / "SoundGraph";
    SoundGraphCache empty(2);
    empty.SetCacheDirectory(directory);
    EXPECT_TRUE(std::filesystem::is_directory(directory));

    WriteFile(directory / "sound_graph_cache_old", "old", 30);
    WriteFile(directory / "sound_graph_cache_mid", "mid", 20);
    WriteFile(directory / "sound_graph_cache_new", "new", 10);
    WriteFile(directory / "notes.txt", "keep", 40);
    SoundGraphCache cache(2);
    cache.SetCacheDirectory(directory);
    EXPECT_FALSE(std::filesystem::exists(directory / "sound_graph_cache_old"));
    EXPECT_TRUE(std::filesystem::exists(directory / "sound_graph_cache_mid"));
    EXPECT_TRUE(std::filesystem::exists(directory / "notes.txt"));

    Ref<SoundGraph::Prototype> prototype = cache.ReadPrototype("new");
    ASSERT_TRUE(prototype);
    EXPECT_EQ(std::string(prototype->Bytes.begin(), prototype->Bytes.end()), "new");
    EXPECT_FALSE(cache.ReadPrototype("old"));
}

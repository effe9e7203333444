/*
 * Runs the sound graph cache on temporary directories and checks the files it leaves, the values
 * it returns and the lines it logs. A file's age decides whether a trim removes it, so the helpers
 * set modification times themselves. Setting the directory comes before other use of a cache: it
 * creates the directory and trims it to the limit given to the constructor.
 */
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/SoundGraphFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/SoundGraph/SoundGraphCache.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& text, int ageSeconds)
{
    // The temporary stream closes at the end of this statement. It has to, since a later flush
    // would renew the write time and undo the age set below.
    std::ofstream(path, std::ios::binary) << text;
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
}

std::string ReadFileText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// `count` files of distinct ages, the oldest first, named "<prefix><i>".
void WriteAgedFiles(const fs::path& directory, const std::string& prefix, int count, int firstAge)
{
    // With 300 files from an age of 1000, file 0 is 1000 seconds old and file 299 is 701. firstAge
    // has to stay above count - 1 or the last files would be dated in the future.
    for (int i = 0; i < count; ++i)
        WriteFile(directory / (prefix + std::to_string(i)), "x", firstAge - i);
}

// Looks at the directory's own entries without descending. An empty prefix matches every name and
// so counts them all.
size_t CountFiles(const fs::path& directory, const std::string& prefix)
{
    size_t count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        count += entry.path().filename().string().starts_with(prefix) ? 1 : 0;
    return count;
}

} // namespace

TEST(SoundGraphCache, NamesAndPaths)
{
    TempDirectory temp;
    SoundGraphCache cache(256);
    cache.SetCacheDirectory(temp.Path());
    EXPECT_EQ(cache.GetFileNamePrefix(), "sound_graph_cache_");
    EXPECT_EQ(cache.GetFilePath("Wind"), temp.Path() / "sound_graph_cache_Wind");
    EXPECT_EQ(SoundGraphCache::EntryName("sound_graph_cache_Wind"), "Wind");
    EXPECT_EQ(SoundGraphCache::EntryName("Wind.bin"), "Wind");
    EXPECT_EQ(SoundGraphCache::EntryName("Old_sound_graph_cache_Wind"), "Old_sound_graph_cache_Wind");
}

TEST(SoundGraphCache, TrimKeepsTheNewestCacheFilesAndLeavesOthers)
{
    TempDirectory temp;
    WriteAgedFiles(temp.Path(), "sound_graph_cache_", 300, 1000);
    SoundGraphCache cache(256);
    cache.SetCacheDirectory(temp.Path());
    EXPECT_EQ(CountFiles(temp.Path(), "sound_graph_cache_"), 256u);
    // 300 files less the 256 kept leaves 44 to remove, the oldest, numbered 0 to 43.
    for (int i = 0; i < 44; ++i)
        EXPECT_FALSE(fs::exists(temp.Path() / ("sound_graph_cache_" + std::to_string(i)))) << i;
    EXPECT_TRUE(fs::exists(temp.Path() / "sound_graph_cache_44"));
    EXPECT_TRUE(cache.Trim(256));

    TempDirectory mixed;
    // With the bare prefix below this makes 250 cache files, under the limit of 256, so setting
    // the directory removes none although it holds 300 files.
    WriteAgedFiles(mixed.Path(), "sound_graph_cache_", 249, 1000);
    WriteFile(mixed.Path() / "sound_graph_cache_", "x", 2000); // the bare prefix is a cache file too
    WriteAgedFiles(mixed.Path(), "other_", 50, 3000);
    SoundGraphCache other(256);
    other.SetCacheDirectory(mixed.Path());
    EXPECT_EQ(CountFiles(mixed.Path(), ""), 300u);
    // One of the 250 has to go, and the bare prefix is the oldest at 2000 seconds. The other_
    // files are older still, but are neither counted nor removed.
    EXPECT_TRUE(other.Trim(249));
    EXPECT_FALSE(fs::exists(mixed.Path() / "sound_graph_cache_"));
    EXPECT_EQ(CountFiles(mixed.Path(), "other_"), 50u);
}

TEST(SoundGraphCache, ADirectoryIsMadeWithItsParentsAndTrimmedOnce)
{
    TempDirectory temp;
    const fs::path directory = temp.Path() / "Cache" / "SoundGraph";
    SoundGraphCache cache(2);
    cache.SetCacheDirectory(directory);
    EXPECT_TRUE(fs::is_directory(directory));
    // Three files against a limit of 2, written after the first call, so a second trim would show
    // as a count of 2.
    WriteAgedFiles(directory, "sound_graph_cache_", 3, 100);
    cache.SetCacheDirectory(directory); // the same directory: no trim
    EXPECT_EQ(CountFiles(directory, "sound_graph_cache_"), 3u);
}

TEST(SoundGraphCache, LoadGivesTheSizeThenTheBytesAndRecordsWhatIsMissing)
{
    TempDirectory temp;
    SoundGraphCache cache(256);
    cache.SetCacheDirectory(temp.Path());
    WriteFile(temp.Path() / "sound_graph_cache_Wind", "gusty", 100);
    const auto written = fs::last_write_time(temp.Path() / "sound_graph_cache_Wind");
    // A null buffer asks for the size alone and leaves the write time as it was.
    EXPECT_EQ(cache.Load("Wind", nullptr, 0), 5u);
    EXPECT_EQ(fs::last_write_time(temp.Path() / "sound_graph_cache_Wind"), written);
    char bytes[5] = {};
    EXPECT_EQ(cache.Load("Wind", bytes, sizeof(bytes)), 5u);
    EXPECT_EQ(std::string(bytes, 5), "gusty");
    // Reading the bytes renews the write time, so an entry in use counts as new in the next trim.
    EXPECT_GT(fs::last_write_time(temp.Path() / "sound_graph_cache_Wind"), written);
    EXPECT_TRUE(cache.GetFailures().empty());

    EXPECT_EQ(cache.Load("Calm", bytes, sizeof(bytes)), 0u);
    ASSERT_EQ(cache.GetFailures().size(), 1u);
    EXPECT_EQ(cache.GetFailures()[0].Name, "Calm");
    EXPECT_EQ(cache.GetFailures()[0].Reason, 1);
}

TEST(SoundGraphCache, StoredPrototypesReadBackAndAFailedStoreKeepsTheOldFile)
{
    TempDirectory temp;
    SoundGraphCache cache(256);
    cache.SetCacheDirectory(temp.Path());
    {
        LogCapture log;
        EXPECT_FALSE(cache.ReadPrototype("Voice"));
        EXPECT_EQ(log.Text(), "");
    }
    const std::vector<uint8_t> bytes = WriteSoundPrototype(*VoicePrototype());
    cache.Store("Voice", bytes.data(), bytes.size());
    const fs::path file = temp.Path() / "sound_graph_cache_Voice";
    const auto written = fs::last_write_time(file);
    Ref<SoundGraph::Prototype> read = cache.ReadPrototype("Voice");
    ASSERT_TRUE(read);
    EXPECT_EQ(WriteSoundPrototype(*read), bytes);
    // Unlike Load, ReadPrototype does not renew the write time.
    EXPECT_EQ(fs::last_write_time(file), written);

    // The switch is static, so it is not tied to this one cache. It is turned off right after the
    // store, before the checks, so that later stores work again.
    SoundGraphCache::FailWritesForTesting(true);
    LogCapture log;
    cache.Store("Voice", "other", 5);
    SoundGraphCache::FailWritesForTesting(false);
    EXPECT_EQ(ReadFileText(file), std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(fs::exists(temp.Path() / "sound_graph_cache_Voice.tmp"));
    EXPECT_TRUE(log.Contains("Sound graph cache: could not store 'Voice': the file cannot be written")) << log.Text();
}

TEST(SoundGraphCache, NamesThatAreNoPlainFileNameAreRefused)
{
    TempDirectory temp;
    const fs::path directory = temp.Path() / "Cache";
    SoundGraphCache cache(256);
    cache.SetCacheDirectory(directory);
    // The last name needs its length of 3: from the literal alone it would end at the null
    // character and become "x", a plain name.
    for (const std::string& name : {std::string(), std::string(".."), std::string("a/b"), std::string("x\0y", 3)}) {
        LogCapture log;
        EXPECT_EQ(cache.GetFilePath(name), fs::path());
        EXPECT_FALSE(cache.ReadPrototype(name));
        cache.Store(name, "x", 1);
        char byte = 0;
        EXPECT_EQ(cache.Load(name, &byte, 1), 0u);
        // GetFilePath, ReadPrototype, Store and Load each log the refusal once, which makes four.
        EXPECT_EQ(log.Count("Sound graph cache name '"), 4u) << log.Text();
        EXPECT_EQ(log.Count("' is not a plain file name"), 4u);
    }
    EXPECT_TRUE(fs::is_empty(directory));
    // A refused name is not recorded as a failure, unlike a missing entry.
    EXPECT_TRUE(cache.GetFailures().empty());
}

TEST(SoundGraphCache, FileSystemErrorsAreLoggedAndGiveEmptyResults)
{
    TempDirectory temp;
    // Permission bits do not hold root back, so the store would succeed there.
    if (geteuid() != 0) {
        const fs::path locked = temp.Path() / "Locked";
        SoundGraphCache cache(256);
        cache.SetCacheDirectory(locked);
        // Write permission is taken away after SetCacheDirectory has made the directory, and given
        // back before the checks so that the directory can be cleaned up.
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        LogCapture log;
        cache.Store("Voice", "x", 1);
        fs::permissions(locked, fs::perms::owner_all);
        EXPECT_TRUE(log.Contains("Sound graph cache: could not store 'Voice'")) << log.Text();
        EXPECT_FALSE(fs::exists(locked / "sound_graph_cache_Voice"));
    }
    WriteFile(temp.Path() / "file", "not a directory", 0);
    SoundGraphCache cache(256);
    LogCapture log;
    // Nothing can be created below a plain file. The cache is left without a directory, and the
    // reads that follow find nothing.
    cache.SetCacheDirectory(temp.Path() / "file" / "Cache");
    EXPECT_TRUE(log.Contains("Sound graph cache: create_directories failed for '" + (temp.Path() / "file" / "Cache").string() + "'"))
        << log.Text();
    EXPECT_TRUE(cache.GetCacheDirectory().empty());
    EXPECT_FALSE(cache.ReadPrototype("Voice"));
    EXPECT_EQ(cache.Load("Voice", nullptr, 0), 0u);

    // A file that cannot be told to exist (a link to itself) is none, with a line from each reader.
    SoundGraphCache looped(256);
    looped.SetCacheDirectory(temp.Path() / "Looped");
    // The relative target is resolved in the link's own directory, so the link leads to itself and
    // exists reports an error instead of a plain no.
    fs::create_symlink("sound_graph_cache_Loop", temp.Path() / "Looped" / "sound_graph_cache_Loop");
    LogCapture loopLog;
    EXPECT_FALSE(looped.ReadPrototype("Loop"));
    EXPECT_EQ(looped.Load("Loop", nullptr, 0), 0u);
    EXPECT_EQ(loopLog.Count("Sound graph cache: exists failed for '"), 2u) << loopLog.Text();
}

/*
 * Exercises the file helpers against real files in temporary directories: reading, lock detection,
 * write times, directory creation and the program's own path. Locks are real flock locks, and
 * modification times are set explicitly so that results do not depend on when the files were
 * written. Some helpers answer with an empty value or a result code, while others throw; the tests
 * fix which does which.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Support/TestSupport.h"
#include "Tovin/Core/FileSystem.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
    // Holds an exclusive flock on a file, as another program writing it would.
    class ExclusiveLock {
    public:
        // The lock belongs to this open file description, so another open of the same file
        // conflicts with it even within one process.
        explicit ExclusiveLock(const std::filesystem::path& path) : m_FD(open(path.c_str(), O_RDONLY | O_CLOEXEC))
        {
            // A failed open leaves -1 in the descriptor, which makes flock fail and is reported
            // here too. LOCK_NB turns a lock held elsewhere into a failure instead of a hang.
            EXPECT_EQ(flock(m_FD, LOCK_EX | LOCK_NB), 0);
        }
        // Closing the only descriptor of this open also gives up the lock.
        ~ExclusiveLock() { close(m_FD); }

    private:
        int m_FD;
    };

    void SetModificationTime(const std::filesystem::path& path, time_t seconds)
    {
        // The first entry is the access time and the second the modification time.
        timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // Uses the steady clock, so a change of the system time cannot distort the result.
    double MillisecondsOf(auto&& call)
    {
        auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
}

TEST(FileSystemTest, ReadBytes)
{
    TempDirectory directory;
    WriteTextFile(directory.Path() / "three", "abc");
    WriteTextFile(directory.Path() / "empty", "");

    Buffer three = FileSystem::ReadBytes(directory.Path() / "three");
    ASSERT_EQ(three.Size, 3u);
    EXPECT_EQ(std::string(three.As<char>(), 3), "abc");
    three.Release();

    // An empty file and an unreadable path give the same result, so a caller cannot tell them
    // apart by the buffer.
    for (const char* name : { "empty", "missing", "" }) {
        Buffer none = FileSystem::ReadBytes(directory.Path() / name); // "" names the directory itself
        EXPECT_EQ(none.Size, 0u) << name;
        EXPECT_EQ(none.Data, nullptr) << name;
    }
}

TEST(FileSystemTest, TryOpenFileTellsMissingLockedAndFree)
{
    TempDirectory directory;
    std::filesystem::path file = directory.Path() / "file";
    WriteTextFile(file, "x");

    EXPECT_EQ(FileSystem::TryOpenFile(file), FileOpenResult::Ok);
    EXPECT_EQ(FileSystem::TryOpenFile(directory.Path() / "missing"), FileOpenResult::NotFound);
    EXPECT_EQ(FileSystem::TryOpenFile(directory.Path() / "missing/below"), FileOpenResult::NotFound);
    EXPECT_EQ(FileSystem::TryOpenFile(file / "below"), FileOpenResult::NotFound); // a file on the path
    {
        ExclusiveLock lock(file);
        EXPECT_EQ(FileSystem::TryOpenFile(file), FileOpenResult::Locked);
        // The lock stays held throughout, so the wait runs its full 30 ms and then returns without
        // having got the file.
        EXPECT_GE(MillisecondsOf([&] { FileSystem::WaitForFileUnlock(file, 30); }), 30.0);
    }
    EXPECT_EQ(FileSystem::TryOpenFile(file), FileOpenResult::Ok);
    // The limit of 5000 ms is far above the bound of 1000 ms, so a wait that ignored the free file
    // would be noticed.
    EXPECT_LT(MillisecondsOf([&] { FileSystem::WaitForFileUnlock(file, 5000); }), 1000.0);
}

TEST(FileSystemTest, LastWriteTimeCountsSecondsSince1601)
{
    ScopedCore core;
    std::filesystem::path file = core.Directory() / "file";
    WriteTextFile(file, "x");
    SetModificationTime(file, 946684800); // 2000-01-01 00:00:00 UTC
    // Between 1601 and 1970 lie 11644473600 seconds: 946684800 + 11644473600 = 12591158400.
    EXPECT_EQ(FileSystem::GetLastWriteTime(file), 12591158400u);

    std::filesystem::create_directories(core.Directory() / "folder");
    // A folder and a missing file both give 0, and neither leaves an error in the log.
    EXPECT_EQ(FileSystem::GetLastWriteTime(core.Directory() / "folder/"), 0u);
    EXPECT_EQ(FileSystem::GetLastWriteTime(core.Directory() / "missing"), 0u);
    EXPECT_EQ(core.ReadLog().find("could not open"), std::string::npos);

    ExclusiveLock lock(file);
    // Starts at 1 so that the 0 checked below must come from the call.
    uint64_t locked = 1;
    // A locked file is waited for during at least 100 ms before the call gives up, returns 0 and
    // logs the error.
    EXPECT_GE(MillisecondsOf([&] { locked = FileSystem::GetLastWriteTime(file); }), 100.0);
    EXPECT_EQ(locked, 0u);
    EXPECT_NE(core.ReadLog().find("[error] TOVIN: FileSystem::GetLastWriteTime - could not open file: " + file.string()),
              std::string::npos);
}

TEST(FileSystemTest, IsNewerComparesWriteTimes)
{
    TempDirectory directory;
    std::filesystem::path older = directory.Path() / "older", newer = directory.Path() / "newer";
    WriteTextFile(older, "1");
    WriteTextFile(newer, "2");
    // One second apart, and set by hand because two files written in a row could carry equal
    // times.
    SetModificationTime(older, 1000000000);
    SetModificationTime(newer, 1000000001);

    EXPECT_TRUE(FileSystem::IsNewer(newer, older));
    EXPECT_FALSE(FileSystem::IsNewer(older, newer));
    // Equal times do not count as newer.
    EXPECT_FALSE(FileSystem::IsNewer(older, older));
    EXPECT_THROW(FileSystem::IsNewer(directory.Path() / "missing", older), std::filesystem::filesystem_error);
}

TEST(FileSystemTest, DirectoriesAndExistence)
{
    TempDirectory directory;
    std::filesystem::path nested = directory.Path() / "a/b/c";
    EXPECT_TRUE(FileSystem::CreateDirectories(nested));
    // False means that nothing had to be created, not that the call failed.
    EXPECT_FALSE(FileSystem::CreateDirectories(nested));
    EXPECT_TRUE(FileSystem::IsDirectory(nested));
    EXPECT_TRUE(FileSystem::Exists(nested.string()));

    WriteTextFile(directory.Path() / "file", "x");
    EXPECT_FALSE(FileSystem::IsDirectory(directory.Path() / "file"));
    EXPECT_FALSE(FileSystem::IsDirectory(directory.Path() / "missing"));
    EXPECT_FALSE(FileSystem::Exists(directory.Path() / "missing"));
    EXPECT_FALSE(FileSystem::Exists("tovin-no-such-file"));
    // A plain file in the middle of the path is a real failure and is thrown, unlike the false
    // above.
    EXPECT_THROW(FileSystem::CreateDirectories(directory.Path() / "file/below"), std::filesystem::filesystem_error);
}

TEST(FileSystemTest, ExecutablePathIsThisProgram)
{
    std::filesystem::path path = FileSystem::GetExecutablePath();
    EXPECT_TRUE(path.is_absolute());
    // The name of the test executable; renaming that target means changing this line.
    EXPECT_EQ(path.filename(), "TovinTestsCoreThreads");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

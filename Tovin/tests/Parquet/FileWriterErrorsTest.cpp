/*
 * Drives the Parquet writer into failures and checks both the exact message and what is left on
 * disk. The writer fills a file with .partial added to its name and puts it under the requested
 * name only on Close, so the tests look at both paths after a full disk, an abort and a kill.
 * Refused input leaves the writer usable, while a failed write ends it. FullDiskStream takes the
 * place of the normal output to produce the disk failure.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Support/ParquetFixtures.h"
#include "Support/ParquetTestReader.h"
#include "Support/TestSupport.h"
#include "Tovin/Parquet/Codecs.h"
#include "Tovin/Parquet/FileWriter.h"

using namespace Tovin::Parquet;
using namespace Tovin::Testing;

namespace {
// Passes the first Limit bytes to a file, then fails as a full disk does.
class FullDiskStream final : public OutputStream {
public:
    FullDiskStream(std::unique_ptr<OutputStream> file, size_t limit) : m_File(std::move(file)), m_Limit(limit) {}
    // Refuses a write whole if it would cross the limit: with 90 of 100 bytes used, 11 more give
    // ENOSPC and none of them reach the file. The count does not move then, so a smaller write
    // could still pass afterwards; stopping for good is up to the writer.
    int Write(const void* data, size_t size) override
    {
        if (m_Written + size > m_Limit)
            return ENOSPC;
        m_Written += size;
        return m_File->Write(data, size);
    }
    int Close() override { return m_File->Close(); }

private:
    std::unique_ptr<OutputStream> m_File;
    size_t m_Limit;
    size_t m_Written = 0;
};

std::filesystem::path Partial(const std::filesystem::path& path) { return path.string() + ".partial"; }
} // namespace

// Every refused row group leaves the file as it was: it still closes into a valid file with the row group
// written before.
TEST(FileWriterErrorsTest, RefusedRowGroupsWriteNothing)
{
    struct Case {
        const char* Name;
        std::function<void(std::vector<ColumnView>&)> Break;
        std::string Message;
    };
    DataRows rows = DataRows::Make(14);
    // 14 rows of width 7 need 98 values, so this is 3 short. The lambdas below refer to this
    // vector and to validity, so both must outlive the loop over the cases.
    std::vector<double> shortActions(rows.Actions.begin(), rows.Actions.begin() + 95);
    std::vector<uint8_t> validity(13, 1);
    const Case cases[] = {
        {"a column missing", [](auto& columns) { columns.pop_back(); }, "row group has 7 columns, schema has 8"},
        {"wrong view type", [&](auto& columns) { columns[2] = ColumnView::Int64(rows.Index); },
         "column 'timestamp': double expected, int64 given"},
        {"list values short", [&](auto& columns) { columns[6] = ColumnView::DoubleList(shortActions, 7); },
         "column 'action': 95 values, 98 expected for 14 rows of width 7"},
        {"list width differs", [&](auto& columns) { columns[6] = ColumnView::DoubleList(rows.Actions, 6); },
         "column 'action': list width 6 given, schema has 7"},
        {"scalar values short", [&](auto& columns) { columns[4] = ColumnView::Int64(std::span(rows.Frames).first(13)); },
         "column 'frame_index': 13 values, 14 expected for 14 rows"},
        {"validity short", [&](auto& columns) { columns[6] = ColumnView::DoubleList(rows.Actions, 7, validity); },
         "column 'action': validity of 13 entries for 14 rows"},
    };
    for (const Case& test : cases) {
        TempDirectory directory;
        std::filesystem::path path = directory.Path() / "f.parquet";
        FileWriter writer;
        ASSERT_TRUE(writer.Open(path, rows.Schema(), {Codec::Snappy}).Ok);
        std::vector<ColumnView> good = rows.Columns();
        ASSERT_TRUE(writer.WriteRowGroup(good).Ok);
        // Taken after one good group, so the later comparison shows whether a refused one wrote
        // any bytes.
        uintmax_t size = std::filesystem::file_size(Partial(path));

        std::vector<ColumnView> broken = rows.Columns();
        test.Break(broken);
        Status status = writer.WriteRowGroup(broken);
        EXPECT_FALSE(status.Ok) << test.Name;
        EXPECT_EQ(status.Message, test.Message) << test.Name;
        // Even with groups of 4 rows the message still speaks of all 14, so the table is checked
        // whole before it is split; otherwise the first groups could be written before the fault
        // is met.
        EXPECT_EQ(writer.WriteTable(broken, 4).Message, test.Message) << test.Name;
        EXPECT_EQ(std::filesystem::file_size(Partial(path)), size) << test.Name;

        ASSERT_TRUE(writer.Close().Ok) << test.Name;
        ParquetTestFile file = ReadParquetFile(path);
        EXPECT_EQ(file.RowGroups.size(), 1u) << test.Name;
        EXPECT_EQ(file.NumRows, 14) << test.Name;
    }
}

TEST(FileWriterErrorsTest, InvalidUtf8NamesColumnAndRow)
{
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "tasks.parquet";
    // 0xFF and 0xFE occur in no valid UTF-8 text. Rows in the message are counted from 0, so the
    // third value is row 2.
    TaskRows rows = TaskRows::Make({"Default Task", "ok", "bad \xFF\xFE"});
    FileWriter writer;
    ASSERT_TRUE(writer.Open(path, TaskRows::Schema()).Ok);
    std::vector<ColumnView> columns = rows.Columns();
    EXPECT_EQ(writer.WriteTable(columns, 1024).Message, "column '__index_level_0__': value in row 2 is not valid UTF-8");
    ASSERT_TRUE(writer.Close().Ok);
    EXPECT_EQ(ReadParquetFile(path).NumRows, 0);
}

TEST(FileWriterErrorsTest, OpenNamesThePathAndTheReason)
{
    TempDirectory directory;
    Schema schema = DataRows::Make(0).Schema();
    FileWriter writer;

    std::filesystem::path missing = directory.Path() / "missing" / "f.parquet";
    EXPECT_EQ(writer.Open(missing, schema).Message,
              "could not open '" + Partial(missing).string() + "': No such file or directory");

    std::filesystem::path folder = directory.Path() / "folder";
    std::filesystem::create_directory(folder);
    // The message names the folder itself, not the partial path. The target has to be tested up
    // front: folder.partial could be created without trouble, and the rename onto a directory
    // would fail only after all data was written.
    EXPECT_EQ(writer.Open(folder, schema).Message, "could not open '" + folder.string() + "': Is a directory");
    EXPECT_FALSE(std::filesystem::exists(Partial(folder)));

    // This setting outlives the call, so it is turned back on below. The checks between are
    // EXPECT, which carry on after a failure and so cannot skip that.
    SetCodecAvailableForTesting(Codec::Zstd, false);
    EXPECT_FALSE(IsCodecAvailable(Codec::Zstd));
    EXPECT_EQ(writer.Open(directory.Path() / "f.parquet", schema, {Codec::Zstd}).Message, "codec ZSTD is not available");
    SetCodecAvailableForTesting(Codec::Zstd, true);
    EXPECT_TRUE(IsCodecAvailable(Codec::Zstd));
    EXPECT_TRUE(std::filesystem::is_empty(directory.Path() / "folder"));
}

TEST(FileWriterErrorsTest, FailingSinkFailsTheWriterAndRenamesNothing)
{
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "f.parquet";
    int error = 0;
    // The stream opens the partial name itself, as the writer uses that name in its messages and
    // the file must be gone after the failure. 100 bytes are enough for Open but not for the row
    // group of 14 rows.
    auto stream = std::make_unique<FullDiskStream>(FileOutputStream::Open(Partial(path), error), 100);
    ASSERT_EQ(error, 0);
    DataRows rows = DataRows::Make(14);
    FileWriter writer;
    ASSERT_TRUE(writer.Open(path, rows.Schema(), {}, {}, std::move(stream)).Ok);
    std::vector<ColumnView> columns = rows.Columns();
    std::string expected = "write to '" + Partial(path).string() + "' failed: No space left on device";
    EXPECT_EQ(writer.WriteRowGroup(columns).Message, expected);
    // The first failure sticks: a further group and Close repeat it, so a file with a gap in it is
    // never finished.
    EXPECT_EQ(writer.WriteRowGroup(columns).Message, expected);
    EXPECT_EQ(writer.Close().Message, expected);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(Partial(path)));
}

TEST(FileWriterErrorsTest, ClosedWriterRefusesRowGroups)
{
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "f.parquet";
    DataRows rows = DataRows::Make(3);
    std::vector<ColumnView> columns = rows.Columns();
    FileWriter writer;
    std::string expected = "writer for '" + path.string() + "' is closed";
    ASSERT_TRUE(writer.Open(path, rows.Schema()).Ok);
    ASSERT_TRUE(writer.Close().Ok);
    EXPECT_EQ(writer.WriteRowGroup(columns).Message, expected);
    EXPECT_EQ(writer.Close().Message, expected);
    EXPECT_EQ(ReadParquetFile(path).NumRows, 0);
}

// Only a closed file ever stands under the dataset name.
TEST(FileWriterErrorsTest, PartialFileUntilClose)
{
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "f.parquet";
    WriteTextFile(path, "an older file");
    DataRows rows = DataRows::Make(3);
    std::vector<ColumnView> columns = rows.Columns();

    FileWriter writer;
    ASSERT_TRUE(writer.Open(path, rows.Schema()).Ok);
    ASSERT_TRUE(writer.WriteRowGroup(columns).Ok);
    EXPECT_TRUE(std::filesystem::exists(Partial(path)));
    EXPECT_EQ(ReadTextFile(path), "an older file");
    ASSERT_TRUE(writer.Close().Ok);
    EXPECT_FALSE(std::filesystem::exists(Partial(path)));
    EXPECT_EQ(ReadParquetFile(path).NumRows, 3); // replaced

    std::filesystem::path aborted = directory.Path() / "g.parquet";
    // The closed writer is opened again for a second path, where Abort drops the partial file
    // instead of renaming it.
    ASSERT_TRUE(writer.Open(aborted, rows.Schema()).Ok);
    ASSERT_TRUE(writer.WriteRowGroup(columns).Ok);
    writer.Abort();
    EXPECT_FALSE(std::filesystem::exists(aborted));
    EXPECT_FALSE(std::filesystem::exists(Partial(aborted)));
}

TEST(FileWriterErrorsTest, KilledWriterLeavesOnlyThePartialFile)
{
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "f.parquet";
    // Through the pipe the child tells that its row groups are written; without it the parent
    // could kill the child before there is a partial file.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves only by _exit or a signal, so it never returns into the test runner it was
    // copied from.
    if (child == 0) {
        DataRows rows = DataRows::Make(50);
        std::vector<ColumnView> columns = rows.Columns();
        FileWriter writer;
        bool ok = writer.Open(path, rows.Schema(), {Codec::Zstd}).Ok && writer.WriteRowGroup(columns).Ok &&
                  writer.WriteRowGroup(columns).Ok;
        char byte = ok ? 1 : 0;
        if (write(ready[1], &byte, 1) != 1)
            _exit(1);
        // Holds the writer open until the kill, so neither Close nor a destructor runs.
        pause();
        _exit(0);
    }
    // With the parent's write end closed, a child that dies early makes read return 0 instead of
    // blocking forever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(byte, 1);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(std::filesystem::exists(Partial(path)));
    EXPECT_FALSE(std::filesystem::exists(path));
}

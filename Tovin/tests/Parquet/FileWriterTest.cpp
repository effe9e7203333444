/*
 * Writes Parquet files with FileWriter, reads them back through ReadParquetFile and compares
 * schema, metadata, statistics, encodings and cell values with the rows that went in. Rows come
 * from shared fixtures (DataRows, EpisodeRows, TaskRows) or from small case tables inside a test.
 * The writer is used in a fixed order: Open with a schema, then WriteRowGroup or WriteTable, then
 * Close. The file is read after that, because Parquet keeps its metadata in a footer at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "Support/ParquetFixtures.h"
#include "Support/ParquetTestReader.h"
#include "Support/TestSupport.h"
#include "Tovin/Parquet/Codecs.h"
#include "Tovin/Parquet/FileWriter.h"

using namespace Tovin::Parquet;
using namespace Tovin::Testing;

namespace {
std::string Lower(std::string_view text)
{
    std::string out(text);
    // std::tolower is undefined for negative arguments other than EOF, and char may be signed, so
    // a character goes through unsigned char first.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Compares an integer column that has no nulls. The size check is an ASSERT because the loop
// indexes cells by the length of values; a failure leaves just this helper, and the calling test
// goes on.
void ExpectValues(const std::vector<ParquetCell>& cells, const std::vector<int64_t>& values)
{
    ASSERT_EQ(cells.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_FALSE(cells[i].Null) << "row " << i;
        EXPECT_EQ(cells[i].Int, values[i]) << "row " << i;
    }
}

// values holds the lists end to end, width numbers per row. With width 7, row 1 is compared with
// values 7 to 13. The size check keeps the iterators inside values.
void ExpectLists(const std::vector<ParquetCell>& cells, const std::vector<double>& values, size_t width)
{
    ASSERT_EQ(cells.size() * width, values.size());
    for (size_t r = 0; r < cells.size(); ++r)
        EXPECT_EQ(cells[r].List, std::vector<double>(values.begin() + r * width, values.begin() + (r + 1) * width))
            << "row " << r;
}
// Writes the rows as the file's one row group.
void WriteOneRowGroup(const std::filesystem::path& path, DataRows& rows, const WriterOptions& options = {})
{
    // An ASSERT returns from this helper alone, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop before they read an unfinished file.
    FileWriter writer;
    ASSERT_TRUE(writer.Open(path, rows.Schema(), options).Ok);
    std::vector<ColumnView> columns = rows.Columns();
    ASSERT_TRUE(writer.WriteRowGroup(columns).Ok);
    ASSERT_TRUE(writer.Close().Ok);
}
} // namespace

class FileWriterCodecTest : public testing::TestWithParam<Codec> {};

TEST_P(FileWriterCodecTest, DataFileReadsBackWithItsSchemaAndCodec)
{
    Codec codec = GetParam();
    DataRows rows = DataRows::Make(2, 7, 12);
    // The codec is part of the name, so the runs do not overwrite each other in the output
    // directory.
    std::filesystem::path path = ParquetOutputDirectory() / ("data-" + Lower(CodecName(codec)) + ".parquet");
    ASSERT_NO_FATAL_FAILURE(WriteOneRowGroup(path, rows, {codec}));

    ParquetTestFile file = ReadParquetFile(path);
    EXPECT_EQ(file.ColumnNames, (std::vector<std::string>{"index", "robot_id", "timestamp", "episode_index", "frame_index",
                                                          "task_index", "action", "observation.state"}));
    EXPECT_EQ(file.CreatedBy, "Tovin Parquet writer");
    // Without column orders in the footer a reader cannot know how the minimum and maximum were
    // compared, and may ignore them.
    EXPECT_TRUE(file.HasColumnOrders);
    EXPECT_EQ(file.NumRows, 2);
    ASSERT_EQ(file.RowGroups.size(), 1u);
    EXPECT_EQ(file.RowGroups[0].NumRows, 2);
    // A chunk the codec does not make smaller is stored without it.
    for (const ParquetChunkInfo& chunk : file.RowGroups[0].Columns)
        EXPECT_TRUE(chunk.Codec == static_cast<int32_t>(codec) || chunk.Codec == 0) << chunk.Path[0] << " " << chunk.Codec;
    EXPECT_EQ(file.RowGroups[0].Columns[6].Path, (std::vector<std::string>{"action", "list", "element"}));

    // The three-level list: optional group (LIST) / repeated group "list" / optional double "element".
    const ParquetSchemaNode& action = file.Schema[7];
    // Schema nodes are in depth-first order with the root at 0: the six flat columns are 1 to 6,
    // and action takes 7 to 9. Repetition 1 is optional and 2 is repeated.
    EXPECT_EQ(action.Name, "action");
    EXPECT_EQ(action.Repetition, 1);
    EXPECT_EQ(action.ConvertedType, 3);
    EXPECT_EQ(action.LogicalType, 3);
    EXPECT_EQ(file.Schema[8].Name, "list");
    EXPECT_EQ(file.Schema[8].Repetition, 2);
    EXPECT_EQ(file.Schema[9].Name, "element");
    EXPECT_EQ(file.Schema[9].Type, 5);
    EXPECT_EQ(file.Schema[9].Repetition, 1);

    ExpectValues(file.Column("index"), rows.Index);
    ExpectValues(file.Column("robot_id"), rows.RobotIds);
    ExpectValues(file.Column("frame_index"), rows.Frames);
    EXPECT_EQ(file.Column("timestamp")[1].Double, rows.Timestamps[1]);
    ExpectLists(file.Column("action"), rows.Actions, 7);
    ExpectLists(file.Column("observation.state"), rows.Observations, 12);
}

// The generator names a run after its codec; gtest needs such names to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(AllCodecs, FileWriterCodecTest,
                         testing::Values(Codec::Uncompressed, Codec::Snappy, Codec::Gzip, Codec::Zstd),
                         [](const testing::TestParamInfo<Codec>& info) { return std::string(CodecName(info.param)); });

TEST(FileWriterTest, RowGroupsAppendInOrderWithTheirIndexStatistics)
{
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "groups.parquet";
    FileWriter writer;
    ASSERT_TRUE(writer.Open(path, DataRows::Make(0).Schema(), {Codec::Zstd}).Ok);
    // The rows and their views end with the iteration, so WriteRowGroup must be done with them
    // when it returns. first moves the index on, which gives the groups 0-49, 50-99 and 100-149.
    for (int64_t first : {0, 50, 100}) {
        DataRows rows = DataRows::Make(50, 7, 12, first);
        std::vector<ColumnView> columns = rows.Columns();
        ASSERT_TRUE(writer.WriteRowGroup(columns).Ok);
    }
    ASSERT_TRUE(writer.Close().Ok);

    ParquetTestFile file = ReadParquetFile(path);
    ASSERT_EQ(file.RowGroups.size(), 3u);
    const std::vector<ParquetCell>& index = file.Column("index");
    ASSERT_EQ(index.size(), 150u);
    for (size_t i = 0; i < index.size(); ++i)
        EXPECT_EQ(index[i].Int, static_cast<int64_t>(i));
    for (size_t g = 0; g < 3; ++g) {
        const ParquetChunkInfo& chunk = file.RowGroups[g].Columns[0];
        EXPECT_EQ(file.RowGroups[g].NumRows, 50);
        ASSERT_TRUE(chunk.MinValue && chunk.MaxValue);
        EXPECT_EQ(PlainInt64(*chunk.MinValue), static_cast<int64_t>(g * 50));
        EXPECT_EQ(PlainInt64(*chunk.MaxValue), static_cast<int64_t>(g * 50 + 49));
        EXPECT_EQ(chunk.NullCount, 0);
        // List leaves carry statistics over all their values.
        const ParquetChunkInfo& action = file.RowGroups[g].Columns[6];
        ASSERT_TRUE(action.MinValue && action.MaxValue);
        // The smallest action is value 0 of the group's first row, the largest is value 6 of its
        // last row. For g = 1 that is 50 * 0.5 - 1.0 = 24.0 and 99 * 0.5 + 0.06 - 1.0 = 48.56.
        EXPECT_EQ(PlainDouble(*action.MinValue), g * 50 * 0.5 - 1.0);
        EXPECT_EQ(PlainDouble(*action.MaxValue), static_cast<double>(g * 50 + 49) * 0.5 + 6 * 0.01 - 1.0);
    }
}

TEST(FileWriterTest, ColumnsTakeTheirEncodingsAndOnlyChunksTheCodecShrinksKeepIt)
{
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "encodings.parquet";
    DataRows rows = DataRows::Make(50, 7, 12);
    ASSERT_NO_FATAL_FAILURE(WriteOneRowGroup(path, rows, {Codec::Zstd}));

    ParquetTestFile file = ReadParquetFile(path);
    // Column is the position among the leaf columns. Codec is the id in the chunk's metadata: 6 is
    // ZSTD, 0 means stored without a codec.
    struct Case {
        size_t Column;
        int32_t Encoding; // 5 DELTA_BINARY_PACKED, 9 BYTE_STREAM_SPLIT
        int32_t Codec;
    };
    // Evenly spaced integers are a delta header without packed bits, which ZSTD cannot shrink.
    const Case cases[] = {{0, 5, 0}, {2, 9, 6}, {6, 9, 6}, {7, 9, 6}};
    for (const Case& c : cases) {
        const ParquetChunkInfo& chunk = file.RowGroups.at(0).Columns.at(c.Column);
        // The value encoding comes first, then 3, which is RLE and serves the levels. The vector
        // comparison fixes that order too.
        EXPECT_EQ(chunk.Encodings, (std::vector<int32_t>{c.Encoding, 3})) << chunk.Path[0];
        ASSERT_EQ(chunk.Pages.size(), 1u) << chunk.Path[0];
        EXPECT_EQ(chunk.Pages[0].Encoding, c.Encoding) << chunk.Path[0];
        EXPECT_EQ(chunk.Codec, c.Codec) << chunk.Path[0];
    }
    ExpectValues(file.Column("index"), rows.Index);
    ExpectValues(file.Column("robot_id"), rows.RobotIds);
    ExpectValues(file.Column("episode_index"), rows.Episodes);
    ExpectLists(file.Column("action"), rows.Actions, 7);
    ExpectLists(file.Column("observation.state"), rows.Observations, 12);
}

TEST(FileWriterTest, IntegerDeltasSurviveWrapBlocksAndNulls)
{
    constexpr int64_t low = std::numeric_limits<int64_t>::min(), high = std::numeric_limits<int64_t>::max();
    // The modulus makes the values jump between -50000 and 50002, so the deltas vary in sign and
    // size and need packed bits, unlike those of an evenly spaced column. The first two values are
    // -50000 and -42081.
    std::vector<int64_t> blocks(300);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<int64_t>(i * i * 7919 % 100003) - 50000;
    // An empty Validity means that the column has no nulls; otherwise it holds one byte per value,
    // 0 for a null.
    struct Case {
        const char* Name;
        std::vector<int64_t> Values;
        std::vector<uint8_t> Validity;
    };
    // From high to low the difference does not fit in int64_t; taken modulo 2^64 it is 1, and back
    // again it is -1, so encoder and decoder both have to wrap. Slots marked null hold ordinary
    // numbers that must not come back as values.
    const Case cases[] = {
        {"one value", {42}, {}},
        {"extremes both ways", {high, low, high, 0, low, -1}, {}},
        {"more than two blocks", blocks, {}},
        {"nulls between", {5, 0, 7, 0, 9}, {1, 0, 1, 0, 1}},
        {"only nulls", {1, 2}, {0, 0}},
    };
    for (const Case& test : cases) {
        TempDirectory directory;
        std::filesystem::path path = directory.Path() / "x.parquet";
        FileWriter writer;
        ASSERT_TRUE(writer.Open(path, {{{"x", ColumnType::Int64}}}, {Codec::Zstd}).Ok);
        ColumnView column = ColumnView::Int64(test.Values, test.Validity);
        ASSERT_TRUE(writer.WriteRowGroup({&column, 1}).Ok) << test.Name;
        ASSERT_TRUE(writer.Close().Ok);

        const std::vector<ParquetCell> cells = ReadParquetFile(path).Column("x");
        ASSERT_EQ(cells.size(), test.Values.size()) << test.Name;
        for (size_t i = 0; i < cells.size(); ++i) {
            const bool valid = test.Validity.empty() || test.Validity[i] != 0;
            EXPECT_EQ(cells[i].Null, !valid) << test.Name << " row " << i;
            if (valid) {
                EXPECT_EQ(cells[i].Int, test.Values[i]) << test.Name << " row " << i;
            }
        }
    }
}

TEST(FileWriterTest, DoubleStatisticsLeaveOutNaNAndWidenZero)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Min and Max count just when HasMinMax is set; the zeros in the other cases are fillers.
    struct Case {
        const char* Name;
        std::vector<double> Values;
        std::vector<uint8_t> Validity;
        bool HasMinMax;
        double Min, Max;
        int64_t Nulls;
    };
    // A running minimum seeded with a leading NaN would keep it, as comparisons with NaN are
    // false. A zero minimum is written as -0.0 and a zero maximum as 0.0, so that a reader that
    // tells the zeros apart does not skip a group holding the other one. For {0.0, 0.5} the bounds
    // are -0.0 and 0.5.
    const Case cases[] = {
        {"NaN beside values", {nan, 0.7, -0.0, 0.2}, {}, true, -0.0, 0.7, 0},
        {"positive zero minimum", {0.0, 0.5}, {}, true, -0.0, 0.5, 0},
        {"negative zero maximum", {-1.0, -0.0}, {}, true, -1.0, 0.0, 0},
        {"only NaN", {nan, nan}, {}, false, 0, 0, 0},
        {"only nulls", {1.0, 2.0}, {0, 0}, false, 0, 0, 2},
        {"null slot ignored", {-5.0, 3.0}, {0, 1}, true, 3.0, 3.0, 1},
    };
    for (const Case& test : cases) {
        TempDirectory directory;
        std::filesystem::path path = directory.Path() / "x.parquet";
        FileWriter writer;
        ASSERT_TRUE(writer.Open(path, {{{"x", ColumnType::Double}}}).Ok);
        ColumnView column = ColumnView::Double(test.Values, test.Validity);
        ASSERT_TRUE(writer.WriteRowGroup({&column, 1}).Ok) << test.Name;
        ASSERT_TRUE(writer.Close().Ok);

        ParquetTestFile file = ReadParquetFile(path);
        const ParquetChunkInfo& chunk = file.RowGroups.at(0).Columns.at(0);
        // NaN is a value and not a null, so {nan, nan} has a NullCount of 0 and yet no bounds.
        EXPECT_EQ(chunk.NullCount, test.Nulls) << test.Name;
        ASSERT_EQ(chunk.MinValue.has_value(), test.HasMinMax) << test.Name;
        ASSERT_EQ(chunk.MaxValue.has_value(), test.HasMinMax) << test.Name;
        if (!test.HasMinMax)
            continue;
        double min = PlainDouble(*chunk.MinValue), max = PlainDouble(*chunk.MaxValue);
        EXPECT_EQ(min, test.Min) << test.Name;
        // 0.0 == -0.0 holds, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(min), std::signbit(test.Min)) << test.Name;
        EXPECT_EQ(max, test.Max) << test.Name;
        EXPECT_EQ(std::signbit(max), std::signbit(test.Max)) << test.Name;
    }
}

TEST(FileWriterTest, EpisodesTableSplitsIntoRowGroupsWithNullsAndBooleans)
{
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "episodes.parquet";
    EpisodeRows rows = EpisodeRows::Make(1030);
    FileWriter writer;
    ASSERT_TRUE(writer.Open(path, EpisodeRows::Schema()).Ok);
    std::vector<ColumnView> columns = rows.Columns();
    // The second argument limits the rows per group, so 1030 rows become groups of 1024 and 6.
    ASSERT_TRUE(writer.WriteTable(columns, 1024).Ok);
    ASSERT_TRUE(writer.Close().Ok);

    ParquetTestFile file = ReadParquetFile(path);
    ASSERT_EQ(file.RowGroups.size(), 2u);
    EXPECT_EQ(file.RowGroups[0].NumRows, 1024);
    EXPECT_EQ(file.RowGroups[1].NumRows, 6);
    EXPECT_EQ(file.RowGroups[0].Columns[0].Codec, 0);

    const std::vector<ParquetCell>& success = file.Column("success");
    const std::vector<ParquetCell>& from = file.Column("videos/observation.images.front/from_timestamp");
    const std::vector<ParquetCell>& chunk = file.Column("videos/observation.images.front/chunk_index");
    ASSERT_EQ(success.size(), 1030u);
    for (size_t r = 0; r < 1030; ++r) {
        EXPECT_EQ(success[r].Bool, rows.Success[r] != 0) << "row " << r;
        EXPECT_EQ(from[r].Null, rows.VideoValid[r] == 0) << "row " << r;
        EXPECT_EQ(chunk[r].Null, rows.VideoValid[r] == 0) << "row " << r;
        if (!from[r].Null) {
            EXPECT_EQ(from[r].Double, rows.VideoFrom[r]) << "row " << r;
        }
    }
    ExpectValues(file.Column("dataset_to_index"), rows.To);
    // Rows 1024..1029 hold one null cell (row 1029 = 7 * 147).
    EXPECT_EQ(file.RowGroups[1].Columns[11].NullCount, 1);
    // The null rows are the multiples of 7, and 0 to 1022 holds 147 of them.
    EXPECT_EQ(file.RowGroups[0].Columns[11].NullCount, 147);
}

TEST(FileWriterTest, TasksTableKeepsTextsAndPandasMetadata)
{
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "tasks.parquet";
    // Quotes, a line break and a two-byte UTF-8 character check that texts are stored byte for
    // byte, without escaping.
    TaskRows rows = TaskRows::Make({"Default Task", "pick \"red\"\n", "\xC3\xA9"});
    FileWriter writer;
    ASSERT_TRUE(writer.Open(path, TaskRows::Schema(), {}, {{"pandas", PandasMetadata()}}).Ok);
    std::vector<ColumnView> columns = rows.Columns();
    ASSERT_TRUE(writer.WriteTable(columns, 1024).Ok);
    ASSERT_TRUE(writer.Close().Ok);

    ParquetTestFile file = ReadParquetFile(path);
    ASSERT_EQ(file.KeyValues.size(), 1u);
    EXPECT_EQ(file.KeyValues[0].first, "pandas");
    // The next check takes both sides from PandasMetadata(), so a change in that text shows up
    // just here, in its length.
    EXPECT_EQ(file.KeyValues[0].second.size(), 452u);
    EXPECT_EQ(file.KeyValues[0].second, PandasMetadata());
    // Node 0 is the root and node 1 the first column, so node 2 is the text column. It carries the
    // older converted type and the newer logical type, so readers that know either one see text.
    EXPECT_EQ(file.Schema[2].ConvertedType, 0); // UTF8
    EXPECT_EQ(file.Schema[2].LogicalType, 1);   // STRING
    const std::vector<ParquetCell>& texts = file.Column("__index_level_0__");
    ASSERT_EQ(texts.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(texts[i].Text, rows.Text[i]);
}

TEST(FileWriterTest, ListOfWidthZeroIsAnEmptyListPerRow)
{
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "empty-lists.parquet";
    // Width 0 gives action no values, yet it still needs an entry per row: the list is present and
    // empty, which differs from a null list.
    DataRows rows = DataRows::Make(5, 0, 3);
    ASSERT_NO_FATAL_FAILURE(WriteOneRowGroup(path, rows));

    ParquetTestFile file = ReadParquetFile(path);
    const std::vector<ParquetCell>& action = file.Column("action");
    ASSERT_EQ(action.size(), 5u);
    for (const ParquetCell& cell : action) {
        EXPECT_FALSE(cell.Null);
        EXPECT_TRUE(cell.List.empty());
    }
    // Without values there is nothing to take a minimum from, so the statistic is left out.
    EXPECT_FALSE(file.RowGroups[0].Columns[6].MinValue.has_value());
    ExpectLists(file.Column("observation.state"), rows.Observations, 3);
}

TEST(FileWriterTest, LargeRowGroupSpreadsOverPagesAtRowBoundaries)
{
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "large.parquet";
    DataRows rows = DataRows::Make(100000, 7, 12);
    ASSERT_NO_FATAL_FAILURE(WriteOneRowGroup(path, rows, {Codec::Zstd}));

    ParquetTestFile file = ReadParquetFile(path);
    ASSERT_EQ(file.RowGroups.size(), 1u);
    const ParquetChunkInfo& observation = file.RowGroups[0].Columns[7];
    EXPECT_GT(observation.Pages.size(), 1u);
    for (const ParquetPageInfo& page : observation.Pages) {
        // 2^20 bytes hold 131072 doubles, and the largest multiple of 12 within that is 131064, or
        // 10922 rows. The 1.2 million values of this column therefore need at least 10 pages.
        EXPECT_EQ(page.NumValues % 12, 0); // whole rows
        EXPECT_LE(page.NumValues * 8, 1 << 20);
    }
    double expected = std::accumulate(rows.Observations.begin(), rows.Observations.end(), 0.0);
    double sum = 0.0;
    size_t values = 0;
    for (const ParquetCell& cell : file.Column("observation.state")) {
        sum += std::accumulate(cell.List.begin(), cell.List.end(), 0.0);
        values += cell.List.size();
    }
    EXPECT_EQ(values, rows.Observations.size());
    // One sum runs over the values in a single pass and the other adds up row sums, so they round
    // differently; hence the relative tolerance.
    EXPECT_NEAR(sum, expected, std::abs(expected) * 1e-9);
}

TEST(FileWriterTest, CloseWithoutRowGroupsWritesTheSchema)
{
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "empty.parquet";
    {
        // The inner block ends the writer's life before the file is read, so the footer has been
        // written by then.
        FileWriter writer;
        ASSERT_TRUE(writer.Open(path, DataRows::Make(0).Schema()).Ok);
        // The destructor closes the writer.
    }
    ParquetTestFile file = ReadParquetFile(path);
    EXPECT_EQ(file.NumRows, 0);
    EXPECT_TRUE(file.RowGroups.empty());
    EXPECT_EQ(file.ColumnNames.size(), 8u);
}

/*
 * Writes files with FileWriter and reads them with DuckDB, so the writer is checked by a reader
 * that shares none of its code. A test builds rows, writes them through Write() or a writer of its
 * own, and sends SQL to IndependentReader::Query, which returns a JSON array with one object per
 * result row. BIGINT results arrive as strings and doubles as numbers, which is why integers are
 * compared through std::to_string. DuckDB's parquet_metadata and parquet_kv_metadata give access
 * to row groups, codecs, statistics and key-value metadata.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Support/IndependentReader.h"
#include "Support/ParquetFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/Parquet/Codecs.h"
#include "Tovin/Parquet/FileWriter.h"

using namespace Tovin::Parquet;
using namespace Tovin::Testing;
using nlohmann::json;

// The files the engine writes, as DuckDB reads them.
namespace {

// An element of groups becomes one row group, in order; an empty groups leaves a file with just
// the schema and metadata.
void Write(const std::filesystem::path& path, const Schema& schema, const std::vector<std::vector<ColumnView>>& groups,
           WriterOptions options = {}, std::vector<KeyValue> metadata = {})
{
    FileWriter writer;
    ASSERT_TRUE(writer.Open(path, schema, options, std::move(metadata)).Ok);
    for (const std::vector<ColumnView>& columns : groups)
        ASSERT_TRUE(writer.WriteRowGroup(columns).Ok);
    ASSERT_TRUE(writer.Close().Ok);
}

// Cuts one row's list out of the flat values: row 1 of width 7 is Numbers(values, 7, 7). Starting
// from json::array() makes a count of 0 give [] and not null, which a default json would be.
json Numbers(const std::vector<double>& values, size_t first, size_t count)
{
    json out = json::array();
    for (size_t i = first; i < first + count; ++i)
        out.push_back(values[i]);
    return out;
}

// The data schema as DuckDB names it. Comparing whole arrays checks names, types and column order
// together.
const json kDataColumns = json::parse(R"([
    {"column_name": "index", "column_type": "BIGINT"},
    {"column_name": "robot_id", "column_type": "BIGINT"},
    {"column_name": "timestamp", "column_type": "DOUBLE"},
    {"column_name": "episode_index", "column_type": "BIGINT"},
    {"column_name": "frame_index", "column_type": "BIGINT"},
    {"column_name": "task_index", "column_type": "BIGINT"},
    {"column_name": "action", "column_type": "DOUBLE[]"},
    {"column_name": "observation.state", "column_type": "DOUBLE[]"}])");

// describe yields one row per column with more fields than needed; the outer select keeps the two
// that kDataColumns has.
json Describe(const std::filesystem::path& path)
{
    return IndependentReader::Query(
        fmt::format("select column_name, column_type from (describe select * from {})", IndependentReader::Literal(path)));
}
} // namespace

class IndependentReaderCodecTest : public testing::TestWithParam<Codec> {};

TEST_P(IndependentReaderCodecTest, DataFileHasTheDatasetSchema)
{
    TV_REQUIRE_INDEPENDENT_READER();
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "data.parquet";
    DataRows rows = DataRows::Make(2, 7, 12);
    Write(path, rows.Schema(), {rows.Columns()}, {GetParam()});

    EXPECT_EQ(Describe(path), kDataColumns);
    // SQL promises no order without order by, and the loop matches row r with fixture row r.
    json table = IndependentReader::Query(fmt::format("select * from {} order by index", IndependentReader::Literal(path)));
    ASSERT_EQ(table.size(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        const json& row = table[r];
        EXPECT_EQ(row["index"], std::to_string(rows.Index[r]));
        EXPECT_EQ(row["robot_id"], std::to_string(rows.RobotIds[r]));
        EXPECT_EQ(row["timestamp"], rows.Timestamps[r]);
        EXPECT_EQ(row["episode_index"], std::to_string(rows.Episodes[r]));
        EXPECT_EQ(row["frame_index"], std::to_string(rows.Frames[r]));
        EXPECT_EQ(row["task_index"], std::to_string(rows.Tasks[r]));
        EXPECT_EQ(row["action"], Numbers(rows.Actions, r * 7, 7));
        EXPECT_EQ(row["observation.state"], Numbers(rows.Observations, r * 12, 12));
    }
    // parquet_metadata gives one row per column chunk, eight here; distinct folds them into one
    // per row group.
    json metadata = IndependentReader::Query(
        fmt::format("select distinct row_group_id, row_group_num_rows from parquet_metadata({})", IndependentReader::Literal(path)));
    ASSERT_EQ(metadata.size(), 1u);
    EXPECT_EQ(metadata[0]["row_group_id"], "0");
    EXPECT_EQ(metadata[0]["row_group_num_rows"], "2");
    // A chunk the codec does not make smaller is stored without it.
    json codecs = IndependentReader::Query(
        fmt::format("select path_in_schema, compression from parquet_metadata({})", IndependentReader::Literal(path)));
    // CodecName has to spell the codecs as DuckDB does, in capitals, for this comparison to hold.
    for (const json& chunk : codecs)
        EXPECT_TRUE(chunk["compression"] == CodecName(GetParam()) || chunk["compression"] == "UNCOMPRESSED") << chunk.dump();
}

INSTANTIATE_TEST_SUITE_P(AllCodecs, IndependentReaderCodecTest,
                         testing::Values(Codec::Uncompressed, Codec::Snappy, Codec::Gzip, Codec::Zstd),
                         [](const testing::TestParamInfo<Codec>& info) { return std::string(CodecName(info.param)); });

// Three row groups: "index" 0-49, 50-99, 100-149; "x" holds a NaN beside 0.75 in the second, signed zeros in
// the third. Filters prune by the statistics, so a wrong minimum or maximum loses rows.
TEST(IndependentReaderTest, FiltersKeepEveryRowThroughTheStatistics)
{
    TV_REQUIRE_INDEPENDENT_READER();
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "stats.parquet";
    Schema schema{{{"index", ColumnType::Int64}, {"x", ColumnType::Double}}};
    std::vector<int64_t> index(150);
    std::vector<double> x(150);
    // The first 100 rows cycle through 0.00 to 0.09; the last 50 alternate 0.0 on even rows with
    // -0.0 on odd ones.
    for (size_t i = 0; i < 150; ++i) {
        index[i] = static_cast<int64_t>(i);
        x[i] = i < 100 ? static_cast<double>(i % 10) / 100.0 : (i % 2 ? -0.0 : 0.0);
    }
    // Row 60 would have been 0.0 and row 61 0.01. Both lie in the second group, whose maximum must
    // come out as 0.75 with the NaN left out.
    x[60] = std::numeric_limits<double>::quiet_NaN();
    x[61] = 0.75;
    std::vector<std::vector<ColumnView>> groups;
    // Group g takes rows g * 50 to g * 50 + 49 of both vectors, so g = 1 starts at row 50.
    for (size_t g = 0; g < 3; ++g)
        groups.push_back({ColumnView::Int64(std::span(index).subspan(g * 50, 50)),
                          ColumnView::Double(std::span(x).subspan(g * 50, 50))});
    Write(path, schema, groups, {Codec::Zstd});

    json stats = IndependentReader::Query(fmt::format(
        "select row_group_id, row_group_num_rows, stats_min_value, stats_max_value from parquet_metadata({}) "
        "where path_in_schema = 'index' order by row_group_id",
        IndependentReader::Literal(path)));
    ASSERT_EQ(stats.size(), 3u);
    for (size_t g = 0; g < 3; ++g) {
        EXPECT_EQ(stats[g]["row_group_num_rows"], "50");
        EXPECT_EQ(stats[g]["stats_min_value"], std::to_string(g * 50));
        EXPECT_EQ(stats[g]["stats_max_value"], std::to_string(g * 50 + 49));
    }
    json xStats = IndependentReader::Query(fmt::format(
        "select stats_min_value, stats_max_value from parquet_metadata({}) where path_in_schema = 'x' order by row_group_id",
        IndependentReader::Literal(path)));
    ASSERT_EQ(xStats.size(), 3u);
    EXPECT_EQ(xStats[1]["stats_max_value"], "0.75");
    // With bounds of -0.0 and 0.0, a filter on either zero keeps the group.
    EXPECT_EQ(xStats[2]["stats_min_value"], "-0.0");
    EXPECT_EQ(xStats[2]["stats_max_value"], "0.0");

    // A count is a BIGINT, so n comes back as a string.
    auto count = [&](const std::string& where) {
        return IndependentReader::Query(fmt::format("select count(*) as n from {} where {}", IndependentReader::Literal(path), where))[0]["n"];
    };
    EXPECT_EQ(count("index between 60 and 70"), "11");
    // DuckDB orders NaN above every number, so the NaN's row passes too.
    EXPECT_EQ(IndependentReader::Query(fmt::format("select index from {} where x > 0.5 order by index", IndependentReader::Literal(path))),
              json::parse(R"([{"index": "60"}, {"index": "61"}])"));
    // Rows 0, 10 and so on to 90 are ten; less row 60 that is 9, and the third group adds 50,
    // since both signed zeros equal 0.
    EXPECT_EQ(count("x = 0"), "59"); // every tenth row of the first two groups but the NaN, all fifty of the third
    // -0.0 is not less than 0, so the negative zeros must not pass.
    EXPECT_EQ(count("x < 0"), "0");
    // There is no order by here: the rows must come back in the order they were written.
    json all = IndependentReader::Query(fmt::format("select index from {}", IndependentReader::Literal(path)));
    ASSERT_EQ(all.size(), 150u);
    for (size_t i = 0; i < 150; ++i)
        EXPECT_EQ(all[i]["index"], std::to_string(i));
}

TEST(IndependentReaderTest, EpisodesTableWithNullsAndBooleans)
{
    TV_REQUIRE_INDEPENDENT_READER();
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "episodes.parquet";
    EpisodeRows rows = EpisodeRows::Make(1030);
    {
        // Write() hands over ready row groups, so the split done by WriteTable needs a writer
        // here.
        FileWriter writer;
        ASSERT_TRUE(writer.Open(path, EpisodeRows::Schema()).Ok);
        std::vector<ColumnView> columns = rows.Columns();
        ASSERT_TRUE(writer.WriteTable(columns, 1024).Ok);
        ASSERT_TRUE(writer.Close().Ok);
    }
    json groups = IndependentReader::Query(fmt::format(
        "select distinct row_group_id, row_group_num_rows from parquet_metadata({}) order by row_group_id", IndependentReader::Literal(path)));
    EXPECT_EQ(groups, json::parse(R"([{"row_group_id": "0", "row_group_num_rows": "1024"},
                                      {"row_group_id": "1", "row_group_num_rows": "6"}])"));
    // The expected counts come from the fixture's rows; a comparison that holds adds 1.
    size_t successes = 0, nulls = 0;
    for (size_t r = 0; r < 1030; ++r) {
        successes += rows.Success[r] != 0;
        nulls += rows.VideoValid[r] == 0;
    }
    json counts = IndependentReader::Query(fmt::format(
        "select count(*) filter (where success) as s, "
        "count(*) filter (where \"videos/observation.images.front/from_timestamp\" is null) as n, "
        "count(*) filter (where \"videos/observation.images.front/chunk_index\" is null) as c, "
        "sum(length) as l, max(dataset_to_index) as t from {}",
        IndependentReader::Literal(path)));
    EXPECT_EQ(counts[0]["s"], std::to_string(successes));
    EXPECT_EQ(counts[0]["n"], std::to_string(nulls));
    EXPECT_EQ(counts[0]["c"], std::to_string(nulls));
    // The episodes lie end to end from 0, so the sum of their lengths, the largest end and the
    // last end are the same number.
    EXPECT_EQ(counts[0]["l"], std::to_string(rows.To.back()));
    EXPECT_EQ(counts[0]["t"], std::to_string(rows.To.back()));
    // Row 7 has no video and row 8 has one, so a null that shifted the values after it would show
    // here.
    json pair = IndependentReader::Query(fmt::format(
        "select episode_index, success, \"videos/observation.images.front/to_timestamp\" as t from {} "
        "where episode_index in (7, 8) order by episode_index",
        IndependentReader::Literal(path)));
    EXPECT_EQ(pair, json::parse(R"([{"episode_index": "7", "success": true, "t": null},
                                    {"episode_index": "8", "success": true, "t": 17.5}])"));
}

TEST(IndependentReaderTest, IntegerDeltasAndSplitDoublesReadBack)
{
    TV_REQUIRE_INDEPENDENT_READER();
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "encodings.parquet";
    constexpr int64_t low = std::numeric_limits<int64_t>::min(), high = std::numeric_limits<int64_t>::max();
    // Six special values come first: integers whose differences wrap modulo 2^64, and doubles of
    // very different exponents with a negative zero among them. The 294 computed ones bring both
    // columns to 300 rows.
    std::vector<int64_t> ints = {high, low, high, 0, low, -1};
    std::vector<double> doubles = {1e300, -0.0, 1.0 / 3.0, -2.5e-300, 7.0, 0.1};
    for (int64_t i = 0; i < 294; ++i) {
        ints.push_back(i * i * 7919 % 100003 - 50000);
        doubles.push_back(static_cast<double>(i) * 0.37 - 11.0);
    }
    std::vector<uint8_t> validity(ints.size(), 1);
    // Nulls fall on rows 10, 23, 36 and so on to 296, which makes 23; the special values in rows 0
    // to 5 stay valid. Both columns share this validity.
    for (size_t i = 10; i < validity.size(); i += 13)
        validity[i] = 0;
    std::vector<ColumnView> columns = {ColumnView::Int64(ints, validity), ColumnView::Double(doubles, validity)};
    Write(path, {{{"x", ColumnType::Int64}, {"y", ColumnType::Double}}}, {columns}, {Codec::Zstd});

    json read = IndependentReader::Query(fmt::format("select x, y from {}", IndependentReader::Literal(path)));
    ASSERT_EQ(read.size(), ints.size());
    for (size_t i = 0; i < ints.size(); ++i) {
        if (validity[i] == 0) {
            EXPECT_TRUE(read[i]["x"].is_null()) << "row " << i;
            EXPECT_TRUE(read[i]["y"].is_null()) << "row " << i;
            continue;
        }
        // As text, 64-bit integers are compared exactly, even the largest int64_t, which a double
        // would round.
        EXPECT_EQ(read[i]["x"], std::to_string(ints[i])) << "row " << i;
        EXPECT_EQ(read[i]["y"].get<double>(), doubles[i]) << "row " << i;
    }
}

TEST(IndependentReaderTest, TasksTableTextsAndPandasMetadata)
{
    TV_REQUIRE_INDEPENDENT_READER();
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "tasks.parquet";
    TaskRows rows = TaskRows::Make({"Default Task", "pick \"red\"\n", "\xC3\xA9"});
    Write(path, TaskRows::Schema(), {rows.Columns()}, {}, {{"pandas", PandasMetadata()}});

    json table = IndependentReader::Query(fmt::format("select * from {} order by task_index", IndependentReader::Literal(path)));
    ASSERT_EQ(table.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // A task's index is its position in the list given to Make.
        EXPECT_EQ(table[i]["task_index"], std::to_string(i));
        EXPECT_EQ(table[i]["__index_level_0__"], rows.Text[i]);
    }
    // DuckDB returns keys and values as BLOBs, so decode turns them into text before they are
    // measured and compared.
    json metadata = IndependentReader::Query(fmt::format(
        "select decode(key) as k, length(decode(value)) as n, decode(value) as v from parquet_kv_metadata({})", IndependentReader::Literal(path)));
    ASSERT_EQ(metadata.size(), 1u);
    EXPECT_EQ(metadata[0]["k"], "pandas");
    EXPECT_EQ(metadata[0]["n"], "452");
    EXPECT_EQ(metadata[0]["v"], PandasMetadata());
}

TEST(IndependentReaderTest, ListOfWidthZeroReadsAsEmptyLists)
{
    TV_REQUIRE_INDEPENDENT_READER();
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "empty-lists.parquet";
    DataRows rows = DataRows::Make(4, 0, 3);
    Write(path, rows.Schema(), {rows.Columns()});
    // The counts tell an empty list from a null one: four of length 0 and no nulls. any_value
    // picks one list to show that it reads as [].
    json result = IndependentReader::Query(fmt::format(
        "select count(*) filter (where len(action) = 0) as empty, count(*) filter (where action is null) as nulls, "
        "count(*) as n, any_value(action) as a from {}",
        IndependentReader::Literal(path)));
    EXPECT_EQ(result, json::parse(R"([{"empty": "4", "nulls": "0", "n": "4", "a": []}])"));
}

TEST(IndependentReaderTest, FileWithoutRowGroupsHasItsColumns)
{
    TV_REQUIRE_INDEPENDENT_READER();
    TempDirectory directory;
    std::filesystem::path path = directory.Path() / "empty.parquet";
    // With no groups, Write goes from Open straight to Close.
    Write(path, DataRows::Make(0).Schema(), {});
    EXPECT_EQ(IndependentReader::Query(fmt::format("select count(*) as n from {}", IndependentReader::Literal(path))),
              json::parse(R"([{"n": "0"}])"));
    // Names and types have to come from the footer's schema, since there are no column chunks.
    EXPECT_EQ(Describe(path), kDataColumns);
}

/*
 * Compares two readings of the same Parquet file, one by FileReader and one by DuckDB, after
 * bringing both into the same JSON form. MotionSelect makes the rows, DuckFile has DuckDB write
 * them, and ExpectSameAsDuckDB walks the columns, turning decoded buffers into JSON with Row and
 * DuckDB's answer with Normalized. Before reading, some tests query the file's metadata to prove
 * that it really holds the encodings or row groups they are about. The last test goes the other
 * way: FileWriter writes and DuckDB reads.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Support/IndependentReader.h"
#include "Support/ParquetFixtures.h"
#include "Tovin/Parquet/FileReader.h"
#include "Tovin/Parquet/FileWriter.h"

using namespace Tovin::Parquet;
using namespace Tovin::Testing;
using nlohmann::json;

// Files DuckDB writes, read by the engine's reader and compared with DuckDB's own reading of them.
namespace {

// A motion table of rows rows, with an edge column of null and empty lists and null elements, and a text and a
// struct column the reader lists but never decodes.
std::string MotionSelect(int rows)
{
    // The edge column cycles through five shapes: row 0 is null, row 1 an empty list, row 2 holds
    // a null element, a null inner list and an empty one, and rows 3 and 4 are plain. The wide
    // column passes 32 bits in the larger file: 4999 * 1000003 is 4999014997. The doubled braces
    // come out of fmt as single ones around the struct.
    return fmt::format(
        "select (50 + i % 3)::INTEGER fps, 2::BIGINT num_joints, 3::BIGINT num_bodies, "
        "list_transform(range(3), lambda j: [j::DOUBLE, 0.5 + 0.01 * i, 0.0]) body_pos_w, "
        "list_transform(range(3), lambda j: [0.6, 0.0, 0.8, (i % 5)::DOUBLE]) body_quat_w, "
        "list_transform(range(3), lambda j: [0.0, 0.5, (j * i)::DOUBLE]) body_lin_vel_w, "
        "list_transform(range(3), lambda j: [0.0, 0.0, (0.25 * j)::DOUBLE]) body_ang_vel_w, "
        "[(0.01 * i)::DOUBLE, (-0.02 * i)::DOUBLE] joint_pos, [0.5, -1.0]::DOUBLE[] joint_vel, "
        "(CASE i % 5 WHEN 0 THEN NULL WHEN 1 THEN [] WHEN 2 THEN [[1.5, NULL], NULL, []] "
        "ELSE [[i::DOUBLE], [-i::DOUBLE, 2.0]] END)::DOUBLE[][] AS edge, "
        "(CASE WHEN i % 7 = 3 THEN NULL ELSE i * 1000003 END)::BIGINT AS wide, "
        "('text' || i::VARCHAR) AS label, {{'a': i}} AS record from range({}) t(i)",
        rows);
}

std::filesystem::path DuckFile(const std::string& name, const std::string& options, int rows = 100)
{
    const std::filesystem::path path = ParquetOutputDirectory() / (name + ".parquet");
    IndependentReader::Query(fmt::format("COPY ({}) TO {} (FORMAT parquet, {})", MotionSelect(rows),
                                         IndependentReader::Literal(path), options));
    return path;
}

// One value as JSON. Validity comes first, as a null has a slot too. An empty Doubles buffer marks
// an integer column.
json Number(const ColumnData& data, uint64_t slot)
{
    if (!data.ValueValidity[slot])
        return nullptr;
    return data.Doubles.empty() ? json(data.Int64s[slot]) : json(data.Doubles[slot]);
}

// Row r of the column as DuckDB's JSON shows it, integers as numbers.
json Row(const ColumnData& data, uint64_t r)
{
    // A flat column has one slot per row, so the row number is the slot and Number handles the
    // null.
    if (data.ListDepth == 0)
        return Number(data, r);
    // Tested before the offsets, so that a null list gives null and an empty list gives [].
    if (!data.RowValidity[r])
        return nullptr;
    json row = json::array();
    // Offsets are half-open: row r covers the items from RowOffsets[r] up to, not including,
    // RowOffsets[r + 1]. At depth 1 an item is a value slot; at depth 2 it is an inner list with
    // its own validity and offsets. The row [[1.5, null], null, []] therefore has three items, of
    // which the second is invalid and the third has equal offsets.
    for (uint64_t item = data.RowOffsets[r]; item < data.RowOffsets[r + 1]; ++item) {
        if (data.ListDepth == 1) {
            row.push_back(Number(data, item));
            continue;
        }
        if (!data.InnerValidity[item]) {
            row.push_back(nullptr);
            continue;
        }
        json inner = json::array();
        for (uint64_t v = data.InnerOffsets[item]; v < data.InnerOffsets[item + 1]; ++v)
            inner.push_back(Number(data, v));
        row.push_back(inner);
    }
    return row;
}

// DuckDB's BIGINT strings as numbers.
json Normalized(json value)
{
    // std::stoll throws on text that doesn't start with a number, so a text column must be kept
    // out of the query whose result comes here.
    if (value.is_string())
        return json(std::stoll(value.get<std::string>()));
    if (value.is_array())
        for (json& element : value)
            element = Normalized(element);
    return value;
}

// Every decodable column of the file equals DuckDB's reading; the text and struct columns are listed only.
void ExpectSameAsDuckDB(const std::filesystem::path& path, uint64_t rows)
{
    FileReader reader;
    Status opened = reader.Open(path);
    // An ASSERT in a helper returns from the helper only; a test that loops over codecs goes on
    // with the next file.
    ASSERT_TRUE(opened.Ok) << opened.Message;
    ASSERT_EQ(reader.RowCount(), rows);
    // Rows are matched by position and the query has no order by, so DuckDB has to return them in
    // file order.
    const json expected = IndependentReader::Query(fmt::format("select * exclude (label, record) from {}",
                                                               IndependentReader::Literal(path)));
    ASSERT_EQ(expected.size(), rows);
    // One buffer serves all columns. ReadColumn has to empty what the column before left, or
    // Number would take an integer column for doubles.
    ColumnData data;
    for (const ColumnInfo& column : reader.Columns()) {
        if (column.Name == "label" || column.Name == "record") {
            EXPECT_FALSE(column.Readable) << column.Name;
            continue;
        }
        Status read = reader.ReadColumn(column.Name, data);
        ASSERT_TRUE(read.Ok) << read.Message;
        // Stops at the first difference, so one bad column doesn't print thousands of rows. JSON
        // numbers compare by value, so 1 equals 1.0.
        for (uint64_t r = 0; r < rows; ++r)
            ASSERT_EQ(Row(data, r), Normalized(expected[r][column.Name])) << path.filename() << " " << column.Name << " row " << r;
    }
    // The struct is listed under its own name as the last column, not under its child's name, a.
    EXPECT_EQ(reader.Columns().back().Name, "record");
}

} // namespace

TEST(ReaderAgainstDuckDBTest, DuckDBFilesOfEveryCodecReadAsDuckDBReadsThem)
{
    TV_REQUIRE_INDEPENDENT_READER();
    for (const char* codec : {"zstd", "snappy", "gzip", "uncompressed"})
        ExpectSameAsDuckDB(DuckFile(std::string("duck-") + codec, std::string("COMPRESSION ") + codec), 100);
}

TEST(ReaderAgainstDuckDBTest, VersionTwoEncodingsOverSeveralRowGroupsRead)
{
    TV_REQUIRE_INDEPENDENT_READER();
    // 5000 rows in groups of 2048 make three groups: 2048, 2048 and 904.
    const std::filesystem::path path = DuckFile("duck-v2", "COMPRESSION zstd, PARQUET_VERSION v2, ROW_GROUP_SIZE 2048", 5000);
    // parquet_metadata gives a row per column chunk, so distinct is needed to count the groups.
    const json groups = IndependentReader::Query(fmt::format(
        "select distinct row_group_id, row_group_num_rows from parquet_metadata({}) order by 1", IndependentReader::Literal(path)));
    EXPECT_EQ(groups.size(), 3u) << groups.dump();
    const json encodings = IndependentReader::Query(
        fmt::format("select string_agg(distinct encodings, ',') e from parquet_metadata({})", IndependentReader::Literal(path)));
    const std::string used = encodings[0]["e"].get<std::string>();
    // Without this check the comparison below could pass on a file that uses none of these
    // encodings.
    for (const char* encoding : {"DELTA_BINARY_PACKED", "BYTE_STREAM_SPLIT", "RLE_DICTIONARY"})
        EXPECT_NE(used.find(encoding), std::string::npos) << used;
    ExpectSameAsDuckDB(path, 5000);
}

// hyparquet-writer's files hold data pages v2 (levels uncompressed ahead of the values), which DuckDB never
// writes, and dictionary pages for the repeated values.
TEST(ReaderAgainstDuckDBTest, HyparquetWritersVersionTwoPagesRead)
{
    TV_REQUIRE_INDEPENDENT_READER();
    for (const char* codec : {"snappy", "gzip", "uncompressed"}) {
        const std::filesystem::path path = ParquetOutputDirectory() / (std::string("hyparquet-") + codec + ".parquet");
        // The file has to suit ExpectSameAsDuckDB: 100 rows, any label column unreadable, and
        // record last.
        IndependentReader::WriteVersionTwo(path, codec, 100);
        const json encodings = IndependentReader::Query(fmt::format(
            "select string_agg(distinct encodings, ',') e, string_agg(distinct compression, ',') c from parquet_metadata({})",
            IndependentReader::Literal(path)));
        EXPECT_NE(encodings[0]["e"].get<std::string>().find("RLE_DICTIONARY"), std::string::npos) << encodings.dump();
        // Wrapping the literal in std::string makes these comparisons go by text and not by
        // pointer.
        EXPECT_EQ(encodings[0]["c"], codec == std::string("uncompressed") ? "UNCOMPRESSED" : codec == std::string("gzip") ? "GZIP" : "SNAPPY");
        ExpectSameAsDuckDB(path, 100);
    }
}

TEST(ReaderAgainstDuckDBTest, CodecsTheReaderDoesNotReadAreNamed)
{
    TV_REQUIRE_INDEPENDENT_READER();
    for (const auto& [codec, name] : {std::pair{"lz4_raw", "LZ4_RAW"}, std::pair{"brotli", "BROTLI"}}) {
        const std::filesystem::path path = DuckFile(std::string("duck-") + codec, std::string("COMPRESSION ") + codec, 10);
        FileReader reader;
        // Opening succeeds although the codec isn't supported; the error comes with the first read
        // of a column.
        ASSERT_TRUE(reader.Open(path).Ok);
        ColumnData data;
        EXPECT_EQ(reader.ReadColumn("joint_pos", data).Message,
                  fmt::format("'{}': column 'joint_pos', row group 0: codec {} is not read (UNCOMPRESSED, SNAPPY, GZIP, ZSTD)",
                              path.string(), name));
    }
}

TEST(ReaderAgainstDuckDBTest, TheWritersListsOfListsAreDuckDBsListsOfLists)
{
    TV_REQUIRE_INDEPENDENT_READER();
    const std::vector<double> values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // The 18 values are two rows of 3 x 3. The second row is marked null but still supplies its
    // nine values, 10 to 18, and these must not show up in what DuckDB reads.
    const std::vector<uint8_t> validity = {1, 0};
    Schema schema;
    schema.Fields = {{"nested", ColumnType::DoubleListList, 3, 3}};
    const std::vector<ColumnView> columns = {ColumnView::DoubleListList(values, 3, 3, validity)};
    const std::filesystem::path path = ParquetOutputDirectory() / "writer-nested.parquet";
    FileWriter writer;
    ASSERT_TRUE(writer.Open(path, schema, {Codec::Zstd}).Ok);
    ASSERT_TRUE(writer.WriteRowGroup(columns).Ok);
    // A Parquet file ends with its footer, so it can't be queried before the writer is closed.
    ASSERT_TRUE(writer.Close().Ok);
    EXPECT_EQ(IndependentReader::Query(fmt::format("select column_type t from (describe select * from {})",
                                                   IndependentReader::Literal(path))),
              json::parse(R"([{"t": "DOUBLE[][]"}])"));
    EXPECT_EQ(IndependentReader::Query(fmt::format("select nested from {}", IndependentReader::Literal(path))),
              json::parse(R"([{"nested": [[1, 2, 3], [4, 5, 6], [7, 8, 9]]}, {"nested": null}])"));
}

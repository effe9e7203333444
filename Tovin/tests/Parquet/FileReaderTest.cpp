/*
 * Tests the Parquet reader from two sides. Tables written by FileWriter are read back under four
 * codecs and compared with their source, while files assembled byte by byte reach layouts and
 * faults chosen by each test. For the second kind, Page appends a header and body to
 * HandFile::Chunk, and HandFile::Bytes wraps that chunk in magic bytes and a Thrift footer; Read
 * then opens the result and fetches one column. Sizes and counts are plain fields a test can set
 * apart from the real bytes, so that the exact error text can be checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "Support/ParquetFixtures.h"
#include "Tovin/Parquet/Codecs.h"
#include "Tovin/Parquet/FileReader.h"
#include "Tovin/Parquet/FileWriter.h"
#include "Tovin/Parquet/LevelEncoding.h"
#include "Tovin/Parquet/ThriftCompactWriter.h"

using namespace Tovin::Parquet;
using namespace Tovin::Testing;

namespace {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A table of every column kind the writer has, nulls included, written as row groups of 3 rows and pages
// of a few values, so offsets cross page and row group ends.
struct WrittenTable {
    static constexpr uint64_t kRows = 7;
    std::vector<int64_t> Ints;
    // Null slots still carry a number in Ints: row 1 holds -19 with validity 0. The reader has to
    // give 0 there, so a stored value leaking through would show.
    std::vector<uint8_t> IntValidity = {1, 0, 1, 1, 0, 1, 1};
    std::vector<double> Doubles;
    std::vector<double> Lists;     // 2 per row
    std::vector<double> Nested;    // 3 x 2 per row
    std::vector<uint8_t> NestedValidity = {1, 1, 0, 1, 1, 1, 0};
    std::vector<uint8_t> Flags = {1, 0, 0, 1, 1, 0, 1};
    std::vector<std::string_view> Texts = {"a", "b", "c", "d", "e", "f", "g"};

    WrittenTable()
    {
        for (uint64_t r = 0; r < kRows; ++r) {
            Ints.push_back(int64_t(r * r) - 20);
            Doubles.push_back(0.5 * double(r));
            Lists.insert(Lists.end(), {double(r), -double(r)});
            for (int k = 0; k < 6; ++k)
                Nested.push_back(double(r) * 10 + k);
        }
    }

    Schema MakeSchema() const
    {
        Schema schema;
        schema.Fields = {{"id", ColumnType::Int64},           {"value", ColumnType::Double},
                         {"pair", ColumnType::DoubleList, 2}, {"nested", ColumnType::DoubleListList, 3, 2},
                         {"flag", ColumnType::Boolean},       {"text", ColumnType::String}};
        return schema;
    }

    std::vector<uint8_t> Write(Codec codec) const
    {
        const std::filesystem::path path =
            ParquetOutputDirectory() / ("reader-table-" + std::string(CodecName(codec)) + ".parquet");
        std::vector<ColumnView> columns = {ColumnView::Int64(Ints, IntValidity), ColumnView::Double(Doubles),
                                           ColumnView::DoubleList(Lists, 2),
                                           ColumnView::DoubleListList(Nested, 3, 2, NestedValidity),
                                           ColumnView::Boolean(Flags), ColumnView::String(Texts)};
        FileWriter writer;
        WriterOptions options{codec};
        // 16 bytes equal two doubles, less than the 24 that 3 scalar rows need and less than the
        // 48 of one nested row.
        options.MaxPageValueBytes = 16;
        EXPECT_TRUE(writer.Open(path, MakeSchema(), options).Ok);
        EXPECT_TRUE(writer.WriteTable(columns, 3).Ok);
        EXPECT_TRUE(writer.Close().Ok);
        return ReadBytes(path);
    }
};

// Hand-made files of one column "x" whose chunk bytes the test gives, for the faults the writer never makes.
struct SchemaElement {
    std::string Name;
    int32_t Type = -1; // a group
    int32_t Repetition = 1;
    int32_t Children = 0;
    bool List = false;
};

const std::vector<SchemaElement> kOptionalInt64 = {{"x", 2}};
// Elements go depth first, each parent before its child, with the leaf last, where Bytes looks for
// the physical type. Three optional (1) and two repeated (2) elements give definition levels up to
// 5 and repetition levels up to 2, which set the bit widths 3 and 2 in the page v2 test.
const std::vector<SchemaElement> kListOfLists = {{"x", -1, 1, 1, true},    {"list", -1, 2, 1},
                                                 {"element", -1, 1, 1, true}, {"list", -1, 2, 1},
                                                 {"item", 5, 1}};

struct HandFile {
    std::vector<SchemaElement> Elements = kOptionalInt64;
    std::vector<uint8_t> Chunk;
    int64_t NumValues = 0;
    int64_t Rows = 0;
    int64_t FooterRows = -1; // -1: Rows
    int32_t Codec = 0;

    // Lays the file out as magic, chunk, footer, footer length, magic. Nothing is checked against
    // the chunk, so contradictory fields go out as given.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out = {'P', 'A', 'R', '1'};
        out.insert(out.end(), Chunk.begin(), Chunk.end());
        std::vector<uint8_t> footer;
        ThriftCompactWriter thrift(footer);
        thrift.BeginStruct();
        thrift.FieldI32(1, 2);
        // One more than Elements, for the root written first, whose single child is x.
        thrift.BeginFieldList(2, ThriftType::Struct, uint32_t(Elements.size() + 1));
        thrift.BeginStruct();
        thrift.FieldBinary(4, "schema");
        thrift.FieldI32(5, 1);
        thrift.EndStruct();
        for (const SchemaElement& element : Elements) {
            thrift.BeginStruct();
            if (element.Type >= 0)
                thrift.FieldI32(1, element.Type);
            thrift.FieldI32(3, element.Repetition);
            thrift.FieldBinary(4, element.Name);
            if (element.Children > 0)
                thrift.FieldI32(5, element.Children);
            if (element.List)
                thrift.FieldI32(6, 3);
            thrift.EndStruct();
        }
        thrift.FieldI64(3, FooterRows < 0 ? Rows : FooterRows);
        thrift.BeginFieldList(4, ThriftType::Struct, 1);
        thrift.BeginStruct();
        thrift.BeginFieldList(1, ThriftType::Struct, 1);
        thrift.BeginStruct();
        // The chunk begins right after the 4-byte magic, hence offset 4 here and again in field 9.
        thrift.FieldI64(2, 4);
        thrift.BeginFieldStruct(3);
        thrift.FieldI32(1, Elements.back().Type);
        thrift.BeginFieldList(2, ThriftType::I32, 1);
        thrift.ElementI32(0);
        thrift.BeginFieldList(3, ThriftType::Binary, 1);
        thrift.ElementBinary("x");
        thrift.FieldI32(4, Codec);
        thrift.FieldI64(5, NumValues);
        thrift.FieldI64(6, int64_t(Chunk.size()));
        thrift.FieldI64(7, int64_t(Chunk.size()));
        thrift.FieldI64(9, 4);
        thrift.EndStruct();
        thrift.EndStruct();
        thrift.FieldI64(2, int64_t(Chunk.size()));
        thrift.FieldI64(3, Rows);
        thrift.EndStruct();
        thrift.EndStruct();
        out.insert(out.end(), footer.begin(), footer.end());
        // Four bytes, lowest first: a footer of 300 bytes gives 2c 01 00 00. The footer is found
        // by going back from the file's end, so length and magic must come last.
        const uint32_t length = uint32_t(footer.size());
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(length >> (8 * i)));
        out.insert(out.end(), {'P', 'A', 'R', '1'});
        return out;
    }
};

enum class PageKind { V1 = 0, Dictionary = 2, V2 = 3 };

struct Page {
    PageKind Kind = PageKind::V1;
    int32_t NumValues = 0;
    int32_t Encoding = 0;
    std::vector<uint8_t> Body; // as stored
    // A value of 0 or more goes into the header unchecked, which is how a test declares a wrong
    // size.
    int32_t Uncompressed = -1; // -1: the body's size
    int32_t Compressed = -1;
    // Page v2 levels have no length prefix in the body; these two counts tell where the repetition
    // levels end, then the definition levels, and so where the values start.
    int32_t RepetitionBytes = 0; // v2
    int32_t DefinitionBytes = 0;

    void AppendTo(std::vector<uint8_t>& out) const
    {
        std::vector<uint8_t> header;
        ThriftCompactWriter thrift(header);
        thrift.BeginStruct();
        thrift.FieldI32(1, int32_t(Kind));
        thrift.FieldI32(2, Uncompressed < 0 ? int32_t(Body.size()) : Uncompressed);
        thrift.FieldI32(3, Compressed < 0 ? int32_t(Body.size()) : Compressed);
        thrift.BeginFieldStruct(Kind == PageKind::V1 ? 5 : Kind == PageKind::Dictionary ? 7 : 8);
        thrift.FieldI32(1, NumValues);
        if (Kind == PageKind::V2) {
            thrift.FieldI32(2, 0);
            thrift.FieldI32(3, NumValues);
            thrift.FieldI32(4, Encoding);
            thrift.FieldI32(5, DefinitionBytes);
            thrift.FieldI32(6, RepetitionBytes);
            thrift.FieldBool(7, false);
        } else {
            thrift.FieldI32(2, Encoding);
        }
        thrift.EndStruct();
        thrift.EndStruct();
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), Body.begin(), Body.end());
    }
};

// Hybrid levels with their 4-byte length, as page v1 holds them.
std::vector<uint8_t> V1Levels(std::vector<uint8_t> levels, uint32_t bitWidth)
{
    std::vector<uint8_t> encoded;
    AppendHybridLevels(levels.data(), levels.size(), bitWidth, encoded);
    std::vector<uint8_t> out;
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(encoded.size() >> (8 * i)));
    out.insert(out.end(), encoded.begin(), encoded.end());
    return out;
}

// Callers name T because {1, 2, 3} would deduce int and give 4 bytes a value instead of 8. The
// bytes are copied in host order, which matches PLAIN's little-endian order only on a
// little-endian machine.
template <typename T> void AppendPlain(std::vector<uint8_t>& out, std::initializer_list<T> values)
{
    for (T value : values) {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        out.insert(out.end(), bytes, bytes + sizeof(T));
    }
}

// n rows of an optional INT64, every row present, PLAIN values 0 .. n-1.
std::vector<uint8_t> PlainInt64Page(int32_t rows)
{
    // Level 1 means present. The levels must be in the body before the loop adds values, since
    // they are read in that order.
    Page page{PageKind::V1, rows, 0, V1Levels(std::vector<uint8_t>(size_t(rows), 1), 1)};
    for (int64_t i = 0; i < rows; ++i)
        AppendPlain<int64_t>(page.Body, {i});
    std::vector<uint8_t> out;
    page.AppendTo(out);
    return out;
}

Status Read(const std::vector<uint8_t>& bytes, ColumnData& data, const char* column = "x")
{
    FileReader reader;
    Status status = reader.OpenMemory(bytes, "hand.parquet");
    if (!status)
        return status;
    return reader.ReadColumn(column, data);
}

} // namespace

class FileReaderCodecTest : public testing::TestWithParam<Codec> {};

TEST_P(FileReaderCodecTest, EveryColumnKindOfTheWriterReadsBack)
{
    const WrittenTable table;
    const std::vector<uint8_t> bytes = table.Write(GetParam());
    FileReader reader;
    ASSERT_TRUE(reader.OpenMemory(bytes, "table.parquet").Ok);
    EXPECT_EQ(reader.RowCount(), WrittenTable::kRows);
    const std::vector<ColumnInfo>& columns = reader.Columns();
    ASSERT_EQ(columns.size(), 6u);
    // The text column is listed with its type but as not readable: one column that cannot be
    // decoded must not keep the file from opening.
    const std::vector<std::tuple<std::string, PhysicalType, int32_t, bool>> expected = {
        {"id", PhysicalType::Int64, 0, true},    {"value", PhysicalType::Double, 0, true},
        {"pair", PhysicalType::Double, 1, true}, {"nested", PhysicalType::Double, 2, true},
        {"flag", PhysicalType::Boolean, 0, true}, {"text", PhysicalType::ByteArray, 0, false}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [name, type, depth, readable] = expected[i];
        EXPECT_EQ(columns[i].Name, name);
        EXPECT_EQ(columns[i].Type, type) << name;
        EXPECT_EQ(columns[i].ListDepth, depth) << name;
        EXPECT_EQ(columns[i].Readable, readable) << name;
        EXPECT_TRUE(columns[i].Nullable) << name;
    }

    ColumnData data;
    // One ColumnData serves every read below, so each ReadColumn has to replace what the last one
    // left; the exact comparisons would show leftovers.
    ASSERT_TRUE(reader.ReadColumn("id", data).Ok);
    EXPECT_EQ(data.ValueValidity, table.IntValidity);
    for (uint64_t r = 0; r < WrittenTable::kRows; ++r)
        EXPECT_EQ(data.Int64s[r], table.IntValidity[r] ? table.Ints[r] : 0) << r;

    ASSERT_TRUE(reader.ReadColumn("value", data).Ok);
    EXPECT_EQ(data.Doubles, table.Doubles);

    ASSERT_TRUE(reader.ReadColumn("pair", data).Ok);
    EXPECT_EQ(data.Doubles, table.Lists);
    EXPECT_EQ(data.RowOffsets, (std::vector<uint64_t>{0, 2, 4, 6, 8, 10, 12, 14}));

    Status read = reader.ReadColumn("nested", data);
    ASSERT_TRUE(read.Ok) << read.Message;
    EXPECT_EQ(data.RowValidity, table.NestedValidity);
    // Null rows hold no inner list: rows 2 and 6.
    EXPECT_EQ(data.RowOffsets, (std::vector<uint64_t>{0, 3, 6, 6, 9, 12, 15, 15}));
    // Five present rows of 3 inner lists make 15 lists and so 16 offsets; at 2 values a list the
    // last offset is 30.
    ASSERT_EQ(data.InnerOffsets.size(), 16u);
    EXPECT_EQ(data.InnerOffsets[15], 30u);
    // Unlike a null scalar, which keeps a slot holding 0, a null row adds no values, so rows 2 and
    // 6 are left out of the expected numbers.
    std::vector<double> present;
    for (uint64_t r = 0; r < WrittenTable::kRows; ++r)
        if (table.NestedValidity[r])
            present.insert(present.end(), table.Nested.begin() + long(r * 6), table.Nested.begin() + long(r * 6 + 6));
    EXPECT_EQ(data.Doubles, present);

    ASSERT_TRUE(reader.ReadColumn("flag", data).Ok);
    EXPECT_EQ(data.Int64s, (std::vector<int64_t>{1, 0, 0, 1, 1, 0, 1}));

    Status text = reader.ReadColumn("text", data);
    EXPECT_EQ(text.Message, "'table.parquet': column 'text' is not of a type the reader decodes");
    EXPECT_EQ(reader.ReadColumn("none", data).Message, "'table.parquet': no column 'none'");
}

INSTANTIATE_TEST_SUITE_P(Codecs, FileReaderCodecTest,
                         testing::Values(Codec::Uncompressed, Codec::Snappy, Codec::Gzip, Codec::Zstd),
                         [](const auto& info) { return std::string(CodecName(info.param)); });

TEST(FileReaderTest, NullListsElementsAndEmptyListsKeepTheirPlaceInPageV2)
{
    // Rows: [[1, 2], null, []], null, [], [[null, 3]]. Definition levels: 0 null row, 1 empty row, 2 null
    // inner list, 3 empty inner list, 4 null element, 5 a value.
    const std::vector<uint8_t> repetitions = {0, 2, 1, 1, 0, 0, 0, 2};
    const std::vector<uint8_t> definitions = {5, 5, 2, 3, 0, 1, 4, 5};
    Page page{PageKind::V2, int32_t(repetitions.size()), 0};
    AppendHybridLevels(repetitions.data(), repetitions.size(), 2, page.Body);
    // Taken before the definition levels are added, while the body holds nothing but repetition
    // levels; the other count is then found by subtraction.
    page.RepetitionBytes = int32_t(page.Body.size());
    AppendHybridLevels(definitions.data(), definitions.size(), 3, page.Body);
    page.DefinitionBytes = int32_t(page.Body.size()) - page.RepetitionBytes;
    AppendPlain<double>(page.Body, {1.0, 2.0, 3.0});
    HandFile file{kListOfLists};
    page.AppendTo(file.Chunk);
    // Counts all 8 level entries, nulls and empty lists included, not the 3 stored doubles.
    file.NumValues = page.NumValues;
    file.Rows = 4;

    ColumnData data;
    Status status = Read(file.Bytes(), data);
    ASSERT_TRUE(status.Ok) << status.Message;
    EXPECT_EQ(data.RowValidity, (std::vector<uint8_t>{1, 0, 1, 1}));
    // Row 0 owns three inner lists. The null row 1 and the empty row 2 both span nothing, 3 to 3,
    // and differ only in RowValidity.
    EXPECT_EQ(data.RowOffsets, (std::vector<uint64_t>{0, 3, 3, 3, 4}));
    EXPECT_EQ(data.InnerValidity, (std::vector<uint8_t>{1, 0, 1, 1}));
    // Inner lists 1 and 2 are told apart in the same way by InnerValidity. The last list spans 2
    // to 4, as its null element takes a slot with 0.0 and validity 0.
    EXPECT_EQ(data.InnerOffsets, (std::vector<uint64_t>{0, 2, 2, 2, 4}));
    EXPECT_EQ(data.ValueValidity, (std::vector<uint8_t>{1, 1, 0, 1}));
    EXPECT_EQ(data.Doubles, (std::vector<double>{1.0, 2.0, 0.0, 3.0}));
}

TEST(FileReaderTest, DictionaryPagesServeBothDictionaryEncodings)
{
    for (int32_t encoding : {2, 8}) {
        HandFile file;
        Page dictionary{PageKind::Dictionary, 3, 0};
        AppendPlain<int64_t>(dictionary.Body, {100, 200, 300});
        dictionary.AppendTo(file.Chunk);
        // Five levels but four indices, since the null row takes none: 2, 0, 1, 2 pick 300, 100,
        // 200, 300, and the null falls in as a 0 at row 2.
        Page data{PageKind::V1, 5, encoding, V1Levels({1, 1, 0, 1, 1}, 1)};
        const std::vector<uint8_t> indices = {2, 0, 1, 2};
        // Index runs carry no length prefix: one byte gives the width, 2 bits for indices up to 2,
        // and the runs fill the rest of the page.
        data.Body.push_back(2); // bit width
        AppendHybridLevels(indices.data(), indices.size(), 2, data.Body);
        data.AppendTo(file.Chunk);
        file.NumValues = 5;
        file.Rows = 5;
        ColumnData column;
        Status status = Read(file.Bytes(), column);
        ASSERT_TRUE(status.Ok) << status.Message;
        EXPECT_EQ(column.Int64s, (std::vector<int64_t>{300, 100, 0, 200, 300})) << encoding;
        EXPECT_EQ(column.ValueValidity, (std::vector<uint8_t>{1, 1, 0, 1, 1}));
    }
}

TEST(FileReaderTest, CutOrLyingFootersAreRefusedByName)
{
    const std::vector<uint8_t> whole = WrittenTable().Write(Codec::Zstd);
    uint32_t footerLength;
    std::memcpy(&footerLength, whole.data() + whole.size() - 8, 4);
    const std::string noFooter = "'t.parquet': not a Parquet file (no PAR1 footer)";
    // One byte, then the opening magic with 4 bytes after it, then a cut in the middle of the
    // footer. All three end without the closing magic and so get the same message.
    for (size_t keep : {size_t(1), size_t(8), whole.size() - 8 - footerLength / 2}) {
        FileReader reader;
        EXPECT_EQ(reader.OpenMemory(std::span(whole).first(keep), "t.parquet").Message, noFooter) << keep;
    }
    std::vector<uint8_t> lying = whole;
    // Size - 6 is the third byte of the length, counted in units of 65536. Setting it to 0x40 adds
    // 4194304 provided it was 0, as it is for a footer under 64 KiB.
    lying[lying.size() - 6] = 0x40; // footer length + 4 MiB
    // The same reader is given each file from here on, so a refused open must leave it able to
    // take the next one.
    FileReader reader;
    EXPECT_EQ(reader.OpenMemory(lying, "t.parquet").Message,
              "'t.parquet': footer length " + std::to_string(footerLength + (0x40u << 16)) + " is larger than the file (" +
                  std::to_string(whole.size()) + " bytes)");

    // Structs nested 10^5 deep: field 1 of type struct, again and again.
    std::vector<uint8_t> deep = {'P', 'A', 'R', '1'};
    // High nibble 1 steps the field id by one and low nibble 12 is the struct type, so each byte
    // opens one more level and none is closed. The reader must stop at 64 instead of following all
    // 100000.
    deep.insert(deep.end(), 100000, 0x1c);
    for (int i = 0; i < 4; ++i)
        deep.push_back(uint8_t(100000u >> (8 * i)));
    deep.insert(deep.end(), {'P', 'A', 'R', '1'});
    EXPECT_EQ(reader.OpenMemory(deep, "deep.parquet").Message, "'deep.parquet': footer nesting deeper than 64");

    HandFile huge;
    huge.Chunk = PlainInt64Page(2);
    huge.NumValues = 2;
    huge.Rows = 2;
    // This total also disagrees with the row group's 2 rows, so the expected message shows that
    // the limit is tested first. The 3 set below is under the limit and reaches the comparison.
    huge.FooterRows = 1'000'000'000;
    EXPECT_EQ(reader.OpenMemory(huge.Bytes(), "huge.parquet").Message,
              "'huge.parquet': 1000000000 rows declared, more than the reader's limit of 10000000");
    huge.FooterRows = 3;
    EXPECT_EQ(reader.OpenMemory(huge.Bytes(), "huge.parquet").Message, "'huge.parquet': footer holds 3 rows, its row groups 2");
}

TEST(FileReaderTest, BadPagesNameColumnRowGroupAndPage)
{
    Compressor compressor(Codec::Snappy, 1);
    std::vector<uint8_t> plainRows = PlainInt64Page(4);
    struct Case {
        const char* Name;
        std::function<void(HandFile&)> Make;
        std::string Message; // after "'hand.parquet': column 'x', row group 0, "
    };
    // Writes a good dictionary as page 0, then a data page whose index stream is given raw, so
    // faults are reported for page 1. The stream's first byte is the width; then come runs, where
    // an even header repeats one value header / 2 times. {4, 0x08, 9} is thus index 9 four times
    // at width 4, while the 4 entries allow only 0 to 3.
    auto dictionaryOf4 = [](HandFile& file, std::vector<uint8_t> indices) {
        Page dictionary{PageKind::Dictionary, 4, 0};
        AppendPlain<int64_t>(dictionary.Body, {1, 2, 3, 4});
        dictionary.AppendTo(file.Chunk);
        Page data{PageKind::V1, 4, 8, V1Levels({1, 1, 1, 1}, 1)};
        // An odd header starts a bit-packed run. In {4, 0xc9, 0x01, 0x12} the bytes c9 01 are the
        // varint 0x49 + 128 = 201, so 100 groups of 8 indices, needing 400 bytes at width 4 where
        // one is left. In the width 40 case the value has all its 5 bytes, so the width alone is
        // at fault.
        data.Body.insert(data.Body.end(), indices.begin(), indices.end());
        data.AppendTo(file.Chunk);
    };
    const std::vector<Case> cases = {
        {"compressed size past the chunk",
         [](HandFile& file) {
             Page page{PageKind::V1, 4, 0, V1Levels({1, 1, 1, 1}, 1)};
             page.Compressed = 1048576;
             page.AppendTo(file.Chunk);
         },
         "page 0: compressed size 1048576 runs past the column chunk's end"},
        {"uncompressed size 4x",
         [&](HandFile& file) {
             // The body is 4 length bytes, 2 level bytes and 4 values of 8 bytes, 38 in all. Four
             // times that is the 152 declared, more than decompression yields.
             std::vector<uint8_t> body = V1Levels({1, 1, 1, 1}, 1);
             AppendPlain<int64_t>(body, {1, 2, 3, 4});
             Page page{PageKind::V1, 4, 0};
             compressor.Compress(body.data(), body.size(), page.Body);
             page.Uncompressed = int32_t(body.size() * 4);
             page.AppendTo(file.Chunk);
             file.Codec = 1;
         },
         "page 0: page decompressed to 38 bytes, 152 declared"},
        {"uncompressed size 0.5x",
         [&](HandFile& file) {
             std::vector<uint8_t> body = V1Levels({1, 1, 1, 1}, 1);
             AppendPlain<int64_t>(body, {1, 2, 3, 4});
             Page page{PageKind::V1, 4, 0};
             compressor.Compress(body.data(), body.size(), page.Body);
             // Half of 38 is 19. Here the real output is larger than declared, the direction in
             // which a buffer of the declared size would overflow.
             page.Uncompressed = int32_t(body.size() / 2);
             page.AppendTo(file.Chunk);
             file.Codec = 1;
         },
         "page 0: page decompressed to 38 bytes, 19 declared"},
        {"dictionary index 9 of 4", [&](HandFile& file) { dictionaryOf4(file, {4, 0x08, 9}); },
         "page 1: dictionary index 9 past 4 entries"},
        {"bit-packed run longer than the page", [&](HandFile& file) { dictionaryOf4(file, {4, 0xc9, 0x01, 0x12}); },
         "page 1: dictionary indices: a bit-packed run of 100 groups runs past the page's end"},
        {"bit width 40", [&](HandFile& file) { dictionaryOf4(file, {40, 0x08, 1, 0, 0, 0, 0}); },
         "page 1: dictionary indices: bit width 40 is over 32"},
        {"2^31 list elements in 10 bytes",
         [](HandFile& file) {
             // INT32_MAX values of 8 bytes come to nearly 16 GiB against a limit of 512 MiB. The
             // refusal rests on the declared count, not on running out of the 10 bytes.
             Page page{PageKind::V1, INT32_MAX, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
             page.AppendTo(file.Chunk);
         },
         "page 0: 2147483647 values declared, over the reader's limit of 536870912 decoded bytes per column"},
        {"values short of the levels",
         [](HandFile& file) {
             Page page{PageKind::V1, 4, 0, V1Levels({1, 1, 1, 1}, 1)};
             AppendPlain<int64_t>(page.Body, {1, 2, 3});
             page.AppendTo(file.Chunk);
         },
         "page 0: 3 values decoded, 4 declared"},
        {"encoding not read",
         [](HandFile& file) {
             // No values follow the levels: the encoding has to be refused before decoding, or the
             // message would be about missing values.
             Page page{PageKind::V1, 4, 6, V1Levels({1, 1, 1, 1}, 1)};
             page.AppendTo(file.Chunk);
         },
         "page 0: encoding DELTA_LENGTH_BYTE_ARRAY is not read"},
        {"codec LZ4_RAW", [&](HandFile& file) { file.Chunk = plainRows; file.Codec = 7; },
         "codec LZ4_RAW is not read (UNCOMPRESSED, SNAPPY, GZIP, ZSTD)"},
        {"codec BROTLI", [&](HandFile& file) { file.Chunk = plainRows; file.Codec = 4; },
         "codec BROTLI is not read (UNCOMPRESSED, SNAPPY, GZIP, ZSTD)"},
        {"rows short of the row group", [&](HandFile& file) { file.Chunk = plainRows; file.Rows = 5; },
         "4 rows read, 5 declared"},
    };
    for (const Case& c : cases) {
        HandFile file;
        // Matching counts come first, since Make may replace them. With FooterRows left at -1, the
        // case that sets Rows to 5 keeps the footer consistent, so it passes opening and fails
        // only once the 4 rows have been read.
        file.NumValues = 4;
        file.Rows = 4;
        c.Make(file);
        ColumnData data;
        Status status = Read(file.Bytes(), data);
        // A fault in a page is joined by a comma, one of the whole chunk, such as an unread codec,
        // by a colon.
        EXPECT_EQ(status.Message, "'hand.parquet': column 'x', row group 0" + std::string(c.Message.starts_with("page") ? ", " : ": ") +
                                      c.Message)
            << c.Name;
        // Nothing half decoded may be left behind: even the case that decodes 3 of 4 values has to
        // end with none.
        EXPECT_EQ(data.ValueCount(), 0u) << c.Name;
    }
}

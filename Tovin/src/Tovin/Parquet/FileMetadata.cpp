/*
 * Writes the Thrift structures of a Parquet file: the header before each data page, and the footer
 * with schema, row groups and column statistics. SerializeFileMetadata drives the footer and hands
 * the schema and the column chunks to helpers, which share one ThriftCompactWriter and append at
 * its current position. The numbers passed to the field calls are the field ids of the Parquet
 * format, and they rise within each struct. Every list announces its length before its elements,
 * so counts and loops must agree.
 */
#include "Tovin/Parquet/FileMetadata.h"

#include <cstdint>
#include <string_view>

#include "Tovin/Parquet/ThriftCompactWriter.h"

namespace Tovin::Parquet {

namespace {
constexpr int32_t kRepetitionOptional = 1;
constexpr int32_t kRepetitionRepeated = 2;
constexpr int32_t kConvertedUtf8 = 0;
constexpr int32_t kConvertedList = 3;
constexpr int32_t kEncodingRle = static_cast<int32_t>(Encoding::Rle);
constexpr int32_t kPageTypeData = 0;
constexpr int16_t kLogicalString = 1;
constexpr int16_t kLogicalList = 3;
constexpr char kCreatedBy[] = "Tovin Parquet writer";

// The logical type is a Thrift union: the id of the one field that is set tells which type it is,
// so an empty struct under that id is enough.
void WriteLogicalType(ThriftCompactWriter& thrift, int16_t member)
{
    thrift.BeginFieldStruct(10);
    thrift.BeginFieldStruct(member); // the member's own struct is empty
    thrift.EndStruct();
    thrift.EndStruct();
}

// Writes the two outer levels of a list, the optional named group and the repeated group inside
// it. Each announces one child, so the caller must follow with exactly one element, either a leaf
// or another list group.
void WriteListGroup(ThriftCompactWriter& thrift, std::string_view name)
{
    thrift.BeginStruct();
    thrift.FieldI32(3, kRepetitionOptional);
    thrift.FieldBinary(4, name);
    thrift.FieldI32(5, 1);
    // The older converted type is written next to the logical type, so readers that know only one
    // of them still see a list.
    thrift.FieldI32(6, kConvertedList);
    WriteLogicalType(thrift, kLogicalList);
    thrift.EndStruct();

    thrift.BeginStruct();
    thrift.FieldI32(3, kRepetitionRepeated);
    thrift.FieldBinary(4, "list");
    thrift.FieldI32(5, 1);
    thrift.EndStruct();
}

void WriteSchemaElements(ThriftCompactWriter& thrift, const Schema& schema)
{
    // Starts at 1 for the root. A list takes two groups and a leaf, 3 elements, and a list of
    // lists takes two such pairs and a leaf, 5. One Int64 and one DoubleList field give 1 + 1 + 3
    // = 5.
    uint32_t elements = 1;
    for (const Field& field : schema.Fields)
        elements += field.Type == ColumnType::DoubleListList ? 5 : field.Type == ColumnType::DoubleList ? 3 : 1;
    thrift.BeginFieldList(2, ThriftType::Struct, elements);

    // The schema is a tree flattened depth first. The root has neither type nor repetition, only
    // the number of its direct children, so a list field counts once here.
    thrift.BeginStruct();
    thrift.FieldBinary(4, "schema");
    thrift.FieldI32(5, static_cast<int32_t>(schema.Fields.size()));
    thrift.EndStruct();

    for (const Field& field : schema.Fields) {
        if (!IsListType(field.Type)) {
            thrift.BeginStruct();
            thrift.FieldI32(1, static_cast<int32_t>(PhysicalTypeOf(field.Type)));
            thrift.FieldI32(3, kRepetitionOptional);
            thrift.FieldBinary(4, field.Name);
            if (field.Type == ColumnType::String) {
                thrift.FieldI32(6, kConvertedUtf8);
                WriteLogicalType(thrift, kLogicalString);
            }
            thrift.EndStruct();
            continue;
        }
        // The three-level list: optional group <name> (LIST) { repeated group list { optional double element; } };
        // a list of lists has such a list as its element.
        WriteListGroup(thrift, field.Name);
        if (field.Type == ColumnType::DoubleListList)
            WriteListGroup(thrift, "element");

        thrift.BeginStruct();
        thrift.FieldI32(1, static_cast<int32_t>(PhysicalType::Double));
        thrift.FieldI32(3, kRepetitionOptional);
        thrift.FieldBinary(4, "element");
        thrift.EndStruct();
    }
}

// The field supplies the type and the path, the column supplies what was measured while its pages
// were written; both must describe the same column.
void WriteColumnChunk(ThriftCompactWriter& thrift, const Field& field, const ColumnChunkMetadata& column)
{
    thrift.BeginStruct();
    thrift.FieldI64(2, column.DataPageOffset);
    thrift.BeginFieldStruct(3);
    thrift.FieldI32(1, static_cast<int32_t>(PhysicalTypeOf(field.Type)));
    // Two encodings are listed, the one for the values and RLE for the levels.
    thrift.BeginFieldList(2, ThriftType::I32, 2);
    thrift.ElementI32(static_cast<int32_t>(column.ValueEncoding));
    thrift.ElementI32(kEncodingRle);
    const uint32_t pathLength = field.Type == ColumnType::DoubleListList ? 5 : field.Type == ColumnType::DoubleList ? 3 : 1;
    thrift.BeginFieldList(3, ThriftType::Binary, pathLength);
    thrift.ElementBinary(field.Name);
    // Odd steps are the repeated groups and even steps their elements, so a list of lists named x
    // gives x, list, element, list, element. The names must match those in WriteSchemaElements,
    // because readers find the leaf by this path.
    for (uint32_t step = 1; step < pathLength; ++step)
        thrift.ElementBinary(step % 2 == 1 ? "list" : "element");
    thrift.FieldI32(4, static_cast<int32_t>(column.Compression));
    thrift.FieldI64(5, column.NumValues);
    thrift.FieldI64(6, column.TotalUncompressedSize);
    thrift.FieldI64(7, column.TotalCompressedSize);
    thrift.FieldI64(9, column.DataPageOffset);
    thrift.BeginFieldStruct(12);
    thrift.FieldI64(3, column.NullCount);
    // Without a usable range both bounds are left out, which readers take as unknown. The maximum
    // comes first because its field id is lower.
    if (column.HasMinMax) {
        thrift.FieldBinary(5, column.MaxValue);
        thrift.FieldBinary(6, column.MinValue);
    }
    thrift.EndStruct();
    thrift.EndStruct();
    thrift.EndStruct();
}
} // namespace

PhysicalType PhysicalTypeOf(ColumnType type)
{
    switch (type) {
    case ColumnType::Int64:
        return PhysicalType::Int64;
    case ColumnType::Boolean:
        return PhysicalType::Boolean;
    case ColumnType::String:
        return PhysicalType::ByteArray;
    case ColumnType::Double:
    case ColumnType::DoubleList:
    case ColumnType::DoubleListList:
        break;
    }
    return PhysicalType::Double;
}

// ColumnChunkWriter uses this both to encode the values and to fill the metadata, so a change here
// reaches both. A new encoding also needs a case in its EncodeValues, whose default passes PLAIN
// bytes through.
Encoding ValueEncodingOf(ColumnType type)
{
    switch (type) {
    case ColumnType::Int64:
        return Encoding::DeltaBinaryPacked;
    case ColumnType::Double:
    case ColumnType::DoubleList:
    case ColumnType::DoubleListList:
        return Encoding::ByteStreamSplit;
    case ColumnType::Boolean:
    case ColumnType::String:
        break;
    }
    return Encoding::Plain;
}

void SerializePageHeader(const DataPageHeader& page, std::vector<uint8_t>& out)
{
    ThriftCompactWriter thrift(out);
    thrift.BeginStruct();
    thrift.FieldI32(1, kPageTypeData);
    thrift.FieldI32(2, page.UncompressedSize);
    thrift.FieldI32(3, page.CompressedSize);
    thrift.BeginFieldStruct(5);
    thrift.FieldI32(1, page.NumValues);
    thrift.FieldI32(2, static_cast<int32_t>(page.ValueEncoding));
    // These two are the encodings of the definition and repetition levels. Both are written for
    // flat columns too, although such pages hold no repetition levels.
    thrift.FieldI32(3, kEncodingRle);
    thrift.FieldI32(4, kEncodingRle);
    thrift.EndStruct();
    thrift.EndStruct();
}

void SerializeFileMetadata(const Schema& schema, const std::vector<RowGroupMetadata>& rowGroups,
                           const std::vector<KeyValue>& keyValueMetadata, std::vector<uint8_t>& out)
{
    ThriftCompactWriter thrift(out);
    thrift.BeginStruct();
    thrift.FieldI32(1, 1);
    WriteSchemaElements(thrift, schema);
    // The file's row count is the sum over the groups, so the two cannot disagree.
    int64_t rows = 0;
    for (const RowGroupMetadata& group : rowGroups)
        rows += group.NumRows;
    thrift.FieldI64(3, rows);

    thrift.BeginFieldList(4, ThriftType::Struct, static_cast<uint32_t>(rowGroups.size()));
    for (size_t g = 0; g < rowGroups.size(); ++g) {
        const RowGroupMetadata& group = rowGroups[g];
        int64_t uncompressed = 0, compressed = 0;
        for (const ColumnChunkMetadata& column : group.Columns) {
            uncompressed += column.TotalUncompressedSize;
            compressed += column.TotalCompressedSize;
        }
        thrift.BeginStruct();
        thrift.BeginFieldList(1, ThriftType::Struct, static_cast<uint32_t>(group.Columns.size()));
        // Columns are matched to fields by position, so a group must hold its chunks in schema
        // order and no more of them than there are fields.
        for (size_t c = 0; c < group.Columns.size(); ++c)
            WriteColumnChunk(thrift, schema.Fields[c], group.Columns[c]);
        thrift.FieldI64(2, uncompressed);
        thrift.FieldI64(3, group.NumRows);
        // A group without columns has no first page to point at, and front() on an empty vector
        // would be undefined.
        if (!group.Columns.empty())
            thrift.FieldI64(5, group.Columns.front().DataPageOffset);
        thrift.FieldI64(6, compressed);
        // The ordinal is a 16-bit field. Group 32767 is the last to carry one; later groups leave
        // this optional field out rather than store a wrapped number.
        if (g <= INT16_MAX)
            thrift.FieldI16(7, static_cast<int16_t>(g));
        thrift.EndStruct();
    }

    if (!keyValueMetadata.empty()) {
        thrift.BeginFieldList(5, ThriftType::Struct, static_cast<uint32_t>(keyValueMetadata.size()));
        for (const KeyValue& entry : keyValueMetadata) {
            thrift.BeginStruct();
            thrift.FieldBinary(1, entry.Key);
            thrift.FieldBinary(2, entry.Value);
            thrift.EndStruct();
        }
    }
    thrift.FieldBinary(6, kCreatedBy);

    // Statistics order by the column's type (signed for INT64, numeric for DOUBLE).
    uint32_t leaves = static_cast<uint32_t>(schema.Fields.size());
    // One entry per leaf column. Each field has exactly one leaf, lists included, so the number of
    // fields serves as the count.
    thrift.BeginFieldList(7, ThriftType::Struct, leaves);
    for (uint32_t i = 0; i < leaves; ++i) {
        thrift.BeginStruct();
        // Another union, where the empty struct under id 1 selects ordering by type. Without these
        // entries readers may ignore the minimum and maximum of the column chunks.
        thrift.BeginFieldStruct(1);
        thrift.EndStruct();
        thrift.EndStruct();
    }
    thrift.EndStruct();
}

} // namespace Tovin::Parquet

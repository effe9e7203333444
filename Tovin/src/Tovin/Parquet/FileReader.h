#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/Parquet/Codecs.h"
#include "Tovin/Parquet/FileMetadata.h"
#include "Tovin/Parquet/Status.h"

namespace Tovin::Parquet {

// Bounds on what a file may make the reader allocate; a file over one is refused with a message naming it.
struct ReaderLimits {
    uint64_t MaxRows = 10'000'000;
    uint64_t MaxFooterBytes = 16ull << 20;
    uint64_t MaxPageBytes = 64ull << 20;          // one page, decompressed
    uint64_t MaxColumnBytes = 512ull << 20;       // one column's values, offsets and validity, decoded
};

// A top-level field of the file's schema.
struct ColumnInfo {
    std::string Name;
    PhysicalType Type = PhysicalType::Int64; // the leaf's; meaningless when !Readable
    int32_t ListDepth = 0;                   // 0 a plain value, 1 a list, 2 a list of lists
    bool Nullable = false;                   // the field itself may be null
    bool Readable = false;                   // one leaf of a plain value or a three-level LIST of one
};

// One column over all row groups. Values have a slot for every element, null elements included (their slot
// is 0); the integers of INT32, INT64 and BOOLEAN columns go to Int64s, FLOAT and DOUBLE to Doubles.
struct ColumnData {
    PhysicalType Type = PhysicalType::Int64;
    int32_t ListDepth = 0;
    std::vector<int64_t> Int64s;
    std::vector<double> Doubles;
    // Depth 1 and 2: rows + 1 entries; row r holds entries [RowOffsets[r], RowOffsets[r + 1]) of the next
    // level (values at depth 1, inner lists at depth 2).
    std::vector<uint64_t> RowOffsets;
    // Depth 2: inner lists + 1 entries into the values.
    std::vector<uint64_t> InnerOffsets;
    std::vector<uint8_t> RowValidity;   // per row, 1 when the row's value or list is not null
    std::vector<uint8_t> InnerValidity; // depth 2: per inner list
    std::vector<uint8_t> ValueValidity; // per value slot

    size_t ValueCount() const { return ValueValidity.size(); }
    void Clear();
};

// Reads Parquet files made anywhere: the footer and schema at Open, then one column at a time over every
// row group, decoding only the columns asked for. Pages DATA_PAGE, DATA_PAGE_V2 and DICTIONARY_PAGE;
// encodings PLAIN, PLAIN_DICTIONARY, RLE_DICTIONARY, RLE, DELTA_BINARY_PACKED and BYTE_STREAM_SPLIT;
// codecs UNCOMPRESSED, SNAPPY, GZIP and ZSTD. Every message names the file, and a column's the column,
// row group and page. One thread at a time.
class FileReader {
public:
    Status Open(const std::filesystem::path& path, const ReaderLimits& limits = {});
    Status OpenMemory(std::span<const uint8_t> bytes, std::string name, const ReaderLimits& limits = {});

    uint64_t RowCount() const { return m_Rows; }
    const std::vector<ColumnInfo>& Columns() const { return m_Columns; }
    // The column's index in Columns(), or -1.
    int32_t FindColumn(std::string_view name) const;
    Status ReadColumn(std::string_view name, ColumnData& data);

    struct LeafChunk {
        int64_t Start = 0;
        int64_t Size = 0;
        int64_t NumValues = 0;
        int32_t Codec = 0;
    };
    struct RowGroup {
        int64_t Rows = 0;
        std::vector<LeafChunk> Leaves; // one per schema leaf
    };
    // Where each row group's column chunks lie in the file, per schema leaf.
    const std::vector<RowGroup>& RowGroups() const { return m_RowGroups; }
    struct Leaf {
        PhysicalType Type = PhysicalType::Int64;
        int32_t MaxDefinition = 0;
        int32_t MaxRepetition = 0;
        // Per list level 1 and 2: the definition level at which the list is present, and at which it holds an
        // element.
        int32_t PresentDefinition[3] = {0, 0, 0};
        int32_t ElementDefinition[3] = {0, 0, 0};
    };

    // The page decoder's scratch, kept from one column read to the next so its memory is reused.
    struct DecodeBuffers {
        Decompressor Inflater;
        std::vector<uint8_t> Page, Repetitions, Definitions;
        std::vector<int64_t> Ints, DictionaryInts;
        std::vector<double> Doubles, DictionaryDoubles;
        std::vector<uint32_t> Indices;
    };

private:
    Status ParseFooter();
    Status Fail(std::string what) const;

    std::string m_Name;
    ReaderLimits m_Limits;
    std::vector<uint8_t> m_Bytes;
    uint64_t m_Rows = 0;
    std::vector<ColumnInfo> m_Columns;
    std::vector<int32_t> m_ColumnLeaf; // per column, its first leaf
    std::vector<Leaf> m_Leaves;
    std::vector<RowGroup> m_RowGroups;
    DecodeBuffers m_Buffers;
};

// "UNCOMPRESSED" ... "LZ4_RAW" for the format's codec numbers, "BYTE_ARRAY" ... for physical types.
std::string CodecNumberName(int32_t codec);
std::string_view PhysicalTypeName(PhysicalType type);

} // namespace Tovin::Parquet

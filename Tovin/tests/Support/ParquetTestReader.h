#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Tovin::Testing {

// Reads back what the engine's Parquet writer writes (page v1, PLAIN, DELTA_BINARY_PACKED and BYTE_STREAM_SPLIT
// values, hybrid levels, optional
// scalars and three-level lists of doubles, the four codecs), so tests can check its files without an
// outside tool. Every malformed input throws std::runtime_error naming what is wrong.
struct ParquetCell {
    bool Null = true;
    int64_t Int = 0;
    double Double = 0.0;
    bool Bool = false;
    std::string Text;
    std::vector<double> List;
};

struct ParquetSchemaNode {
    std::string Name;
    int32_t Type = -1;          // physical type, -1 for groups
    int32_t Repetition = -1;    // 0 required, 1 optional, 2 repeated; -1 unset
    int32_t NumChildren = 0;
    int32_t ConvertedType = -1;
    int32_t LogicalType = 0;    // member id of the LogicalType union, 0 when absent
};

struct ParquetPageInfo {
    int32_t Type = -1;
    int32_t Encoding = -1; // of the values
    int32_t NumValues = 0;
    int32_t UncompressedSize = 0;
    int32_t CompressedSize = 0;
};

struct ParquetChunkInfo {
    std::vector<std::string> Path;
    int32_t Type = -1;
    int32_t Codec = -1;
    std::vector<int32_t> Encodings;
    int64_t NumValues = 0;
    int64_t DataPageOffset = 0;
    int64_t TotalCompressedSize = 0;
    int64_t TotalUncompressedSize = 0;
    std::optional<int64_t> NullCount;
    std::optional<std::string> MinValue; // PLAIN bytes
    std::optional<std::string> MaxValue;
    std::vector<ParquetPageInfo> Pages;
};

struct ParquetRowGroupInfo {
    int64_t NumRows = 0;
    std::vector<ParquetChunkInfo> Columns;
};

struct ParquetTestFile {
    std::vector<ParquetSchemaNode> Schema; // depth-first, the root first
    int64_t NumRows = 0;
    std::vector<ParquetRowGroupInfo> RowGroups;
    std::vector<std::pair<std::string, std::string>> KeyValues;
    std::string CreatedBy;
    bool HasColumnOrders = false;
    std::vector<std::string> ColumnNames;        // top-level fields
    std::vector<std::vector<ParquetCell>> Cells; // per column, one cell per row of the whole file

    // The column of that top-level name; throws when there is none.
    const std::vector<ParquetCell>& Column(const std::string& name) const;
};

ParquetTestFile ParseParquet(std::span<const uint8_t> bytes);
ParquetTestFile ReadParquetFile(const std::filesystem::path& path);

double PlainDouble(const std::string& bytes);
int64_t PlainInt64(const std::string& bytes);

} // namespace Tovin::Testing

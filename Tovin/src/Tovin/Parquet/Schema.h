#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tovin::Parquet {

enum class ColumnType : uint8_t {
    Int64,
    Double,
    Boolean,
    String,     // UTF-8 text
    DoubleList,     // fixed-size list of doubles, ListWidth values per row
    DoubleListList, // ListWidth inner lists of InnerWidth doubles per row
};

// DoubleList and DoubleListList.
inline bool IsListType(ColumnType type) { return type == ColumnType::DoubleList || type == ColumnType::DoubleListList; }

// Every field is optional (nullable).
struct Field {
    std::string Name;
    ColumnType Type = ColumnType::Int64;
    int32_t ListWidth = 0;  // lists only; 0 writes an empty list per row
    int32_t InnerWidth = 0; // DoubleListList only; 0 writes empty inner lists
};

struct Schema {
    std::vector<Field> Fields;
};

// Values as the file format numbers them.
enum class Codec : int32_t {
    Uncompressed = 0,
    Snappy = 1,
    Gzip = 2,
    Zstd = 6,
};

struct WriterOptions {
    Codec Compression = Codec::Uncompressed;
    int32_t CompressionLevel = 1;         // ZSTD only
    uint64_t MaxPageValueBytes = 1 << 20; // a page ends at the first row boundary past this many value bytes
};

struct KeyValue {
    std::string Key;
    std::string Value;
};

std::string_view ColumnTypeName(ColumnType type);

} // namespace Tovin::Parquet

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Tovin/Parquet/Schema.h"

namespace Tovin::Parquet {

// Physical types as the file format numbers them.
enum class PhysicalType : int32_t {
    Boolean = 0,
    Int32 = 1,
    Int64 = 2,
    Int96 = 3,
    Float = 4,
    Double = 5,
    ByteArray = 6,
    FixedLenByteArray = 7,
};

PhysicalType PhysicalTypeOf(ColumnType type);

// Encodings as the file format numbers them.
enum class Encoding : int32_t {
    Plain = 0,
    Rle = 3,
    DeltaBinaryPacked = 5,
    ByteStreamSplit = 9,
};

// How a column's values are encoded: integers as deltas, doubles split into byte streams, the rest PLAIN.
Encoding ValueEncodingOf(ColumnType type);

// What the footer says about one column chunk. The column's path comes from the schema.
struct ColumnChunkMetadata {
    int64_t NumValues = 0; // level entries, nulls and empty lists included
    int64_t TotalUncompressedSize = 0; // page headers included
    int64_t TotalCompressedSize = 0;
    int64_t DataPageOffset = 0;
    int64_t NullCount = 0;
    Codec Compression = Codec::Uncompressed; // the file's, or none where it did not make the chunk smaller
    Encoding ValueEncoding = Encoding::Plain;
    bool HasMinMax = false;
    std::string MinValue; // PLAIN bytes
    std::string MaxValue;
};

struct RowGroupMetadata {
    std::vector<ColumnChunkMetadata> Columns; // in schema order
    int64_t NumRows = 0;
};

struct DataPageHeader {
    int32_t UncompressedSize = 0;
    int32_t CompressedSize = 0;
    int32_t NumValues = 0; // level entries
    Encoding ValueEncoding = Encoding::Plain;
    bool HasLevels = true; // levels are RLE-encoded when present
};

void SerializePageHeader(const DataPageHeader& page, std::vector<uint8_t>& out);
// The footer's FileMetaData structure.
void SerializeFileMetadata(const Schema& schema, const std::vector<RowGroupMetadata>& rowGroups,
                           const std::vector<KeyValue>& keyValueMetadata, std::vector<uint8_t>& out);

} // namespace Tovin::Parquet

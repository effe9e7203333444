#pragma once

#include <cstdint>
#include <vector>

#include "Tovin/Parquet/ColumnView.h"
#include "Tovin/Parquet/FileMetadata.h"

namespace Tovin::Parquet {

class Compressor;

// The file position and the write call a column chunk needs of its file writer.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual bool Write(const void* data, size_t size) = 0; // false once a write failed
    virtual int64_t Position() const = 0;
};

// Turns one column of a row group into data pages (v1, hybrid-encoded levels, values in the encoding
// ValueEncodingOf gives) and the chunk's footer entry. A chunk of one page that the codec does not make
// smaller is stored uncompressed (the codec is the chunk's). Keeps its scratch buffers from chunk to chunk;
// one thread at a time.
class ColumnChunkWriter {
public:
    ColumnChunkWriter(const WriterOptions& options, Compressor& compressor) : m_Options(options), m_Compressor(compressor) {}

    // The column must already match the field and hold rows rows. False when the sink or codec failed.
    bool Write(const Field& field, const ColumnView& column, uint64_t rows, PageSink& sink, ColumnChunkMetadata& metadata);

private:
    bool WritePage(const ColumnView& column, uint64_t first, uint64_t count, bool wholeChunk, PageSink& sink,
                   ColumnChunkMetadata& metadata);
    // The page's values in the column's encoding: the PLAIN bytes, or m_EncodedValues.
    std::pair<const uint8_t*, size_t> EncodeValues(const ColumnView& column, const uint8_t* plain, size_t plainBytes);
    void BuildLevels(const ColumnView& column, uint64_t first, uint64_t count);
    void BuildNestedLevels(const ColumnView& column, uint64_t first, uint64_t count);
    // The page's PLAIN values: a span of the caller's memory when no row is null, else m_Values.
    std::pair<const uint8_t*, size_t> PlainValues(const ColumnView& column, uint64_t first, uint64_t count);
    uint64_t PageRows(const ColumnView& column, uint64_t first, uint64_t rows) const;

    const WriterOptions& m_Options;
    Compressor& m_Compressor;
    std::vector<uint8_t> m_RepetitionLevels;
    std::vector<uint8_t> m_DefinitionLevels;
    std::vector<uint8_t> m_EncodedLevels;
    std::vector<uint8_t> m_Values;
    std::vector<uint8_t> m_EncodedValues;
    std::vector<uint8_t> m_Compressed;
    std::vector<uint8_t> m_Header;
};

// Null count, minimum and maximum of a column chunk, as the footer stores them.
void ComputeStatistics(const ColumnView& column, uint64_t rows, ColumnChunkMetadata& metadata);

} // namespace Tovin::Parquet

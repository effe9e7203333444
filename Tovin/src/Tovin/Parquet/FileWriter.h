#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Tovin/Parquet/ColumnView.h"
#include "Tovin/Parquet/FileMetadata.h"
#include "Tovin/Parquet/OutputStream.h"
#include "Tovin/Parquet/Schema.h"
#include "Tovin/Parquet/Status.h"

namespace Tovin::Parquet {

class ColumnChunkWriter;
class Compressor;

// Writes one Parquet file. The bytes go to "<path>.partial" and only Close renames them onto the path,
// so a process killed while writing never leaves a file without footer under the path. One thread at a
// time.
class FileWriter {
public:
    FileWriter();
    ~FileWriter(); // an open writer is closed as Close does
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Creates or truncates "<path>.partial". A given stream stands for that file: the writer writes to it
    // instead of opening one (tests use it to inject failing sinks).
    Status Open(const std::filesystem::path& path, const Schema& schema, const WriterOptions& options = {},
                std::vector<KeyValue> keyValueMetadata = {}, std::unique_ptr<OutputStream> stream = nullptr);

    // Appends one row group, one column per schema field in schema order. The row count is the value count
    // of the first column that is not a list (else of the first list). A column that does not match its
    // field is refused before anything is written; a failed write fails the writer for good.
    Status WriteRowGroup(std::span<const ColumnView> columns);
    // The same table split into row groups of at most maxRowsPerGroup rows.
    Status WriteTable(std::span<const ColumnView> columns, uint64_t maxRowsPerGroup);

    // Writes the footer and renames the partial file onto the path, replacing an existing file. After a
    // failed write, removes the partial file instead and returns that failure.
    Status Close();
    // Removes the partial file; nothing is left at either path.
    void Abort();

    bool IsOpen() const { return m_State == State::Open; }
    const std::filesystem::path& Path() const { return m_Path; }

private:
    enum class State { Closed, Open, Failed };
    class StreamSink;

    Status CheckColumns(std::span<const ColumnView> columns, uint64_t& rows) const;
    Status WriteChecked(std::span<const ColumnView> columns, uint64_t first, uint64_t rows);
    Status StateError() const;
    void Release(bool removePartial);

    State m_State = State::Closed;
    std::filesystem::path m_Path;
    std::filesystem::path m_PartialPath;
    Schema m_Schema;
    WriterOptions m_Options;
    std::vector<KeyValue> m_KeyValueMetadata;
    std::vector<RowGroupMetadata> m_RowGroups;
    Status m_Failure;
    std::unique_ptr<StreamSink> m_Sink;
    std::unique_ptr<Compressor> m_Compressor;
    std::unique_ptr<ColumnChunkWriter> m_ChunkWriter;
    std::vector<ColumnView> m_Slices;
};

} // namespace Tovin::Parquet

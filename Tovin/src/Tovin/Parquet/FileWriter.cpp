/*
 * Turns checked column views into row groups in a partial file and finishes that file with a
 * footer. The state runs from Closed through Open to Closed again, with a detour to Failed once
 * output breaks. Bytes pass from the chunk writer into one shared sink, while the metadata of each
 * finished row group collects in memory until Close serializes it. Columns are checked in full
 * before their first byte is written, so a refused call leaves the writer usable, whereas a write
 * error sticks and makes Close discard the partial file.
 */
#include "Tovin/Parquet/FileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "Tovin/Parquet/Codecs.h"
#include "Tovin/Parquet/ColumnChunkWriter.h"
#include "Tovin/Parquet/Utf8.h"

namespace Tovin::Parquet {

namespace {
constexpr char kMagic[] = "PAR1";
}

// Counts the file position and keeps the first failure; every write after it is refused.
class FileWriter::StreamSink final : public PageSink {
public:
    StreamSink(std::unique_ptr<OutputStream> stream, std::filesystem::path path)
        : m_Stream(std::move(stream)), m_Path(std::move(path))
    {
    }

    bool Write(const void* data, size_t size) override
    {
        if (m_Error != 0)
            return false;
        // An empty write succeeds without reaching the stream, so the position stays put.
        if (size == 0)
            return true;
        m_Error = m_Stream->Write(data, size);
        if (m_Error != 0)
            return false;
        // Advances only after a successful write. The leading magic counts too, so the first
        // column chunk starts at position 4.
        m_Position += static_cast<int64_t>(size);
        return true;
    }
    int64_t Position() const override { return m_Position; }

    int Close()
    {
        // FileWriter::Close closes the sink and Release closes it again; the second call finds no
        // stream and reports 0.
        if (!m_Stream)
            return 0;
        int error = m_Stream->Close();
        m_Stream.reset();
        // An earlier write error wins over the close error, so ErrorMessage names the first cause.
        if (m_Error == 0)
            m_Error = error;
        return error;
    }
    std::string ErrorMessage() const
    {
        return fmt::format("write to '{}' failed: {}", m_Path.string(), std::strerror(m_Error));
    }
    bool Failed() const { return m_Error != 0; }

private:
    std::unique_ptr<OutputStream> m_Stream;
    std::filesystem::path m_Path;
    int64_t m_Position = 0;
    int m_Error = 0;
};

// Defined here rather than in the header, where the types held by the unique_ptr members are only
// declared.
FileWriter::FileWriter() = default;

FileWriter::~FileWriter()
{
    // Also covers a failed writer, whose partial file Close removes. The returned status is
    // dropped, so a caller who needs the outcome must call Close itself.
    if (m_State != State::Closed)
        Close();
}

Status FileWriter::Open(const std::filesystem::path& path, const Schema& schema, const WriterOptions& options,
                        std::vector<KeyValue> keyValueMetadata, std::unique_ptr<OutputStream> stream)
{
    // A failed writer is refused here as well; Close or Abort must bring it back to Closed first.
    if (m_State != State::Closed)
        return Status::Error(fmt::format("writer for '{}' is already open", m_Path.string()));
    if (!IsCodecAvailable(options.Compression))
        return Status::Error(fmt::format("codec {} is not available", CodecName(options.Compression)));
    for (const Field& field : schema.Fields)
        if (IsListType(field.Type) && (field.ListWidth < 0 || field.InnerWidth < 0))
            return Status::Error(fmt::format("field '{}': list width {} is negative", field.Name,
                                             std::min(field.ListWidth, field.InnerWidth)));

    std::error_code ignored;
    // Caught now because the rename in Close would otherwise fail only after all data was written.
    // A path that does not exist yet gives false and passes.
    if (std::filesystem::is_directory(path, ignored))
        return Status::Error(fmt::format("could not open '{}': {}", path.string(), std::strerror(EISDIR)));
    std::filesystem::path partial = path;
    // Appends to the file name, so "a/t.parquet" becomes "a/t.parquet.partial" in the same
    // directory.
    partial += ".partial";
    if (!stream) {
        int error = 0;
        stream = FileOutputStream::Open(partial, error);
        if (!stream)
            return Status::Error(fmt::format("could not open '{}': {}", partial.string(), std::strerror(error)));
    }
    // Members change only from here on, so every refusal above leaves the writer closed.
    m_Path = path;
    m_PartialPath = partial;
    m_Schema = schema;
    m_Options = options;
    m_KeyValueMetadata = std::move(keyValueMetadata);
    m_RowGroups.clear();
    m_Failure = {};
    m_Sink = std::make_unique<StreamSink>(std::move(stream), partial);
    m_Compressor = std::make_unique<Compressor>(options.Compression, options.CompressionLevel);
    m_ChunkWriter = std::make_unique<ColumnChunkWriter>(m_Options, *m_Compressor);
    m_State = State::Open;
    // Writes 4 bytes because the array holds a fifth, the terminating zero. On failure the writer
    // is left Failed, not Closed, and keeps its sink until Close, Abort or the destructor releases
    // it.
    if (!m_Sink->Write(kMagic, 4)) {
        m_State = State::Failed;
        m_Failure = Status::Error(m_Sink->ErrorMessage());
        return m_Failure;
    }
    return Status::Success();
}

Status FileWriter::StateError() const
{
    // Repeats the stored failure, so later calls still report the root cause instead of a generic
    // state message.
    if (m_State == State::Failed)
        return m_Failure;
    return Status::Error(fmt::format("writer for '{}' is closed", m_Path.string()));
}

Status FileWriter::CheckColumns(std::span<const ColumnView> columns, uint64_t& rows) const
{
    const std::vector<Field>& fields = m_Schema.Fields;
    if (columns.size() != fields.size())
        return Status::Error(fmt::format("row group has {} columns, schema has {}", columns.size(), fields.size()));

    rows = 0;
    const ColumnView* rowSource = nullptr;
    // A plain column is preferred because it has one value per row, while a list's row count must
    // be derived from its width. With no columns at all, rows stays 0.
    for (const ColumnView& column : columns)
        if (!IsListType(column.Type)) {
            rowSource = &column;
            break;
        }
    if (!rowSource && !columns.empty())
        rowSource = &columns.front();
    if (rowSource)
        rows = rowSource->ImpliedRows();

    for (size_t i = 0; i < columns.size(); ++i) {
        const Field& field = fields[i];
        const ColumnView& column = columns[i];
        if (column.Type != field.Type)
            return Status::Error(fmt::format("column '{}': {} expected, {} given", field.Name, ColumnTypeName(field.Type),
                                             ColumnTypeName(column.Type)));
        if (IsListType(field.Type)) {
            const bool nested = field.Type == ColumnType::DoubleListList;
            if (column.ListWidth != field.ListWidth || (nested && column.InnerWidth != field.InnerWidth))
                return Status::Error(fmt::format("column '{}': list width {} given, schema has {}", field.Name,
                                                 nested && column.ListWidth == field.ListWidth ? column.InnerWidth : column.ListWidth,
                                                 nested && column.ListWidth == field.ListWidth ? field.InnerWidth : field.ListWidth));
            // A list column of width 3 over 100 rows must bring exactly 300 values.
            uint64_t expected = rows * column.RowWidth();
            if (column.ValueCount() != expected)
                return Status::Error(fmt::format("column '{}': {} values, {} expected for {} rows of width {}", field.Name,
                                                 column.ValueCount(), expected, rows, field.ListWidth));
        } else if (column.ValueCount() != rows) {
            return Status::Error(
                fmt::format("column '{}': {} values, {} expected for {} rows", field.Name, column.ValueCount(), rows, rows));
        }
        // An empty validity is accepted for any row count.
        if (!column.Validity.empty() && column.Validity.size() != rows)
            return Status::Error(fmt::format("column '{}': validity of {} entries for {} rows", field.Name,
                                             column.Validity.size(), rows));
        if (field.Type == ColumnType::String)
            for (uint64_t r = 0; r < rows; ++r)
                if (column.IsValid(r) && !IsValidUtf8(column.Strings[r]))
                    return Status::Error(fmt::format("column '{}': value in row {} is not valid UTF-8", field.Name, r));
    }
    return Status::Success();
}

// Expects columns that already passed CheckColumns, with first + rows inside the checked row
// count.
Status FileWriter::WriteChecked(std::span<const ColumnView> columns, uint64_t first, uint64_t rows)
{
    RowGroupMetadata group;
    group.NumRows = static_cast<int64_t>(rows);
    group.Columns.resize(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        ColumnView slice = columns[i].Slice(first, rows);
        if (m_ChunkWriter->Write(m_Schema.Fields[i], slice, rows, *m_Sink, group.Columns[i]))
            continue;
        m_State = State::Failed;
        // The chunk writer reports only success or failure, so a healthy sink is what tells a
        // compression failure from an output failure.
        if (m_Sink->Failed())
            m_Failure = Status::Error(m_Sink->ErrorMessage());
        else
            m_Failure = Status::Error(fmt::format("compressing column '{}' with {} failed for '{}'", m_Schema.Fields[i].Name,
                                                  CodecName(m_Options.Compression), m_PartialPath.string()));
        return m_Failure;
    }
    // Reached only when all columns are written, so the footer never lists a half-written group.
    m_RowGroups.push_back(std::move(group));
    return Status::Success();
}

Status FileWriter::WriteRowGroup(std::span<const ColumnView> columns)
{
    if (m_State != State::Open)
        return StateError();
    uint64_t rows = 0;
    Status checked = CheckColumns(columns, rows);
    // Zero rows return success here and add no row group.
    if (!checked || rows == 0)
        return checked;
    return WriteChecked(columns, 0, rows);
}

Status FileWriter::WriteTable(std::span<const ColumnView> columns, uint64_t maxRowsPerGroup)
{
    if (m_State != State::Open)
        return StateError();
    // A step of 0 would keep the loop below from ever advancing.
    if (maxRowsPerGroup == 0)
        return Status::Error(fmt::format("writer for '{}': row groups of 0 rows", m_Path.string()));
    uint64_t rows = 0;
    // Checks the whole table once, so a mismatch in its last rows is found before the first group
    // is written.
    Status checked = CheckColumns(columns, rows);
    if (!checked)
        return checked;
    // 25 rows with a maximum of 10 give groups of 10, 10 and 5.
    for (uint64_t first = 0; first < rows; first += maxRowsPerGroup) {
        Status written = WriteChecked(columns, first, std::min(maxRowsPerGroup, rows - first));
        if (!written)
            return written;
    }
    return Status::Success();
}

Status FileWriter::Close()
{
    if (m_State == State::Closed)
        return StateError();
    if (m_State == State::Open) {
        std::vector<uint8_t> footer;
        SerializeFileMetadata(m_Schema, m_RowGroups, m_KeyValueMetadata, footer);
        uint32_t length = static_cast<uint32_t>(footer.size());
        // The footer length goes out lowest byte first, whatever the machine's byte order: 300
        // becomes 44, 1, 0, 0. The closing magic follows it.
        uint8_t tail[8] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                           static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24), 'P', 'A', 'R', '1'};
        bool written = m_Sink->Write(footer.data(), footer.size()) && m_Sink->Write(tail, sizeof(tail));
        // Closed before the check below, so an error that surfaces only on closing also prevents
        // the rename.
        m_Sink->Close();
        if (!written || m_Sink->Failed()) {
            m_State = State::Failed;
            m_Failure = Status::Error(m_Sink->ErrorMessage());
        }
    }
    if (m_State == State::Failed) {
        Status failure = m_Failure;
        Release(true);
        return failure;
    }
    std::error_code error;
    // Runs only once the footer is written and the stream closed, so the final path receives a
    // complete file.
    std::filesystem::rename(m_PartialPath, m_Path, error);
    if (error) {
        Status failure = Status::Error(
            fmt::format("could not rename '{}' to '{}': {}", m_PartialPath.string(), m_Path.string(), error.message()));
        Release(true);
        return failure;
    }
    Release(false);
    return Status::Success();
}

void FileWriter::Abort()
{
    if (m_State != State::Closed)
        Release(true);
}

void FileWriter::Release(bool removePartial)
{
    // Closes the stream before the removal, since some platforms refuse to delete an open file.
    // The paths and m_Failure are kept, which lets StateError still name the file.
    if (m_Sink)
        m_Sink->Close();
    if (removePartial) {
        std::error_code ignored;
        std::filesystem::remove(m_PartialPath, ignored);
    }
    m_Sink.reset();
    // Goes before the compressor it was constructed with.
    m_ChunkWriter.reset();
    m_Compressor.reset();
    m_RowGroups.clear();
    m_RowGroups.shrink_to_fit();
    m_State = State::Closed;
}

} // namespace Tovin::Parquet

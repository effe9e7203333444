/*
 * Checks batches of recorded rows and writes each accepted one to the current data file.
 * WriteBatch runs CheckBatch, opens a file through OpenDataFile when none is open, and hands the
 * columns over as views. The first accepted batch fixes the action and observation widths, which
 * go into the schema of each file opened here, so later batches must match them. The running row
 * index moves on only after a successful write. CloseDataFile drops the current file, and the next
 * accepted batch opens another one, named from m_FileCounter.
 */
#include <system_error>

#include <fmt/format.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Parquet/Codecs.h"
#include "Tovin/Parquet/FileWriter.h"
#include "Tovin/Recording/DatasetSchema.h"
#include "Tovin/Recording/Writers/ParquetWriter.h"

// The data files of a session: data/chunk-NNN/file-NNN.parquet, one row group per batch. Worker thread.
namespace Tovin::Data {

namespace {
// Whether offsets describe rows rows of lists inside values: rows + 1 entries, never decreasing, within
// the values.
bool OffsetsFit(const std::vector<int32_t>& offsets, size_t rows, size_t values)
{
    // The size test comes first: it guarantees at least one entry, so front() and back() are valid
    // even for zero rows.
    if (offsets.size() != rows + 1 || offsets.front() < 0)
        return false;
    for (size_t r = 0; r < rows; ++r)
        if (offsets[r + 1] < offsets[r])
            return false;
    // The offsets never decrease and start at zero or above, so checking the last one bounds them
    // all. For two rows, 0, 3, 6 fits six values but not five.
    return size_t(offsets.back()) <= values;
}

int32_t Width(const std::vector<int32_t>& offsets, size_t row) { return offsets[row + 1] - offsets[row]; }

// Used only in the refusal message, where the offsets may be malformed; -1 stands for no first
// row.
int32_t FirstStep(const std::vector<int32_t>& offsets) { return offsets.size() >= 2 ? offsets[1] - offsets[0] : -1; }
} // namespace

std::filesystem::path ParquetWriter::MakeChunkDirectoryPath(int32_t chunk) const
{
    // The number is padded to at least three digits: 7 gives chunk-007 and 1000 gives chunk-1000.
    return m_State.SessionDirectory / "data" / fmt::format("chunk-{:03d}", chunk);
}

std::optional<std::string> ParquetWriter::CheckBatch(const TimeSliceBuffer& buffer, int32_t& actionWidth,
                                                     int32_t& observationWidth) const
{
    // There must be at least one row, since the widths are read from row 0; WriteBatch returns
    // early on an empty batch.
    const size_t rows = buffer.EntityIDs.size();
    // The arrays may be longer than the row count, which EntityIDs sets; WriteBatch passes on only
    // the first rows entries.
    const bool perRowArrays = buffer.EpisodeIndices.size() >= rows && buffer.FrameIndices.size() >= rows &&
                              buffer.Timestamps.size() >= rows && buffer.TaskIndices.size() >= rows;
    if (!perRowArrays || !OffsetsFit(buffer.ActionOffsets, rows, buffer.Actions.size()) ||
        !OffsetsFit(buffer.ObservationOffsets, rows, buffer.Observations.size()))
        return fmt::format("ParquetWriter: Invalid action/state offsets (rows={}, actionDim={}, obsDim={})", rows,
                           FirstStep(buffer.ActionOffsets), FirstStep(buffer.ObservationOffsets));

    actionWidth = Width(buffer.ActionOffsets, 0);
    observationWidth = Width(buffer.ObservationOffsets, 0);
    const auto refusal = [&](size_t row, int64_t otherEntity, int32_t otherAction, int32_t otherState) {
        return fmt::format("ParquetWriter: Batch of {} rows refused: entity {} has {} action and {} state values, "
                           "entity {} has {} and {}",
                           rows, buffer.EntityIDs[row], Width(buffer.ActionOffsets, row),
                           Width(buffer.ObservationOffsets, row), otherEntity, otherAction, otherState);
    };
    // Each row is compared with row 0, because a list column is written with a single width for
    // the whole batch.
    for (size_t r = 1; r < rows; ++r)
        if (Width(buffer.ActionOffsets, r) != actionWidth || Width(buffer.ObservationOffsets, r) != observationWidth)
            return refusal(0, buffer.EntityIDs[r], Width(buffer.ActionOffsets, r), Width(buffer.ObservationOffsets, r));
    // A negative m_ActionWidth means no batch has been accepted yet. Afterwards m_WidthEntity
    // names the entity that set the widths, for the message.
    if (m_ActionWidth >= 0 && (actionWidth != m_ActionWidth || observationWidth != m_ObservationWidth))
        return refusal(0, m_WidthEntity, m_ActionWidth, m_ObservationWidth);
    return std::nullopt;
}

uint64_t ParquetWriter::WriteBatch(const TimeSliceBuffer& buffer)
{
    TV_CORE_INFO_TAG("ParquetWriter", "Writing Batch To Disk.");
    const size_t rows = buffer.EntityIDs.size();
    if (rows == 0)
        return 0;
    int32_t actionWidth = 0, observationWidth = 0;
    if (std::optional<std::string> refusal = CheckBatch(buffer, actionWidth, observationWidth)) {
        // The same refusal would repeat for every batch: it is logged when it changes, and counted.
        ++m_RefusedBatches;
        if (*refusal != m_LastRefusal) {
            TV_CORE_ERROR("{}", *refusal);
            m_LastRefusal = std::move(*refusal);
        }
        return 0;
    }
    // Adopted before the file is opened, because OpenDataFile builds the schema from these widths.
    if (m_ActionWidth < 0) {
        m_ActionWidth = actionWidth;
        m_ObservationWidth = observationWidth;
        m_WidthEntity = buffer.EntityIDs[0];
    }
    // When opening fails the batch is not written and m_File stays null, so the next batch tries
    // again.
    if (!m_File && !OpenDataFile())
        return 0;

    if (m_ScratchIndex.capacity() < rows) {
        TV_CORE_WARN("ParquetWriter: Resizing Scratch Buffer in Hot Path! ({} -> {})", m_ScratchIndex.capacity(), rows);
        // Reserving twice the need keeps slowly growing batches from reallocating each time: 100
        // rows reserve 200, which also covers a later batch of 150.
        m_ScratchIndex.reserve(2 * rows);
    }
    m_ScratchIndex.resize(rows);
    // The index continues across batches and files: after 500 written rows, a batch of three gets
    // 500, 501 and 502.
    for (size_t i = 0; i < rows; ++i)
        m_ScratchIndex[i] = int64_t(m_RowIndex + i);

    // Every column reads the batch's own memory.
    const auto perRow = [rows](const auto& values) { return std::span(values.data(), rows); };
    const auto list = [rows](const std::vector<double>& values, const std::vector<int32_t>& offsets) {
        // The offsets need not start at zero: 6, 9, 12 for two rows gives the six values from
        // position 6.
        return std::span(values.data() + offsets.front(), size_t(offsets[rows] - offsets.front()));
    };
    const Parquet::ColumnView columns[] = {
        Parquet::ColumnView::Int64(m_ScratchIndex),
        Parquet::ColumnView::Int64(perRow(buffer.EntityIDs)),
        Parquet::ColumnView::Double(perRow(buffer.Timestamps)),
        Parquet::ColumnView::Int64(perRow(buffer.EpisodeIndices)),
        Parquet::ColumnView::Int64(perRow(buffer.FrameIndices)),
        Parquet::ColumnView::Int64(perRow(buffer.TaskIndices)),
        Parquet::ColumnView::DoubleList(list(buffer.Actions, buffer.ActionOffsets), m_ActionWidth),
        Parquet::ColumnView::DoubleList(list(buffer.Observations, buffer.ObservationOffsets), m_ObservationWidth),
    };
    const Parquet::Status status = m_File->WriteRowGroup(columns);
    if (!status) {
        TV_CORE_ERROR("Parquet WriteTable Failed: {0}", status.Message);
        // m_RowIndex is left alone, so the next batch takes the same index values.
        return 0;
    }
    m_RowIndex += rows;
    return rows;
}

bool ParquetWriter::OpenDataFile()
{
    const uint32_t perChunk = m_Config.FilesPerChunk;
    // FilesPerChunk must not be zero here. With 100 files per chunk, counter 205 gives
    // chunk-002/file-005.parquet.
    const int32_t chunk = int32_t(uint32_t(m_FileCounter) / perChunk);
    if (chunk != m_LastChunk) {
        std::lock_guard lock(m_StatsMutex);
        // Set before the directory is made, so it names the chunk last tried even if that fails. A
        // failure here is only logged; the open below decides the result.
        m_LastChunk = chunk;
        std::error_code error;
        std::filesystem::create_directories(MakeChunkDirectoryPath(chunk), error);
        if (error)
            TV_CORE_ERROR("Failed to create chunk directory! Error: {0}", error.message());
    }
    const std::filesystem::path path =
        MakeChunkDirectoryPath(chunk) / fmt::format("file-{:03d}.parquet", uint32_t(m_FileCounter) % perChunk);

    Parquet::WriterOptions options;
    using Parquet::Codec;
    // The codecs are tried in a fixed order, Zstd, Snappy, Gzip, and recording goes on
    // uncompressed if none is available.
    if (Parquet::IsCodecAvailable(Codec::Zstd)) {
        options.Compression = Codec::Zstd;
        options.CompressionLevel = 1;
        TV_CONSOLE_LOG_INFO("ParquetWriter: Using ZSTD compression.");
    } else if (Parquet::IsCodecAvailable(Codec::Snappy)) {
        options.Compression = Codec::Snappy;
        TV_CONSOLE_LOG_INFO("ParquetWriter: ZSTD not available! Falling back SNAPPY.");
    } else if (Parquet::IsCodecAvailable(Codec::Gzip)) {
        options.Compression = Codec::Gzip;
        TV_CORE_WARN("ParquetWriter: ZSTD & SNAPPY compression not available! Falling back to GZIP.");
    } else {
        options.Compression = Codec::Uncompressed;
        TV_CORE_WARN("ParquetWriter: ZSTD, SNAPPY & GZIP compression not available! Falling back to UNCOMPRESSED.");
    }

    // Held locally until Open succeeds, so a failed open never leaves a half-opened file in
    // m_File.
    auto file = std::make_unique<Parquet::FileWriter>();
    const Parquet::Status status = file->Open(path, DataFileSchema(m_IdColumn, m_ActionWidth, m_ObservationWidth), options);
    if (!status) {
        TV_CORE_ERROR("Failed to open file: {0} ({1})", path.string(), status.Message);
        return false;
    }
    m_File = std::move(file);
    return true;
}

void ParquetWriter::CloseDataFile(bool reportFailure)
{
    if (!m_File)
        return;
    const Parquet::Status status = m_File->Close();
    if (!status && reportFailure)
        TV_CORE_ERROR("ParquetWriter: Failed to close data file {}: {}", m_File->Path().string(), status.Message);
    // Dropped even when Close fails, so the writer does not go on with a file in an unknown state.
    // With reportFailure false, the failure passes silently.
    m_File.reset();
}

} // namespace Tovin::Data

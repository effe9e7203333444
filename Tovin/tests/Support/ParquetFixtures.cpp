/*
 * Fills column vectors with deterministic rows for three dataset tables and offers them as Parquet
 * column views with a schema. Make builds the vectors, Schema takes its definition from the
 * recording code, and Columns lists the views in an order that has to line up with that schema.
 */
#include "Support/ParquetFixtures.h"

#include <cstdlib>

#include "Tovin/Recording/DatasetSchema.h"

namespace Tovin::Testing {

using Parquet::ColumnView;

std::filesystem::path ParquetOutputDirectory()
{
    const char* root = std::getenv("TV_TEST_OUTPUT_DIR");
    // A variable that is set but empty counts as unset.
    std::filesystem::path directory = root && *root ? std::filesystem::path(root)
                                                    : std::filesystem::temp_directory_path() / "tovin-test-output";
    directory /= "parquet";
    std::filesystem::create_directories(directory);
    return directory;
}

DataRows DataRows::Make(uint64_t rows, int32_t actionWidth, int32_t observationWidth, int64_t firstIndex)
{
    DataRows data;
    data.ActionWidth = actionWidth;
    data.ObservationWidth = observationWidth;
    for (uint64_t r = 0; r < rows; ++r) {
        // Everything in a row follows from this index, so a second file can continue the first.
        // Index 100 gives robot 1001, episode 1 and frame 0.
        int64_t index = firstIndex + static_cast<int64_t>(r);
        data.Index.push_back(index);
        data.RobotIds.push_back(1000 + index % 3);
        data.Episodes.push_back(index / 100);
        data.Frames.push_back(index % 100);
        data.Tasks.push_back(index % 2);
        // Time restarts with each episode of 100 frames: frame 45 is at 1.5.
        data.Timestamps.push_back(static_cast<double>(index % 100) / 30.0);
        // Values lie row after row, action k of row r at r * actionWidth + k. For index 4 and k 2
        // the action is 1.02 and the observation 0.96.
        for (int32_t k = 0; k < actionWidth; ++k)
            data.Actions.push_back(static_cast<double>(index) * 0.5 + k * 0.01 - 1.0);
        for (int32_t k = 0; k < observationWidth; ++k)
            data.Observations.push_back(static_cast<double>(index) * 0.25 - k * 0.02);
    }
    return data;
}

// The widths must still be those given to Make, since they set the list length here and in
// Columns.
Parquet::Schema DataRows::Schema() const { return Data::DataFileSchema("robot_id", ActionWidth, ObservationWidth); }

std::vector<ColumnView> DataRows::Columns() const
{
    return {ColumnView::Int64(Index),
            ColumnView::Int64(RobotIds),
            ColumnView::Double(Timestamps),
            ColumnView::Int64(Episodes),
            ColumnView::Int64(Frames),
            ColumnView::Int64(Tasks),
            ColumnView::DoubleList(Actions, ActionWidth),
            ColumnView::DoubleList(Observations, ObservationWidth)};
}

EpisodeRows EpisodeRows::Make(uint64_t rows)
{
    EpisodeRows data;
    int64_t offset = 0;
    for (uint64_t r = 0; r < rows; ++r) {
        // Lengths cycle through 50 to 54, and From and To form adjoining ranges with the end
        // excluded: 0 to 50, 50 to 101, 101 to 153.
        int64_t length = 50 + static_cast<int64_t>(r % 5);
        data.Episode.push_back(static_cast<int64_t>(r));
        // Forty files to a chunk: row 85 is chunk 2, file 5.
        data.Chunk.push_back(static_cast<int64_t>(r / 40));
        data.File.push_back(static_cast<int64_t>(r % 40));
        data.Length.push_back(length);
        data.Success.push_back(r % 3 != 0);
        data.From.push_back(offset);
        data.To.push_back(offset + length);
        offset += length;
        data.VideoValid.push_back(r % 7 != 0);
        // Rows marked as having no video still get values, which keeps the video vectors aligned
        // with the row number.
        data.VideoChunk.push_back(static_cast<int64_t>(r / 40));
        data.VideoFile.push_back(0);
        data.VideoFrom.push_back(static_cast<double>(r) * 2.0);
        data.VideoTo.push_back(static_cast<double>(r) * 2.0 + 1.5);
    }
    return data;
}

Parquet::Schema EpisodeRows::Schema() { return Data::EpisodesSchema({"front"}); }

std::vector<ColumnView> EpisodeRows::Columns() const
{
    // Chunk and File each stand twice because the table has two chunk and file pairs, which hold
    // equal numbers here.
    return {ColumnView::Int64(Episode),
            ColumnView::Int64(Chunk),
            ColumnView::Int64(File),
            ColumnView::Int64(Chunk),
            ColumnView::Int64(File),
            ColumnView::Int64(Length),
            ColumnView::Boolean(Success),
            ColumnView::Int64(From),
            ColumnView::Int64(To),
            ColumnView::Int64(VideoChunk, VideoValid),
            ColumnView::Int64(VideoFile, VideoValid),
            ColumnView::Double(VideoFrom, VideoValid),
            ColumnView::Double(VideoTo, VideoValid)};
}

TaskRows TaskRows::Make(std::vector<std::string> texts)
{
    TaskRows data;
    data.Text = std::move(texts);
    // The views point into data.Text, so they are made after the move and Text must not change
    // later. Moving the struct keeps them valid, while a copy's views would still refer to the
    // source's strings.
    for (size_t i = 0; i < data.Text.size(); ++i) {
        data.Index.push_back(static_cast<int64_t>(i));
        data.Views.push_back(data.Text[i]);
    }
    return data;
}

Parquet::Schema TaskRows::Schema() { return Data::TasksSchema(); }

std::vector<ColumnView> TaskRows::Columns() const { return {ColumnView::Int64(Index), ColumnView::String(Views)}; }

const std::string& PandasMetadata() { return Data::PandasMetadata(); }

} // namespace Tovin::Testing

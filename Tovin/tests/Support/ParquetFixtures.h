#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/Parquet/ColumnView.h"
#include "Tovin/Parquet/Schema.h"

namespace Tovin::Testing {

// Where Parquet tests leave the files they wrote for a person or a dataset tool to open:
// $TV_TEST_OUTPUT_DIR/parquet, else a "tovin-test-output/parquet" folder in the system temp folder.
std::filesystem::path ParquetOutputDirectory();

// A recording data file's rows as the recorder holds them: eight columns, id column "robot_id".
struct DataRows {
    int32_t ActionWidth = 7;
    int32_t ObservationWidth = 12;
    std::vector<int64_t> Index, RobotIds, Episodes, Frames, Tasks;
    std::vector<double> Timestamps, Actions, Observations;

    // Deterministic values: index from firstIndex, action value k of row r = (index r) * 0.5 + k * 0.01 - 1.
    static DataRows Make(uint64_t rows, int32_t actionWidth = 7, int32_t observationWidth = 12, int64_t firstIndex = 0);
    Parquet::Schema Schema() const;
    std::vector<Parquet::ColumnView> Columns() const;
};

// The episodes metadata table: nine columns, then the four video columns of camera "front", whose cells
// are null in every seventh row; "success" is false in every third row.
struct EpisodeRows {
    std::vector<int64_t> Episode, Chunk, File, Length, From, To, VideoChunk, VideoFile;
    std::vector<uint8_t> Success, VideoValid;
    std::vector<double> VideoFrom, VideoTo;

    static EpisodeRows Make(uint64_t rows);
    static Parquet::Schema Schema();
    std::vector<Parquet::ColumnView> Columns() const;
};

// The tasks table with its "pandas" schema metadata.
struct TaskRows {
    std::vector<int64_t> Index;
    std::vector<std::string> Text;
    std::vector<std::string_view> Views;

    static TaskRows Make(std::vector<std::string> texts);
    static Parquet::Schema Schema();
    std::vector<Parquet::ColumnView> Columns() const;
};

// The 452-character pandas description of the tasks table (the recording writer's).
const std::string& PandasMetadata();

} // namespace Tovin::Testing

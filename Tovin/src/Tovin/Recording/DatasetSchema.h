#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/Parquet/Schema.h"
#include "Tovin/Scene/ObserverConfig.h"

namespace Tovin::Data {

// The tables of a recording session's dataset, defined once for the writer, its tests and benchmarks.

// The id column of the data files and the type key of info.json, by record mode ("robot_id", "robot_type"
// for RobotArm; "sim_", "drone_", else "entity_").
std::string IdColumnName(DataRecordMode mode);
std::string TypeKeyName(DataRecordMode mode);

// data/chunk-NNN/file-NNN.parquet: index, the id column, timestamp, episode, frame and task indices, then the
// "action" and "observation.state" lists of the given widths.
Parquet::Schema DataFileSchema(std::string_view idColumn, int32_t actionWidth, int32_t observationWidth);

// meta/episodes/chunk-NNN/file-000.parquet: nine columns, then four per camera
// ("videos/observation.images.<name>/chunk_index", file_index, from_timestamp, to_timestamp).
Parquet::Schema EpisodesSchema(const std::vector<std::string>& cameraNames);

// meta/tasks.parquet: "task_index" and the task text "__index_level_0__".
Parquet::Schema TasksSchema();
// The tasks table's "pandas" schema metadata: the frame's index is the task text (452 characters).
const std::string& PandasMetadata();

} // namespace Tovin::Data

/*
 * Defines the column layout of the dataset's data, episodes and tasks tables, plus the pandas
 * metadata that goes with the tasks table. Each function builds its result from its arguments
 * alone, so code that calls with the same arguments agrees on names, types and order. Column names
 * are part of the stored format: renaming one changes what readers of the files must look for.
 */
#include "Tovin/Recording/DatasetSchema.h"

namespace Tovin::Data {

using Parquet::ColumnType;

namespace {
std::string Prefix(DataRecordMode mode)
{
    switch (mode) {
    case DataRecordMode::RobotArm: return "robot";
    case DataRecordMode::MujocoFull: return "sim";
    case DataRecordMode::Drone: return "drone";
    }
    // Covers any mode without a case of its own.
    return "entity";
}
} // namespace

std::string IdColumnName(DataRecordMode mode) { return Prefix(mode) + "_id"; }
std::string TypeKeyName(DataRecordMode mode) { return Prefix(mode) + "_type"; }

Parquet::Schema DataFileSchema(std::string_view idColumn, int32_t actionWidth, int32_t observationWidth)
{
    // The lists carry their width as a third value; the other columns hold one value per row.
    return {{{"index", ColumnType::Int64},
             {std::string(idColumn), ColumnType::Int64},
             {"timestamp", ColumnType::Double},
             {"episode_index", ColumnType::Int64},
             {"frame_index", ColumnType::Int64},
             {"task_index", ColumnType::Int64},
             {"action", ColumnType::DoubleList, actionWidth},
             {"observation.state", ColumnType::DoubleList, observationWidth}}};
}

Parquet::Schema EpisodesSchema(const std::vector<std::string>& cameraNames)
{
    // The slashes are part of flat column names, not nested groups. Two cameras give 9 + 2 * 4 =
    // 17 columns.
    Parquet::Schema schema{{{"episode_index", ColumnType::Int64},
                            {"chunk_index", ColumnType::Int64},
                            {"file_index", ColumnType::Int64},
                            {"data/chunk_index", ColumnType::Int64},
                            {"data/file_index", ColumnType::Int64},
                            {"length", ColumnType::Int64},
                            {"success", ColumnType::Boolean},
                            {"dataset_from_index", ColumnType::Int64},
                            {"dataset_to_index", ColumnType::Int64}}};
    for (const std::string& name : cameraNames) {
        // A camera called "front" yields "videos/observation.images.front/chunk_index" and three
        // more. Camera names must differ, or column names would repeat.
        const std::string video = "videos/observation.images." + name + "/";
        schema.Fields.push_back({video + "chunk_index", ColumnType::Int64});
        schema.Fields.push_back({video + "file_index", ColumnType::Int64});
        schema.Fields.push_back({video + "from_timestamp", ColumnType::Double});
        schema.Fields.push_back({video + "to_timestamp", ColumnType::Double});
    }
    return schema;
}

Parquet::Schema TasksSchema()
{
    // "__index_level_0__" is the name pandas gives an unnamed index when it stores it as a column.
    return {{{"task_index", ColumnType::Int64}, {"__index_level_0__", ColumnType::String}}};
}

const std::string& PandasMetadata()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The pieces join with nothing between them. The column names and types repeat those of
    // TasksSchema and must change with it; index_columns makes pandas restore the task text as the
    // index.
    static const std::string s_Text =
        R"({"index_columns":["__index_level_0__"],"column_indexes":[{"name":null,"field_name":null,)"
        R"("pandas_type":"unicode","numpy_type":"object","metadata":{"encoding":"UTF-8"}}],"columns":[)"
        R"({"name":"task_index","field_name":"task_index","pandas_type":"int64","numpy_type":"int64","metadata":null},)"
        R"({"name":"__index_level_0__","field_name":"__index_level_0__","pandas_type":"unicode","numpy_type":"object",)"
        R"("metadata":{"encoding":"UTF-8"}}],"pandas_version":"1.5.0"})";
    return s_Text;
}

} // namespace Tovin::Data

#include "Tovin/Recording/Writers/DatasetMetadata.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>

#include <fmt/format.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Parquet/FileWriter.h"
#include "Tovin/Recording/DatasetSchema.h"
#include "Tovin/Recording/Writers/JsonText.h"

namespace Tovin::Data {

namespace {

// The flush comes before the stream state is read, so a write that fails only when the buffer
// empties still gives false. A failed open also ends here, because the output and the flush then
// do nothing but leave the stream failed.
bool WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

// Matches by exact key and returns the first hit, or null when the episode has no video for that
// camera. The pointer refers into the record, so it lives only as long as the record's Videos stay
// unchanged.
const EpisodeVideoInfo* FindVideo(const EpisodeRecord& record, const std::string& key)
{
    for (const EpisodeVideoInfo& video : record.Videos)
        if (video.Key == key)
            return &video;
    return nullptr;
}

// Builds a JSON array of strings; the separator carries the opening quote, so names a and b give
// ["a", "b"] and an empty list gives [].
std::string NameList(const std::vector<std::string>& names)
{
    std::string out = "[";
    for (size_t i = 0; i < names.size(); ++i)
        out += (i ? ", \"" : "\"") + EscapeJsonString(names[i]) + "\"";
    return out + "]";
}

// The numeric counterpart of NameList: values pass through double, so integers beyond 2^53 could
// lose precision.
template <typename T>
std::string NumberList(const std::vector<T>& values)
{
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + JsonNumber(double(values[i]));
    return out + "]";
}

// An explicit type name wins unless it is empty or "generic"; only then does the record mode
// decide. The switch has no default, so a mode outside the three cases falls through to "unknown".
std::string TypeValue(const MetadataInput& input)
{
    const std::string& type = input.State.TypeName;
    if (!type.empty() && type != "generic")
        return type;
    switch (input.Config.DataRecordMode) {
    case DataRecordMode::RobotArm: return "ur5e";
    case DataRecordMode::MujocoFull: return "mujoco_scene";
    case DataRecordMode::Drone: return "multirotor";
    }
    return "unknown";
}

// Any codec other than HEVC and AV1 is reported as h264, so a new enumerator needs its own case
// here.
const char* CodecText(VideoCodec codec)
{
    switch (codec) {
    case VideoCodec::HEVC: return "hevc";
    case VideoCodec::AV1: return "av1";
    default: return "h264";
    }
}

// Sums in 64 bits; the total equals the end offset of the last episode in the episode tables,
// since both add the same lengths.
int64_t TotalFrames(const std::vector<EpisodeRecord>& records)
{
    int64_t total = 0;
    for (const EpisodeRecord& record : records)
        total += record.Length;
    return total;
}

// One chunk's episodes table; running is the dataset row offset, carried across chunks.
Parquet::Status WriteEpisodesChunk(const MetadataInput& input, const std::filesystem::path& meta, int32_t chunk,
                                   const std::vector<const EpisodeRecord*>& records, int64_t& running)
{
    std::vector<int64_t> episode, chunkIndex, fileIndex, length, from, to;
    std::vector<uint8_t> success;
    // Each episode covers the half-open row range from..to. With running at 0, lengths 100 and 50
    // give 0..100 and 100..150, and the next chunk starts at 150. The offset advances before any
    // file work, so a chunk that fails to write does not shift the ranges of later ones.
    for (const EpisodeRecord* record : records) {
        episode.push_back(record->EpisodeIndex);
        chunkIndex.push_back(record->ChunkIndex);
        fileIndex.push_back(record->FileIndex);
        length.push_back(record->Length);
        success.push_back(record->Success ? 1 : 0);
        from.push_back(running);
        running += record->Length;
        to.push_back(running);
    }
    // Columns are positional and must follow the order of EpisodesSchema. The chunk and file
    // indices go in twice, filling two separate pairs of columns from the same vectors.
    std::vector<Parquet::ColumnView> columns = {
        Parquet::ColumnView::Int64(episode),   Parquet::ColumnView::Int64(chunkIndex),
        Parquet::ColumnView::Int64(fileIndex), Parquet::ColumnView::Int64(chunkIndex),
        Parquet::ColumnView::Int64(fileIndex), Parquet::ColumnView::Int64(length),
        Parquet::ColumnView::Boolean(success), Parquet::ColumnView::Int64(from),
        Parquet::ColumnView::Int64(to)};

    const std::vector<RecordingCamera>& cameras = input.Config.Cameras;
    std::vector<std::string> names;
    // Per camera: chunk, file, from, to and the validity of the four.
    struct VideoColumns {
        std::vector<int64_t> Chunk, File;
        std::vector<double> From, To;
        std::vector<uint8_t> Valid;
    };
    // Sized once, so the reference taken in the loop stays good while the cells are filled.
    std::vector<VideoColumns> videos(cameras.size());
    for (size_t c = 0; c < cameras.size(); ++c) {
        names.push_back(cameras[c].CameraName);
        VideoColumns& column = videos[c];
        for (const EpisodeRecord* record : records) {
            const EpisodeVideoInfo* video = FindVideo(*record, cameras[c].CameraName);
            bool valid = video != nullptr;
            if (valid) {
                const std::filesystem::path path = VideoFilePath(input.State.SessionDirectory, *video);
                std::error_code error;
                // The error code overload does not throw on a file system error; it returns false,
                // so a path that cannot be checked counts as missing too.
                if (!std::filesystem::exists(path, error)) {
                    TV_CORE_ERROR("Episode {} camera '{}': video file {} missing; cells left null", record->EpisodeIndex,
                                  cameras[c].CameraName, path.string());
                    valid = false;
                }
            }
            // A null cell still gets a placeholder value, which keeps every column as long as the
            // record list; the Valid flag is what marks the cell as null.
            column.Chunk.push_back(valid ? video->ChunkIndex : 0);
            column.File.push_back(valid ? video->FileIndex : 0);
            column.From.push_back(valid ? video->FromTimestamp : 0.0);
            column.To.push_back(valid ? video->ToTimestamp : 0.0);
            column.Valid.push_back(valid ? 1 : 0);
        }
    }
    // Views are taken only after all cells are filled, since a later push_back could move the
    // storage. Cameras keep the config's order, the same order in which names goes to the schema.
    for (const VideoColumns& column : videos) {
        columns.push_back(Parquet::ColumnView::Int64(column.Chunk, column.Valid));
        columns.push_back(Parquet::ColumnView::Int64(column.File, column.Valid));
        columns.push_back(Parquet::ColumnView::Double(column.From, column.Valid));
        columns.push_back(Parquet::ColumnView::Double(column.To, column.Valid));
    }

    const std::filesystem::path directory = meta / "episodes" / fmt::format("chunk-{:03d}", chunk);
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error)
        return Parquet::Status::Error(fmt::format("cannot create {}: {}", directory.string(), error.message()));
    Parquet::FileWriter writer;
    Parquet::Status status = writer.Open(directory / "file-000.parquet", EpisodesSchema(names));
    // A failed Open skips the table and goes straight to Abort; the first error is the one
    // returned.
    if (status)
        status = writer.WriteTable(columns, 1024);
    if (!status) {
        writer.Abort();
        return status;
    }
    return writer.Close();
}

} // namespace

// Key front, chunk 0, file 7 gives videos/observation.images.front/chunk-000/file-007.mp4. The
// padding is a minimum width, so 1234 is written in full. The layout must match the video_path
// template in info.json, by which readers find the files.
std::filesystem::path VideoFilePath(const std::filesystem::path& session, const EpisodeVideoInfo& video)
{
    return session / "videos" / ("observation.images." + video.Key) / fmt::format("chunk-{:03d}", video.ChunkIndex) /
           fmt::format("file-{:03d}.mp4", video.FileIndex);
}

// True for an episode without videos, and false as soon as one file is missing or cannot be
// checked.
bool VideoFilesExist(const std::filesystem::path& session, const EpisodeRecord& record)
{
    std::error_code error;
    for (const EpisodeVideoInfo& video : record.Videos)
        if (!std::filesystem::exists(VideoFilePath(session, video), error))
            return false;
    return true;
}

void WriteEpisodesMetadata(const MetadataInput& input, const std::filesystem::path& meta)
{
    TV_CORE_INFO_TAG("ParquetWriter", "Writing Episodes Metadata.");
    // The ordered map makes chunks run in ascending index, which the running row offset depends
    // on; within a chunk the snapshot's order is kept. The pointers refer into the snapshot, which
    // must not change meanwhile. No records means no episode files.
    std::map<int32_t, std::vector<const EpisodeRecord*>> chunks;
    for (const EpisodeRecord& record : input.Snapshot.Records)
        chunks[record.ChunkIndex].push_back(&record);
    int64_t running = 0;
    for (const auto& [chunk, records] : chunks) {
        // A failed chunk is logged and the loop goes on, so the other chunks are still written.
        const Parquet::Status status = WriteEpisodesChunk(input, meta, chunk, records, running);
        if (!status)
            TV_CORE_ERROR("Failed to write episodes metadata: {0}", status.Message);
    }
}

// Assembles the JSON by hand, so each piece has to leave the commas right for whatever follows it,
// including the optional parts.
void WriteInfoJson(const MetadataInput& input, const std::filesystem::path& meta)
{
    TV_CORE_INFO_TAG("ParquetWriter", "Writing Info Json.");
    const DataState& state = input.State;
    const ObserverConfig& config = input.Config;
    const MetadataSnapshot& snapshot = input.Snapshot;
    const bool videos = config.EnableRecordVideo && !config.Cameras.empty();
    const std::string episodes = std::to_string(int32_t(snapshot.Records.size()));
    std::ostringstream out;
    out << "{\n";
    out << "  \"codebase_version\": \"2026.1\",\n";
    out << "  \"" << EscapeJsonString(input.TypeKey) << "\": \"" << EscapeJsonString(TypeValue(input)) << "\",\n";
    if (!state.Description.empty())
        out << "  \"description\": \"" << EscapeJsonString(state.Description) << "\",\n";
    // An empty task list counts as one, matching the default row WriteTasksMetadata adds.
    out << "  \"total_tasks\": " << (state.Tasks.empty() ? uint64_t(1) : uint64_t(state.Tasks.size())) << ",\n";
    out << "  \"total_episodes\": " << episodes << ",\n";
    out << "  \"total_frames\": " << TotalFrames(snapshot.Records) << ",\n";
    out << "  \"fps\": " << JsonNumber(config.VideoFramerate) << ",\n";
    out << "  \"hz\": " << JsonNumber(config.DataHz) << ",\n";
    out << "  \"chunks_size\": " << config.FilesPerChunk << ",\n";
    out << "  \"data_files_size_in_mb\": " << config.MaxDataFileSizeMB << ",\n";
    if (videos) {
        out << "  \"video_files_size_in_mb\": " << config.MaxVideoFileSizeMB << ",\n";
        // The braces are literal text for the reader to fill in, not formatted here; video_key
        // stands for the whole feature name, observation.images. prefix included.
        out << "  \"video_path\": \"videos/{video_key}/chunk-{chunk_index:03d}/file-{file_index:03d}.mp4\",\n";
    }
    out << "  \"data_path\": \"data/chunk-{chunk_index:03d}/file-{file_index:03d}.parquet\",\n";
    // The range is half-open over episode indices: 12 episodes give 0:12, all in the train split.
    out << "  \"splits\": { \"train\": \"0:" << episodes << "\" },\n";
    out << "  \"features\": {\n";
    // Ends with a comma unconditionally, which is valid only because the action block always
    // follows.
    const auto scalar = [&](const std::string& name, const char* dtype) {
        out << "    \"" << EscapeJsonString(name) << "\": { \"dtype\": \"" << dtype << "\", \"shape\": [1], \"names\": null },\n";
    };
    scalar("index", "int64");
    scalar(input.IdColumn, "int64");
    scalar("episode_index", "int64");
    scalar("frame_index", "int64");
    scalar("timestamp", "float64");
    scalar("task_index", "int64");
    // A width below 1 means none was recorded, and the dimension count of the statistics is used
    // instead.
    const auto shape = [](int32_t width, const FeatureStats& stats) {
        return width < 1 ? int64_t(stats.Dimensions()) : int64_t(width);
    };
    out << "    \"action\": {\n";
    out << "      \"dtype\": \"float64\",\n";
    out << "      \"shape\": [" << shape(snapshot.ActionWidth, snapshot.Action) << "],\n";
    out << "      \"names\": " << (state.ActionNames.empty() ? "null" : NameList(state.ActionNames)) << "\n";
    out << "    },\n";
    out << "    \"observation.state\": {\n";
    out << "      \"dtype\": \"float64\",\n";
    out << "      \"shape\": [" << shape(snapshot.ObservationWidth, snapshot.Observation) << "],\n";
    if (!state.RawNames.empty())
        out << "      \"mirel_names\": " << NameList(state.RawNames) << ",\n";
    out << "      \"names\": " << (state.ObservationNames.empty() ? "null" : NameList(state.ObservationNames)) << "\n";
    out << "    }";
    if (config.EnableRecordVideo) {
        for (const RecordingCamera& camera : config.Cameras) {
            // The comma is written ahead of each camera, because the block before it ends without
            // one; with no cameras the list closes cleanly.
            out << ",\n";
            out << "    \"observation.images." << EscapeJsonString(camera.CameraName) << "\": {\n";
            out << "      \"dtype\": \"video\",\n";
            out << "      \"shape\": [" << camera.VideoHeight << ", " << camera.VideoWidth << ", 3],\n";
            out << "      \"names\": [\"height\", \"width\", \"channels\"],\n";
            out << "      \"info\": {\n";
            out << "        \"video.fps\": " << JsonNumber(config.VideoFramerate) << ",\n";
            out << "        \"video.codec\": \"" << CodecText(config.VideoCodec) << "\",\n";
            out << "        \"video.pix_fmt\": \"yuv420p\",\n";
            out << "        \"video.is_depth_map\": false,\n";
            out << "        \"has_audio\": false\n";
            out << "      }\n";
            out << "    }";
        }
    }
    out << "\n  }\n}\n";
    WriteFile(meta / "info.json", out.str());
}

// Derives mean and deviation from running sums, so no rows are read again. Values 1 and 3 have sum
// 4 and square sum 10: mean 2, variance 10/2 - 4 = 1, deviation 1. It divides by Count, not Count
// - 1.
void WriteStatsJson(const MetadataInput& input, const std::filesystem::path& meta)
{
    TV_CORE_INFO_TAG("ParquetWriter", "Writing Stats Json.");
    std::ostringstream out;
    const auto block = [&](const char* name, const FeatureStats& stats, bool comma) {
        std::vector<double> mean, deviation;
        for (size_t j = 0; j < stats.Dimensions(); ++j) {
            // With no samples the mean and deviation are 0, which avoids a division by zero.
            const double m = stats.Count > 0 ? stats.Sum[j] / double(stats.Count) : 0.0;
            const double variance = stats.Count > 0 ? stats.SumSquares[j] / double(stats.Count) - m * m : 0.0;
            mean.push_back(m);
            // Rounding can push the variance of a near-constant signal slightly below zero, and
            // its square root would be NaN; the clamp gives 0.
            deviation.push_back(stats.Count > 0 ? std::sqrt(std::max(0.0, variance)) : 0.0);
        }
        out << "  \"" << name << "\": {\n";
        out << "    \"min\": " << NumberList(stats.Min) << ",\n";
        out << "    \"max\": " << NumberList(stats.Max) << ",\n";
        out << "    \"mean\": " << NumberList(mean) << ",\n";
        out << "    \"std\": " << NumberList(deviation) << ",\n";
        out << "    \"count\": [ " << stats.Count << " ]\n";
        out << "  }" << (comma ? "," : "") << "\n";
    };
    out << "{\n";
    block("action", input.Snapshot.Action, true);
    block("observation.state", input.Snapshot.Observation, false);
    out << "}\n";
    WriteFile(meta / "stats.json", out.str());
}

void WriteTasksMetadata(const MetadataInput& input, const std::filesystem::path& meta)
{
    TV_CORE_INFO_TAG("ParquetWriter", "Writing Tasks Metadata.");
    // A copy, because the default task may be added and the input is const.
    std::vector<RegisteredTask> tasks = input.State.Tasks;
    if (tasks.empty())
        tasks.push_back({0, "Default Task"});
    std::vector<int64_t> indices;
    std::vector<std::string> texts;
    for (const RegisteredTask& task : tasks) {
        indices.push_back(task.Index);
        texts.push_back(ToValidUtf8(task.Description));
    }
    // The views point into texts, so they are built after its last push_back, and texts must
    // outlive the table write.
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    const Parquet::ColumnView columns[] = {Parquet::ColumnView::Int64(indices), Parquet::ColumnView::String(views)};
    const std::filesystem::path path = meta / "tasks.parquet";
    Parquet::FileWriter writer;
    Parquet::Status status = writer.Open(path, TasksSchema(), {}, {{"pandas", PandasMetadata()}});
    if (status)
        status = writer.WriteTable(columns, 1024);
    // Close can fail as well, so its status replaces the earlier one and decides whether success
    // is logged.
    if (status)
        status = writer.Close();
    else
        writer.Abort();
    if (!status) {
        TV_CORE_ERROR("Failed to write tasks parquet: {0}", status.Message);
        return;
    }
    TV_CORE_INFO("Wrote tasks metadata to {0}", path.string());
}

void WriteDatasetMetadata(const MetadataInput& input)
{
    // The set is written whole into "meta.next", then swapped with "meta" in one step: a reader, or a kill,
    // finds the previous set or this one, never a mix.
    const std::filesystem::path meta = input.State.SessionDirectory / "meta";
    // Staged beside meta so that both lie under the same parent, as a rename cannot cross file
    // systems.
    const std::filesystem::path next = input.State.SessionDirectory / "meta.next";
    std::error_code error;
    // Clears what an interrupted run may have left, which would otherwise be swapped in with the
    // new set.
    std::filesystem::remove_all(next, error);
    std::filesystem::create_directories(next, error);
    // The exchange needs both names to exist, so a first run creates an empty meta to trade places
    // with.
    std::filesystem::create_directories(meta, error);
    WriteEpisodesMetadata(input, next);
    WriteInfoJson(input, next);
    WriteStatsJson(input, next);
    WriteTasksMetadata(input, next);
    if (renameat2(AT_FDCWD, next.c_str(), AT_FDCWD, meta.c_str(), RENAME_EXCHANGE) != 0) {
        // A file system without the exchange: file by file.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(next, error)) {
            if (!entry.is_regular_file())
                continue;
            // The relative path keeps subdirectories: episodes/chunk-001/file-000.parquet lands at
            // the same place under meta, whose chunk directory may not exist yet.
            const std::filesystem::path target = meta / std::filesystem::relative(entry.path(), next);
            std::filesystem::create_directories(target.parent_path(), error);
            std::filesystem::rename(entry.path(), target, error);
            if (error)
                TV_CORE_ERROR("Failed to replace {}: {}", target.string(), error.message());
        }
    }
    // After an exchange this name holds the previous set; after the file-by-file route it holds
    // the emptied directories and any file that could not be moved.
    std::filesystem::remove_all(next, error);
}

} // namespace Tovin::Data

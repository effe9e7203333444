/*
 * Generates Parquet motion files with synthetic data from a YAML list. WriteMotionFiles reads the
 * whole description first, and ReadMotionDescription hands back either all entries or none, so a
 * list with a bad entry produces no file. WriteMotion then fills one array per column in memory,
 * with one row per frame, and passes them to the file writer. The counts that ReadMotion accepts
 * set the array lengths and the list widths in the schema. Files written before a failure stay in
 * place.
 */
#include "PackTools/MotionFiles.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <vector>

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "Tovin/Parquet/FileWriter.h"

namespace Tovin {

namespace {

// What a motion file's six arrays may take in the engine once loaded.
constexpr uint64_t kMaxMotionBytes = 256ull << 20;

// Counts stop at INT32_MAX, which also lets WriteMotion cast the list widths to int32_t. Text that
// is no integer makes the conversion throw, which ends as nothing too.
std::optional<int64_t> Count(const YAML::Node& entry, const char* key)
{
    const YAML::Node value = entry[key];
    if (!value.IsScalar())
        return std::nullopt;
    try {
        const int64_t count = value.as<int64_t>();
        return count >= 0 && count <= INT32_MAX ? std::optional(count) : std::nullopt;
    } catch (const YAML::Exception&) {
        return std::nullopt;
    }
}

std::optional<MotionFileEntry> ReadMotion(const YAML::Node& entry, std::string& error)
{
    if (!entry.IsMap()) {
        error = "not a map";
        return std::nullopt;
    }
    MotionFileEntry motion;
    const YAML::Node file = entry["File"];
    const std::filesystem::path path =
        file.IsScalar() ? std::filesystem::path(file.as<std::string>()).lexically_normal() : std::filesystem::path();
    // A File that is no scalar can arrive here as an empty path, which must be caught before
    // begin() is dereferenced. Normalising first turns "a/../../m" into "../m", and an absolute
    // path would replace the output directory when joined to it.
    if (path.empty() || path.is_absolute() || *path.begin() == "..") {
        error = "\"File\" must be a path below the output directory";
        return std::nullopt;
    }
    motion.File = path;
    const auto frames = Count(entry, "Frames"), fps = Count(entry, "Fps"), joints = Count(entry, "Joints"),
               bodies = Count(entry, "Bodies");
    const YAML::Node codec = entry["Codec"];
    const std::string codecName = codec.IsScalar() ? codec.as<std::string>() : std::string();
    // The chain reports the first field that fails. The size test comes last because it
    // dereferences counts that the branches above have checked.
    if (!frames || *frames == 0) {
        error = "\"Frames\" must be a whole number from 1 to 2147483647";
    } else if (!fps) {
        error = "\"Fps\" must be a whole number from 0 to 2147483647";
    } else if (!joints) {
        error = "\"Joints\" must be a whole number from 0 to 2147483647";
    } else if (!bodies) {
        error = "\"Bodies\" must be a whole number from 0 to 2147483647";
    } else if (codecName != "uncompressed" && codecName != "snappy" && codecName != "gzip" && codecName != "zstd") {
        error = "\"Codec\" must be uncompressed, snappy, gzip or zstd";
    } else if (const uint64_t bytes = uint64_t(*frames) * (13 * uint64_t(*bodies) + 2 * uint64_t(*joints)) * 4;
               bytes > kMaxMotionBytes) {
        // A body takes 3 + 4 + 3 + 3 = 13 values per frame and a joint 2, at 4 bytes each: 100
        // frames of 30 bodies and 29 joints need 100 * (390 + 58) * 4 = 179200 bytes.
        error = fmt::format("{} frames of {} bodies and {} joints need {} bytes, over the limit of {}", *frames, *bodies,
                            *joints, bytes, kMaxMotionBytes);
    } else {
        motion.Frames = *frames;
        motion.Fps = *fps;
        motion.Joints = *joints;
        motion.Bodies = *bodies;
        // The name has passed the check above, so what remains after three comparisons is zstd.
        motion.Codec = codecName == "uncompressed" ? Parquet::Codec::Uncompressed
                       : codecName == "snappy"     ? Parquet::Codec::Snappy
                       : codecName == "gzip"       ? Parquet::Codec::Gzip
                                                   : Parquet::Codec::Zstd;
        return motion;
    }
    return std::nullopt;
}

Parquet::Status WriteMotion(const MotionFileEntry& motion, const std::filesystem::path& path)
{
    using namespace Parquet;
    const size_t frames = size_t(motion.Frames), joints = size_t(motion.Joints), bodies = size_t(motion.Bodies);
    std::vector<int64_t> fps(frames, motion.Fps), numJoints(frames, motion.Joints), numBodies(frames, motion.Bodies);
    std::vector<double> jointPos, jointVel, pos, quat, lin, ang;
    jointPos.reserve(frames * joints);
    jointVel.reserve(frames * joints);
    pos.reserve(frames * bodies * 3);
    quat.reserve(frames * bodies * 4);
    lin.reserve(frames * bodies * 3);
    ang.reserve(frames * bodies * 3);
    for (size_t i = 0; i < frames; ++i) {
        for (size_t k = 0; k < joints; ++k) {
            // Odd joints move the other way. Joint 1 at frame 2 has the position 0.01 * 2 * 2 * -1
            // = -0.04 and the velocity 0.5 * 2 * -1 = -1.
            const double sign = k % 2 ? -1.0 : 1.0;
            jointPos.push_back(0.01 * double(i) * double(k + 1) * sign);
            jointVel.push_back(0.5 * double(k + 1) * sign);
        }
        for (size_t j = 0; j < bodies; ++j) {
            // Values are appended by frame, then body, then component, the order in which the
            // lists nest. The rotation is the same throughout and has unit length, since 0.36 +
            // 0.64 = 1.
            pos.insert(pos.end(), {double(j), 0.5 + 0.01 * double(i), 0.0});
            quat.insert(quat.end(), {0.6, 0.0, 0.8, 0.0});
            lin.insert(lin.end(), {0.0, 0.5, 0.0});
            ang.insert(ang.end(), {0.0, 0.0, 0.25 * double(j)});
        }
    }
    const int32_t b = int32_t(bodies), jw = int32_t(joints);
    Schema schema;
    schema.Fields = {{"fps", ColumnType::Int64},
                     {"num_joints", ColumnType::Int64},
                     {"num_bodies", ColumnType::Int64},
                     {"body_pos_w", ColumnType::DoubleListList, b, 3},
                     {"body_quat_w", ColumnType::DoubleListList, b, 4},
                     {"body_lin_vel_w", ColumnType::DoubleListList, b, 3},
                     {"body_ang_vel_w", ColumnType::DoubleListList, b, 3},
                     {"joint_pos", ColumnType::DoubleList, jw},
                     {"joint_vel", ColumnType::DoubleList, jw}};
    // The columns follow the order of the schema's fields and repeat their widths, so a change to
    // one list needs the same change in the other.
    const std::vector<ColumnView> columns = {
        ColumnView::Int64(fps),
        ColumnView::Int64(numJoints),
        ColumnView::Int64(numBodies),
        ColumnView::DoubleListList(pos, b, 3),
        ColumnView::DoubleListList(quat, b, 4),
        ColumnView::DoubleListList(lin, b, 3),
        ColumnView::DoubleListList(ang, b, 3),
        ColumnView::DoubleList(jointPos, jw),
        ColumnView::DoubleList(jointVel, jw)};
    FileWriter writer;
    WriterOptions options;
    options.Compression = motion.Codec;
    if (Status status = writer.Open(path, schema, options); !status)
        return status;
    // After a failed WriteTable the writer is aborted and that status returned; otherwise the
    // status of Close decides, so a failure while finishing is reported too.
    if (Status status = writer.WriteTable(columns, 65536); !status) {
        writer.Abort();
        return status;
    }
    return writer.Close();
}

} // namespace

bool ReadMotionDescription(const std::string& text, const std::string& name, std::vector<MotionFileEntry>& entries,
                           std::string& error)
{
    // Cleared at the start and again at a bad entry, so on false the caller finds an empty list,
    // never the entries read so far.
    entries.clear();
    YAML::Node list;
    try {
        list = YAML::Load(text);
    } catch (const YAML::Exception& e) {
        error = fmt::format("'{}' cannot be read: {}", name, e.what());
        return false;
    }
    if (!list.IsSequence()) {
        error = fmt::format("'{}' is not a list of motions", name);
        return false;
    }
    for (size_t i = 0; i < list.size(); i++) {
        std::string what;
        std::optional<MotionFileEntry> motion;
        // An exception that leaves ReadMotion is reported against its entry as well; entries count
        // from 0.
        try {
            motion = ReadMotion(list[i], what);
        } catch (const YAML::Exception& e) {
            what = e.what();
        }
        if (!motion) {
            error = fmt::format("'{}' entry {}: {}", name, i, what);
            entries.clear();
            return false;
        }
        entries.push_back(std::move(*motion));
    }
    return true;
}

bool WriteMotionFiles(const std::filesystem::path& description, const std::filesystem::path& directory,
                      std::ostream& out, std::string& error)
{
    std::ifstream file(description, std::ios::binary);
    if (!file) {
        error = fmt::format("'{}' cannot be read: the file does not open", description.string());
        return false;
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives an empty text, which loads as null and is refused as no list.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<MotionFileEntry> motions;
    if (!ReadMotionDescription(text, description.string(), motions, error))
        return false;
    for (const MotionFileEntry& motion : motions) {
        const std::filesystem::path path = directory / motion.File;
        // A directory that cannot be created makes the write below fail, and that error is the one
        // reported.
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        if (Parquet::Status status = WriteMotion(motion, path); !status) {
            error = fmt::format("'{}' could not be written: {}", path.string(), status.Message);
            return false;
        }
        out << fmt::format("tvpack: wrote '{}' ({} frames, {} joints, {} bodies at {} FPS)\n", path.string(),
                           motion.Frames, motion.Joints, motion.Bodies, motion.Fps);
    }
    return true;
}

} // namespace Tovin

#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "Tovin/Parquet/Schema.h"

namespace Tovin {

// One motion of a description: its file below the output directory, its counts and its codec.
struct MotionFileEntry {
    std::filesystem::path File;
    int64_t Frames = 0;
    int64_t Fps = 0;
    int64_t Joints = 0;
    int64_t Bodies = 0;
    Parquet::Codec Codec = Parquet::Codec::Zstd;
};

// The entries of a motion description's text (name stands for its file in messages). False with the error
// ("'{name}' entry {n}: ...") when the text is not a list of usable entries; an entry whose motion would
// take more than 256 MiB of floats once loaded is unusable.
bool ReadMotionDescription(const std::string& text, const std::string& name, std::vector<MotionFileEntry>& entries,
                           std::string& error);

// "tvpack motion <description.yaml> <dir>": writes the reference motions a YAML list describes, one Parquet
// file each, into dir. Each entry: File (a path below dir), Frames, Fps, Joints, Bodies and Codec
// ("uncompressed", "snappy", "gzip" or "zstd"). Row i, joint k, body j hold a fixed pattern: "joint_pos"
// 0.01 i (k + 1) (-1)^k, "joint_vel" 0.5 (k + 1) (-1)^k, "body_pos_w" (j, 0.5 + 0.01 i, 0), "body_quat_w"
// (w, x, y, z) = (0.6, 0, 0.8, 0), "body_lin_vel_w" (0, 0.5, 0), "body_ang_vel_w" (0, 0, 0.25 j), and
// "fps", "num_joints", "num_bodies" in every row. False with the error when the description is unusable
// (nothing is written then) or a file cannot be written (the files written before it stay).
bool WriteMotionFiles(const std::filesystem::path& description, const std::filesystem::path& directory,
                      std::ostream& out, std::string& error);

} // namespace Tovin

#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace Tovin {

// "tvpack motion <description.yaml> <dir>": writes the reference motions a YAML list describes, one Parquet
// file each, into dir. Each entry: File (a path below dir), Frames, Fps, Joints, Bodies and Codec
// ("uncompressed", "snappy", "gzip" or "zstd"). Row i, joint k, body j hold a fixed pattern: "joint_pos"
// 0.01 i (k + 1) (-1)^k, "joint_vel" 0.5 (k + 1) (-1)^k, "body_pos_w" (j, 0.5 + 0.01 i, 0), "body_quat_w"
// (w, x, y, z) = (0.6, 0, 0.8, 0), "body_lin_vel_w" (0, 0.5, 0), "body_ang_vel_w" (0, 0, 0.25 j), and
// "fps", "num_joints", "num_bodies" in every row. False with the error when the description is unusable
// or a file cannot be written; the files written before it stay.
// The description's text checked as WriteMotionFiles reads it (`name` stands for the file), writing nothing;
// false with the error of the first entry that does not hold.
bool CheckMotionDescription(const std::string& text, const std::string& name, std::string& error);

bool WriteMotionFiles(const std::filesystem::path& description, const std::filesystem::path& directory,
                      std::ostream& out, std::string& error);

} // namespace Tovin

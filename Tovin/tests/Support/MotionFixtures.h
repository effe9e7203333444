#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Tovin::Testing {

// A motion table of the fixed pattern, row i, joint k, body j: joint_pos 0.01 i (k + 1) (-1)^k, joint_vel
// 0.5 (k + 1) (-1)^k, body_pos_w (j, 0.5 + 0.01 i, 0), body_quat_w (w, x, y, z) = Quat, body_lin_vel_w
// (0, 0.5, 0), body_ang_vel_w (0, 0, 0.25 j). The fields below bend it for one fault.
struct MotionFile {
    int64_t Frames = 10;
    int64_t Fps = 50;
    int64_t Joints = 2;
    int64_t Bodies = 3;
    std::optional<int64_t> NumBodies; // the "num_bodies" value when not Bodies
    int32_t QuatWidth = 4;
    bool FlatPositions = false; // "body_pos_w" as list<double>
    std::vector<double> Quat = {0.6, 0.0, 0.8, 0.0};
    std::set<std::string> Without;

    // Writes the table under the tests' Parquet output directory as "<name>.parquet".
    std::filesystem::path Write(const std::string& name) const;
    // The table as file bytes.
    std::vector<uint8_t> Bytes() const;
};

} // namespace Tovin::Testing

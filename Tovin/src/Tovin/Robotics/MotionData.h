#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace Tovin::Robotics {

// A recorded reference motion of one agent: per frame the world pose and velocities of each body and the
// position and velocity of each joint, as single floats, frame-major. Orientations are x, y, z, w.
// Loaded from a Parquet table of one row per frame (columns "fps", "num_joints", "num_bodies",
// "body_pos_w", "body_quat_w", "body_lin_vel_w", "body_ang_vel_w", "joint_pos", "joint_vel"). Main
// thread.
class MotionData {
public:
    // Replaces what this holds by the file's motion; every step is logged. False (with frames 0 and every
    // array empty) when the file cannot be read or is empty.
    bool Load(const std::filesystem::path& path);
    // The same for a file's bytes; name stands for the file in messages.
    bool LoadFromMemory(std::span<const uint8_t> bytes, const std::string& name);

    int32_t Fps() const { return m_Fps; }
    int32_t Frames() const { return m_Frames; }
    int32_t Joints() const { return m_Joints; }
    int32_t Bodies() const { return m_Bodies; }

    // Three floats (four for the orientation) of that frame and body; null outside the motion.
    const float* BodyPosition(int32_t frame, int32_t body) const { return BodyRow(m_BodyPositions, 3, frame, body); }
    const float* BodyOrientation(int32_t frame, int32_t body) const { return BodyRow(m_BodyOrientations, 4, frame, body); }
    const float* BodyLinearVelocity(int32_t frame, int32_t body) const { return BodyRow(m_BodyLinearVelocities, 3, frame, body); }
    const float* BodyAngularVelocity(int32_t frame, int32_t body) const { return BodyRow(m_BodyAngularVelocities, 3, frame, body); }
    // The frame's Joints() values; empty outside the motion.
    std::span<const float> JointPositions(int32_t frame) const { return JointRow(m_JointPositions, frame); }
    std::span<const float> JointVelocities(int32_t frame) const { return JointRow(m_JointVelocities, frame); }

    // The six arrays may hold at most this many bytes together.
    static constexpr uint64_t kMaxBytes = 256ull << 20;

private:
    class Loader;

    void Clear();
    const float* BodyRow(const std::vector<float>& values, size_t width, int32_t frame, int32_t body) const;
    std::span<const float> JointRow(const std::vector<float>& values, int32_t frame) const;

    int32_t m_Fps = 0;
    int32_t m_Frames = 0;
    int32_t m_Joints = 0;
    int32_t m_Bodies = 0;
    std::vector<float> m_JointPositions;        // frames x joints
    std::vector<float> m_JointVelocities;       // frames x joints
    std::vector<float> m_BodyPositions;         // frames x bodies x 3
    std::vector<float> m_BodyOrientations;      // frames x bodies x 4
    std::vector<float> m_BodyLinearVelocities;  // frames x bodies x 3
    std::vector<float> m_BodyAngularVelocities; // frames x bodies x 3
};

} // namespace Tovin::Robotics

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Tovin/Core/UUID.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

// The recording enumerations; the values are stored in scene files by name.
enum class PixelFormat : int32_t { RGBA = 0, RGB24 = 1, YUV420p = 2 };
enum class VideoCodec : int32_t { H264 = 0, HEVC = 1, AV1 = 2 };
enum class DataRecordMode : int32_t { RobotArm = 0, MujocoFull = 1, Drone = 2 };
enum class DataWriteMode : int32_t { Parquet = 0, CSV = 1 };
enum class VideoMethod : int32_t { FfmpegPipeNVENC = 0, FFmpegGeneric = 1, RawRGBA = 2 };

// One camera to record.
struct RecordingCamera {
    UUID EntityID = 0; // the camera entity
    Tovin::Entity Entity; // resolved from EntityID when a session is armed; null when absent; not stored
    std::string CameraName; // the camera's key in the dataset
    uint32_t VideoWidth = 256;
    uint32_t VideoHeight = 256;
};

// One entry of the dataset's task table.
struct RegisteredTask {
    int32_t Index = 0; // the value rows carry in their task column
    std::string Description;
};

// A scene's dataset recording configuration. The recording objects each keep their own copy.
struct ObserverConfig {
    uint32_t TotalEpisodes = 300; // 0: no target
    uint32_t FilesPerChunk = 40;
    uint32_t MaxDataFileSizeMB = 100;
    uint32_t MaxVideoFileSizeMB = 200;
    uint32_t EpisodesPerFile = 1;
    uint32_t MaxEpisodeDurationSeconds = 90;
    double DataHz = 30.0;         // dataset rows per second
    double VideoFramerate = 30.0; // camera video frames per second
    Tovin::PixelFormat PixelFormat = Tovin::PixelFormat::RGBA;
    Tovin::VideoCodec VideoCodec = Tovin::VideoCodec::H264;
    Tovin::DataRecordMode DataRecordMode = Tovin::DataRecordMode::RobotArm;
    Tovin::DataWriteMode DataWriteMode = Tovin::DataWriteMode::Parquet;
    Tovin::VideoMethod VideoMethod = Tovin::VideoMethod::FFmpegGeneric;
    bool EnableRecordVideo = true;
    bool EnableRecordData = true;
    bool EnableRecordMasks = false;
    bool EnableMaskJitter = true;
    bool EnableDiscardFailedEpisodes = false; // a failed episode is recorded again under the same index
    std::filesystem::path OutputDirectory;    // empty: relative to the working directory
    std::vector<RecordingCamera> Cameras;
    std::vector<RegisteredTask> RegisteredTasks; // sorted by Index
};

} // namespace Tovin

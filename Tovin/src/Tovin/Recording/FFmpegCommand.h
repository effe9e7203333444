#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Tovin/Scene/ObserverConfig.h"

namespace Tovin {

// One encoder run: the items after the program name, without the output, which the pipe adds as
// "file:" + the absolute temporary path (never read as an option or a protocol).
struct FFmpegCommand {
    std::string Label;                  // the video's key, named in messages
    std::vector<std::string> Arguments; // after the program name
    std::filesystem::path OutputPath;   // the finished file; written as OutputPath + ".partial" until ffmpeg exits 0
};

// The shortest decimal text that reads back as exactly this value (30 -> "30", 29.97 -> "29.97").
std::string FormatFramerate(double fps);

// The encoder items of a camera video: the codec's software encoder, or NVENC.
std::vector<std::string> CameraEncoderArguments(bool nvenc, VideoCodec codec);

// A camera video: RGBA frames of width x height at fps into a fast-start MP4.
FFmpegCommand MakeCameraVideoCommand(std::string label, uint32_t width, uint32_t height, double fps,
                                     const std::vector<std::string>& encoder, std::filesystem::path output);
// A mask video: RGB frames into an x264 MP4.
FFmpegCommand MakeMaskVideoCommand(std::string label, uint32_t width, uint32_t height, double fps,
                                   std::filesystem::path output);

// "videos" / (prefix + camera) / "chunk-NNN" / "file-NNN.mp4" under the session directory.
std::filesystem::path VideoFilePath(const std::filesystem::path& sessionDirectory, const std::string& key,
                                    int32_t chunk, int32_t file);

} // namespace Tovin

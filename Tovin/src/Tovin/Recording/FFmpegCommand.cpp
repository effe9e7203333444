/*
 * Builds ffmpeg argument lists for videos whose raw frames arrive on standard input, and the paths
 * the finished files get. Both command builders start from the same input items and then add the
 * encoder and container items; nothing is run here.
 */
#include "Tovin/Recording/FFmpegCommand.h"

#include <fmt/format.h>

namespace Tovin {

std::string FormatFramerate(double fps) { return fmt::format("{}", fps); }

std::vector<std::string> CameraEncoderArguments(bool nvenc, VideoCodec codec)
{
    // NVENC overrides the codec choice: asking for HEVC with nvenc set still gives H.264.
    if (nvenc)
        return {"-c:v", "h264_nvenc", "-preset", "p1", "-rc", "constqp", "-qp", "19"};
    switch (codec) {
    case VideoCodec::HEVC: return {"-c:v", "libx265", "-preset", "ultrafast", "-crf", "18"};
    case VideoCodec::AV1: return {"-c:v", "libsvtav1", "-preset", "12", "-crf", "30"};
    case VideoCodec::H264: break;
    }
    return {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "18"};
}

namespace {
std::vector<std::string> InputItems(const char* pixelFormat, uint32_t width, uint32_t height, double fps)
{
    // Raw frames have no header, so format, size and rate must stand before "-i". At 640x480 a
    // frame is 1,228,800 bytes as rgba and 921,600 as rgb24.
    return {"-loglevel", "error", "-f", "rawvideo", "-pixel_format", pixelFormat,
            "-s", fmt::format("{}x{}", width, height), "-r", FormatFramerate(fps), "-i", "-"};
}
} // namespace

FFmpegCommand MakeCameraVideoCommand(std::string label, uint32_t width, uint32_t height, double fps,
                                     const std::vector<std::string>& encoder, std::filesystem::path output)
{
    FFmpegCommand command {std::move(label), InputItems("rgba", width, height, fps), std::move(output)};
    command.Arguments.insert(command.Arguments.end(), encoder.begin(), encoder.end());
    // "-f mp4" is needed because the temporary name ends in ".partial", which tells ffmpeg no
    // container. With yuv420p, x264 needs an even width and height.
    for (const char* item : {"-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f", "mp4", "-y"})
        command.Arguments.emplace_back(item);
    return command;
}

FFmpegCommand MakeMaskVideoCommand(std::string label, uint32_t width, uint32_t height, double fps,
                                   std::filesystem::path output)
{
    FFmpegCommand command {std::move(label), InputItems("rgb24", width, height, fps), std::move(output)};
    for (const char* item : {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "18", "-pix_fmt", "yuv420p", "-f", "mp4", "-y"})
        command.Arguments.emplace_back(item);
    return command;
}

std::filesystem::path VideoFilePath(const std::filesystem::path& sessionDirectory, const std::string& key,
                                    int32_t chunk, int32_t file)
{
    // Numbers are padded, not cut: 7 gives "007", 1234 gives "1234".
    return sessionDirectory / "videos" / key / fmt::format("chunk-{:03d}", chunk) / fmt::format("file-{:03d}.mp4", file);
}

} // namespace Tovin

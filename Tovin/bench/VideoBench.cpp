/*
 * Times the steps of video recording, each against a plain piece of work that handles comparable
 * data. The encode pair feeds the same frames to the same encoder command, once from a raw file
 * and once through FFmpegPipe, and is skipped with an error when ffmpeg is missing. The other
 * pairs stay in memory: copying padded rows and converting half floats are held against one memcpy
 * of a frame, and mask drawing against clearing a buffer. Inputs are built before the timed loops,
 * so only the work itself counts.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Core/ProcessHelper.h"
#include "Tovin/Recording/FFmpegCommand.h"
#include "Tovin/Recording/FFmpegLocator.h"
#include "Tovin/Recording/FFmpegPipe.h"
#include "Tovin/Recording/FrameRows.h"
#include "Tovin/Recording/HalfToRgba8.h"
#include "Tovin/Recording/MaskRaster.h"

using namespace Tovin;

namespace {

constexpr uint32_t kSize = 256;
// At 256 * 256 * 4 = 262144 bytes a frame, the whole clip takes 78643200 bytes, or 75 MiB, both in
// memory and in the raw file.
constexpr uint32_t kFrames = 300;

std::filesystem::path BenchDirectory()
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tovin-bench-video";
    std::filesystem::create_directories(path);
    return path;
}

// 300 frames of a moving gradient, 256 x 256 RGBA.
const std::vector<uint8_t>& Frames()
{
    static const std::vector<uint8_t> s_Frames = [] {
        std::vector<uint8_t> frames(size_t(kFrames) * kSize * kSize * 4);
        // Each byte adds its column, its frame number and 60 times its channel, wrapping at 256.
        // Byte 262166 is column 5, frame 1, channel 2, which gives 5 + 1 + 120 = 126.
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = uint8_t((i / 4 % kSize) + i / (size_t(kSize) * kSize * 4) + (i % 4) * 60);
        return frames;
    }();
    return s_Frames;
}

// Both encode benchmarks build their command here, so size, rate and codec cannot drift apart
// between them.
FFmpegCommand EncodeCommand(const std::filesystem::path& output)
{
    return MakeCameraVideoCommand("bench", kSize, kSize, 30.0, CameraEncoderArguments(false, VideoCodec::H264), output);
}

// The same encoder and items reading the frames from a file, start to exit.
void VideoEncode_Baseline(benchmark::State& state)
{
    if (!FFmpegLocator::IsAvailable()) {
        state.SkipWithError("ffmpeg is not installed (scripts/setup installs it)");
        // SkipWithError only records the error; without the return the code would go on to start
        // the encoder.
        return;
    }
    // Written once: rewriting it for each repetition would leave its write-back running into the timed runs.
    const std::filesystem::path raw = BenchDirectory() / "frames.raw";
    // The static's initialiser runs once per process. The stream is a temporary, so the file is
    // closed before the initialiser returns and ffmpeg can read all of it.
    static const bool s_Written = [&] {
        std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(Frames().data()), std::streamsize(Frames().size()));
        return true;
    }();
    (void)s_Written;
    FFmpegCommand command = EncodeCommand(BenchDirectory() / "baseline.mp4");
    // A lone "-" stands for standard input; putting the raw file in its place is what turns the
    // piped command into one that reads from disk.
    for (std::string& argument : command.Arguments)
        if (argument == "-")
            argument = "file:" + raw.string();
    // ffmpeg takes the output after the options that apply to it, so it is appended last. The
    // "file:" prefix keeps a colon in the path from being read as a protocol name.
    command.Arguments.push_back("file:" + (BenchDirectory() / "baseline.mp4").string());
    ProcessInfo info;
    info.FilePath = FFmpegLocator::FindFFmpeg();
    info.Arguments = command.Arguments;
    info.RedirectOutput = true;
    for (auto _ : state) {
        const ProcessResult result = ProcessHelper::WaitForProcess(ProcessHelper::StartProcess(info));
        if (result.ExitCode != 0)
            state.SkipWithError("ffmpeg failed");
    }
}

// The pipe: Open, a Write per frame, Close.
void VideoEncode_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.10");
    if (!FFmpegLocator::IsAvailable()) {
        state.SkipWithError("ffmpeg is not installed (scripts/setup installs it)");
        return;
    }
    const FFmpegCommand command = EncodeCommand(BenchDirectory() / "subject.mp4");
    const size_t frameBytes = size_t(kSize) * kSize * 4;
    // Made before the timing, as the baseline's file is: the first use builds the frames.
    const uint8_t* frames = Frames().data();
    for (auto _ : state) {
        // A new pipe for each iteration, to match the baseline, which starts a new process each
        // time.
        FFmpegPipe pipe;
        pipe.Open(command);
        for (uint32_t i = 0; i < kFrames; ++i)
            pipe.Write(frames + i * frameBytes, frameBytes);
        pipe.Close();
    }
}

// Four 16-bit halves make 8 bytes a pixel, so a frame is 524288 bytes.
constexpr size_t kHalfFrameBytes = size_t(kSize) * kSize * 8;

void FrameCopy_Baseline(benchmark::State& state)
{
    // Both vectors are filled on construction, so the first touch of their memory falls outside
    // the timed loop.
    std::vector<uint8_t> mapped(kHalfFrameBytes, 1), out(kHalfFrameBytes);
    for (auto _ : state) {
        std::memcpy(out.data(), mapped.data(), kHalfFrameBytes);
        benchmark::DoNotOptimize(out.data());
    }
}

// A mapped frame whose rows lie further apart than they are long, as a staging texture's may.
void FrameCopy_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.2");
    // A row is 2048 bytes and the next starts 2304 bytes on. The source needs pitch * 256 bytes,
    // while the output is packed and holds just the rows.
    const size_t row = size_t(kSize) * 8, pitch = row + 256;
    std::vector<uint8_t> mapped(pitch * kSize, 1), out(kHalfFrameBytes);
    for (auto _ : state) {
        CopyMappedRows(mapped.data(), pitch, out.data(), row, kSize);
        benchmark::DoNotOptimize(out.data());
    }
}

// The bar is a plain copy of one half-float frame, the same 524288 bytes that the subject
// converts.
void HalfToRgba8_Baseline(benchmark::State& state) { FrameCopy_Baseline(state); }

void HalfToRgba8_Subject(benchmark::State& state)
{
    state.SetLabel("limit=10");
    std::vector<uint16_t> halves(size_t(kSize) * kSize * 4);
    // The highest pattern is 0x3BFF, one below 1.0 at 0x3C00, so the input holds no negative
    // number, infinity or NaN.
    for (size_t i = 0; i < halves.size(); ++i)
        halves[i] = uint16_t(0x3000 + i % 0x0C00); // 0.125 to 1
    std::vector<uint16_t> work = halves;
    for (auto _ : state) {
        HalfToRgba8(halves.data(), work.data(), size_t(kSize) * kSize);
        benchmark::DoNotOptimize(work.data());
    }
}

void MaskRaster_Baseline(benchmark::State& state)
{
    std::vector<uint8_t> buffer(size_t(kSize) * kSize * 3);
    for (auto _ : state) {
        std::memset(buffer.data(), 0, buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
}

// Ten boxes of the sample's block sizes in front of a perspective camera.
void MaskRaster_Subject(benchmark::State& state)
{
    state.SetLabel("limit=3");
    Data::MaskFrameRequest request;
    request.Width = request.Height = kSize;
    request.ViewProjection = glm::perspective(glm::radians(45.0f), 1.0f, 0.1f, 100.0f) *
                             glm::lookAt(glm::vec3(0.0f, 0.5f, 1.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    // The boxes stand 0.06 apart in x, from -0.3 to 0.24, and cycle through three depths: box 4 is
    // at x = -0.06, z = -0.1.
    for (int i = 0; i < 10; ++i)
        request.Boxes.push_back({{-0.3f + 0.06f * float(i), 0.0f, -0.1f * float(i % 3)}, {0.02f, 0.02f, 0.02f}});
    // Constructed once and reused, so its setup is not part of the measured time.
    Data::MaskRasteriser rasteriser(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(rasteriser.Rasterise(request, true).data());
}

} // namespace

// ffmpeg works in a process of its own, whose CPU time does not show in this one's, so both
// encodes are judged by wall-clock time.
BENCHMARK(VideoEncode_Baseline)->Name("VideoEncode/Baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VideoEncode_Subject)->Name("VideoEncode/Subject")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameCopy_Baseline)->Name("FrameCopy/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameCopy_Subject)->Name("FrameCopy/Subject")->Unit(benchmark::kMicrosecond);
BENCHMARK(HalfToRgba8_Baseline)->Name("HalfToRgba8/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(HalfToRgba8_Subject)->Name("HalfToRgba8/Subject")->Unit(benchmark::kMicrosecond);
BENCHMARK(MaskRaster_Baseline)->Name("MaskRaster/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(MaskRaster_Subject)->Name("MaskRaster/Subject")->Unit(benchmark::kMicrosecond);

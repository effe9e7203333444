#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/ProcessHelper.h"
#include "Tovin/Recording/FFmpegLocator.h"
#include "Tovin/Recording/FramePainter.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Scene/ObserverConfig.h"

namespace Tovin::Testing {

inline std::filesystem::path FakeFFmpeg(const std::string& name)
{
    return std::filesystem::path(TV_TEST_DATA_DIR) / "ffmpeg" / name;
}

// The locator answers with the given program (empty: none) for the scope's lifetime.
class ScopedFFmpeg {
public:
    explicit ScopedFFmpeg(std::filesystem::path program)
    {
        FFmpegLocator::SetSearchForTesting([program] { return program; });
    }
    ~ScopedFFmpeg() { FFmpegLocator::SetSearchForTesting(nullptr); }
};

// An environment variable set for the scope's lifetime (children inherit it).
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value) : m_Name(std::move(name))
    {
        if (const char* previous = std::getenv(m_Name.c_str()))
            m_Previous = previous, m_HadValue = true;
        ::setenv(m_Name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_HadValue)
            ::setenv(m_Name.c_str(), m_Previous.c_str(), 1);
        else
            ::unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name, m_Previous;
    bool m_HadValue = false;
};

// A configured camera recording the given entity.
inline RecordingCamera RecordedCamera(Entity camera, const std::string& name, uint32_t width, uint32_t height)
{
    RecordingCamera recorded;
    recorded.EntityID = camera.GetUUID();
    recorded.Entity = camera;
    recorded.CameraName = name;
    recorded.VideoWidth = width;
    recorded.VideoHeight = height;
    return recorded;
}

inline bool HasRealFFmpeg() { return !FFmpegLocator::FindOnPath().empty(); }

// Runs a program to its end; its exit code and what it printed.
inline ProcessResult RunProgram(const std::string& program, std::vector<std::string> arguments)
{
    ProcessInfo info;
    info.FilePath = program;
    info.Arguments = std::move(arguments);
    info.RedirectOutput = true;
    return ProcessHelper::WaitForProcess(ProcessHelper::StartProcess(info));
}

// The first video stream as ffprobe counts it: codec_name, width, height, pix_fmt, r_frame_rate,
// nb_read_frames.
inline std::map<std::string, std::string> ProbeVideo(const std::filesystem::path& file)
{
    const ProcessResult result = RunProgram("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                                        "-show_entries",
                                                        "stream=codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames",
                                                        "-of", "default=noprint_wrappers=1", "file:" + file.string()});
    std::map<std::string, std::string> fields;
    std::istringstream lines(result.Output);
    for (std::string line; std::getline(lines, line);)
        if (size_t equals = line.find('='); equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    return fields;
}

// Every frame decoded to tight RGB bytes.
inline std::vector<uint8_t> DecodeRgb(const std::filesystem::path& file)
{
    const ProcessResult result =
        RunProgram("ffmpeg", {"-v", "error", "-i", "file:" + file.string(), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    return std::vector<uint8_t>(result.Output.begin(), result.Output.end());
}

inline uint16_t FloatToHalf(float value)
{
    // Exact for the painter's values: multiples of 1/64 in [0, 1].
    if (value == 0.0f)
        return 0;
    int exponent = 0;
    const float mantissa = std::frexp(value, &exponent); // value = mantissa x 2^exponent, mantissa in [0.5, 1)
    return uint16_t(((exponent + 14) << 10) | (uint32_t(mantissa * 2048.0f) & 0x3FF));
}

// The painter's colour of frame k, as RGBA floats.
inline std::array<float, 4> PaintedColour(uint32_t k)
{
    const float f = float(k % 64) / 64.0f;
    return {f, 1.0f - f, 0.5f, 1.0f};
}

// Fills each recording renderer's final image with PaintedColour(frame) after its flush (with shaded, the
// red channel instead runs across each row, so a frame is not one flat colour); frames listed in lost come
// without a final image.
class ScopedFramePainter {
public:
    explicit ScopedFramePainter(std::vector<uint32_t> lost = {}, bool shaded = false)
    {
        FramePainter::SetFramePainterForTesting([lost, shaded](Image2D& image, uint32_t k) {
            if (std::find(lost.begin(), lost.end(), k) != lost.end())
                return false;
            const std::array<float, 4> colour = PaintedColour(k);
            const size_t pixels = size_t(image.GetWidth()) * image.GetHeight();
            std::vector<uint16_t> halves(pixels * 4);
            for (size_t i = 0; i < halves.size(); ++i)
                halves[i] = FloatToHalf(shaded && i % 4 == 0 ? float(i / 4 % image.GetWidth() % 64) / 64.0f : colour[i % 4]);
            image.CopyFromHostBuffer(Buffer(halves.data(), halves.size() * sizeof(uint16_t)));
            return true;
        });
    }
    ~ScopedFramePainter() { FramePainter::SetFramePainterForTesting(nullptr); }
};

} // namespace Tovin::Testing

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Recording/VideoTestSupport.h"
#include "SamplePlayer.h"
#include "Support/IndependentReader.h"
#include "Support/TestSupport.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Renderer/TextureImporter.h"

namespace Tovin::Testing {
namespace {

using nlohmann::json;

// Enough frames for the scene to start, its arm to reach its goal (after about 50 steps) and the session to finish.
constexpr uint64_t kRecordedFrames = 70;

std::string Sql(const std::filesystem::path& path) { return IndependentReader::Literal(path); }

// How many rows of the episode repeat the value of the row before them in one column.
int64_t Repeats(const std::filesystem::path& data, const std::string& column)
{
    const json result = IndependentReader::Query("select count(*) as n from (select \"" + column +
                                                 "\" as v, lag(\"" + column + "\") over (order by index) as p from " +
                                                 Sql(data) + ") where v = p");
    return std::stoll(result[0]["n"].get<std::string>());
}

// The player's view of the camera that shows row k's state is the one of frame k + kViewOfRow: a tick's recorders
// run before its physics step, the view is drawn after it.
constexpr int64_t kViewOfRow = -1;
constexpr uint32_t kRecordedWidth = 256;
constexpr uint32_t kRecordedHeight = 144;
constexpr size_t kFrameBytes = size_t(kRecordedWidth) * kRecordedHeight * 3;

// The player's own view of the scene's camera (the recorded one, at the video's size), captured on frame n.
Buffer ViewCapture(const std::filesystem::path& directory, int64_t n)
{
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%05lld.png", static_cast<long long>(n));
    ImageFormat format = ImageFormat::RGBA;
    uint32_t width = 0, height = 0;
    Buffer pixels = TextureImporter::ToBufferFromFile(directory / name, format, width, height);
    return width == kRecordedWidth && height == kRecordedHeight ? std::move(pixels) : Buffer();
}

// The mean absolute difference, per channel, of decoded video frame k and an RGBA view capture.
float Difference(const std::vector<uint8_t>& video, size_t k, const Buffer& view)
{
    double sum = 0.0;
    for (size_t i = 0; i < size_t(kRecordedWidth) * kRecordedHeight; ++i)
        for (size_t c = 0; c < 3; ++c)
            sum += std::abs(int(video[k * kFrameBytes + i * 3 + c]) - int(view.As<uint8_t>()[i * 4 + c]));
    return float(sum / double(kFrameBytes));
}

float MeanLevel(const std::vector<uint8_t>& video, size_t k)
{
    double sum = 0.0;
    for (size_t i = 0; i < kFrameBytes; ++i)
        sum += video[k * kFrameBytes + i];
    return float(sum / double(kFrameBytes));
}

} // namespace

// The player on the sample's recording scene (1101) and lavapipe, as `TV_START_SCENE=1101 scripts/run` plays it:
// its motion graph moves both joints of the arm on every step, its script ends the one episode as a success when
// the arm has reached its goal, and the dataset reads as a loader reads it, a frame for every row.
TEST(RecordingSceneTest, TheSamplesRecordingIsOneSuccessfulEpisodeOfAMovingArm)
{
    TV_REQUIRE_INDEPENDENT_READER();
    if (!HasRealFFmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    TempDirectory directory;
    ScopedCurrentDirectory current(directory.Path());
    // The renderer's built-in images load from Resources/ under the working directory.
    std::filesystem::create_directory_symlink(FileSystem::GetExecutablePath().parent_path() / "Resources", "Resources");
    const std::filesystem::path capture = directory.Path() / "capture";
    setenv("TV_CAPTURE_DIR", capture.c_str(), 1);
    setenv("TV_START_SCENE", "1101", 1);
    const int status = PlaySample({kRecordedWidth, kRecordedHeight, kRecordedFrames, {}});
    unsetenv("TV_START_SCENE");
    unsetenv("TV_CAPTURE_DIR");
    ASSERT_EQ(status, 0);

    std::vector<std::filesystem::path> sessions;
    for (const auto& entry : std::filesystem::directory_iterator(directory.Path() / "Recordings" / "DataSessions"))
        sessions.push_back(entry.path());
    ASSERT_EQ(sessions.size(), 1u);
    const std::filesystem::path& session = sessions[0];
    const std::filesystem::path check = std::filesystem::path(TV_TEST_DATA_DIR) / "../../../scripts/check-dataset";
    const ProcessResult checked = RunProgram("node", {check.string(), session.string()});
    EXPECT_EQ(checked.ExitCode, 0) << checked.Output;
    EXPECT_NE(checked.Output.find(": consistent"), std::string::npos) << checked.Output;

    const json episode = IndependentReader::Query("select length, success from " +
                                                  Sql(session / "meta/episodes/chunk-000/file-000.parquet"));
    ASSERT_EQ(episode.size(), 1u);
    EXPECT_EQ(episode[0]["success"], true) << "the script ended the episode, not the frame limit";
    const int64_t length = std::stoll(episode[0]["length"].get<std::string>());
    EXPECT_GT(length, 20);
    EXPECT_LT(length, 100);
    const std::filesystem::path data = session / "data/chunk-000/file-000.parquet";
    EXPECT_EQ(Repeats(data, "action"), 0) << "the targets move on every row";
    EXPECT_EQ(Repeats(data, "observation.state"), 0) << "the joints move on every row";
    const json ends = IndependentReader::Query("select list_distance(first(\"observation.state\" order by index), "
                                               "last(\"observation.state\" order by index)) as d from " + Sql(data));
    EXPECT_GT(ends[0]["d"].get<double>(), 0.5) << "from rest to (0.5, 0.8)";

    // The video's first and last frames show the arm at its two ends.
    const std::vector<uint8_t> frames = DecodeRgb(session / "videos/observation.images.front/chunk-000/file-000.mp4");
    ASSERT_EQ(frames.size(), kFrameBytes * size_t(length));
    size_t changed = 0;
    for (size_t i = 0; i < kFrameBytes; ++i)
        changed += std::abs(int(frames[i]) - int(frames[frames.size() - kFrameBytes + i])) > 24;
    EXPECT_GT(changed, 100u) << "the arm has moved in the picture";

    // Frame k shows row k: it is the player's own view of the same camera in row k's state (kViewOfRow), within
    // what the encoding costs; while the arm moves, it is closer to that view than to the views two frames before
    // or after. No leading frame is dark.
    const float lit = MeanLevel(frames, size_t(length) - 1);
    for (size_t k : {size_t(1), size_t(2), size_t(length) / 4, size_t(length) / 2, size_t(length) - 1}) {
        SCOPED_TRACE("video frame " + std::to_string(k));
        EXPECT_GT(MeanLevel(frames, k), 0.8f * lit) << "lit like the last frame";
        const Buffer view = ViewCapture(capture, int64_t(k) + kViewOfRow);
        ASSERT_TRUE(view) << "the view was captured";
        const float same = Difference(frames, k, view);
        EXPECT_LT(same, 6.0f);
        if (k != size_t(length) / 4 && k != size_t(length) / 2)
            continue;
        for (int64_t other : {int64_t(k) + kViewOfRow - 2, int64_t(k) + kViewOfRow + 2})
            if (const Buffer near = ViewCapture(capture, other))
                EXPECT_LT(same, Difference(frames, k, near)) << "the view of frame " << other << " is closer";
    }
    EXPECT_GT(MeanLevel(frames, 0), 0.8f * lit) << "frame 0 is lit like the last";
}

} // namespace Tovin::Testing

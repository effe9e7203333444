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

namespace Tovin::Testing {
namespace {

using nlohmann::json;

// Enough frames for the scene to start, its arm to reach its goal (after about 50 steps) and the session to finish.
constexpr uint64_t kFrames = 70;

std::string Sql(const std::filesystem::path& path) { return IndependentReader::Literal(path); }

// How many rows of the episode repeat the value of the row before them in one column.
int64_t Repeats(const std::filesystem::path& data, const std::string& column)
{
    const json result = IndependentReader::Query("select count(*) as n from (select \"" + column +
                                                 "\" as v, lag(\"" + column + "\") over (order by index) as p from " +
                                                 Sql(data) + ") where v = p");
    return std::stoll(result[0]["n"].get<std::string>());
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
    setenv("TV_START_SCENE", "1101", 1);
    const int status = PlaySample({256, 144, kFrames, {}});
    unsetenv("TV_START_SCENE");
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
    const size_t frameBytes = 256 * 144 * 3;
    ASSERT_EQ(frames.size(), frameBytes * size_t(length));
    size_t changed = 0;
    for (size_t i = 0; i < frameBytes; ++i)
        changed += std::abs(int(frames[i]) - int(frames[frames.size() - frameBytes + i])) > 24;
    EXPECT_GT(changed, 100u) << "the arm has moved in the picture";
}

} // namespace Tovin::Testing

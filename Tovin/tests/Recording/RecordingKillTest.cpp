/*
 * Kills a recording process at a random frame and checks that what it left on disk agrees with
 * itself. The parent test forks and runs this same program again with a filter that selects only
 * the child test, passing the output directory, frame and video switch through the environment.
 * The child records until it sends itself SIGKILL; the parent then compares data, meta and video
 * files. Only after those checks does it start another session in the same directory, because that
 * session cleans up the leftovers they look at.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "Recording/RecordingTestSupport.h"
#include "Recording/VideoTestSupport.h"
#include "Support/IndependentReader.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Recording/SessionLock.h"
#include "Tovin/Scene/Components/RenderComponents.h"

using namespace Tovin;
using namespace Tovin::Testing;
using nlohmann::json;

// A player killed while recording keeps every finished episode readable: the meta files list exactly the data
// files that were closed.
namespace {

// The child ends an episode after this many steps, so a kill at frame 50 comes after two finished
// episodes and ten steps of a third.
constexpr int EpisodeSteps = 20;

std::string SqlOf(const std::filesystem::path& path) { return IndependentReader::Literal(path); }

// Runs this program's child test, which records until frame `frame` and then kills itself.
int RunChild(const std::filesystem::path& output, int frame, bool video)
{
    // The environment is changed in the forked child only, so the parent's stays as it was and a
    // video run does not affect another run. The variables survive execl, which replaces the child
    // with a fresh start of the program.
    const pid_t pid = fork();
    if (pid == 0) {
        if (video)
            setenv("TV_KILL_CHILD_VIDEO", "1", 1);
        setenv("TV_KILL_CHILD_OUTPUT", output.c_str(), 1);
        setenv("TV_KILL_CHILD_FRAME", std::to_string(frame).c_str(), 1);
        execl("/proc/self/exe", "child", "--gtest_filter=RecordingKillChild.*", "--gtest_also_run_disabled_tests",
              static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and buffered output copied
        // from the parent, and the caller sees a normal exit with 127 where it requires a death by
        // SIGKILL.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// A failed ASSERT returns from this function only; the calling test goes on with its next check.
void CheckTree(const std::filesystem::path& session)
{
    // Every finished data file reads; only the open one, still "<name>.partial", has no footer.
    std::vector<std::filesystem::path> finished;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(session / "data")) {
        if (!entry.is_regular_file())
            continue;
        if (entry.path().extension() == ".partial")
            continue;
        // Anything in the data directory other than a finished or a partial file counts as an
        // error.
        ASSERT_EQ(entry.path().extension(), ".parquet") << entry.path();
        finished.push_back(entry.path());
    }
    for (const std::filesystem::path& file : finished)
        EXPECT_NO_THROW(IndependentReader::Query("select count(*) from " + SqlOf(file))) << file;
    if (!std::filesystem::exists(session / "meta/info.json"))
        return; // killed before the first file was closed and listed
    std::ifstream infoFile(session / "meta/info.json");
    const json info = json::parse(infoFile);
    std::ifstream statsFile(session / "meta/stats.json");
    const json stats = json::parse(statsFile);
    // Sorted by the exclusive end index, so the last row's value is the total number of listed
    // frames, which is compared with the row count below.
    const json episodes = IndependentReader::Query(
        "select \"data/chunk_index\" as c, \"data/file_index\" as f, dataset_to_index as t from " +
        SqlOf(session / "meta/episodes/*/file-000.parquet") + " order by dataset_to_index");
    ASSERT_FALSE(episodes.empty());
    std::string listed;
    for (const json& episode : episodes) {
        // Rebuilds the path from the table's numbers, which arrive as strings: chunk "0" and file
        // "3" become data/chunk-000/file-003.parquet.
        const std::filesystem::path file = session / fmt::format("data/chunk-{:03d}/file-{:03d}.parquet",
                                                                 std::stoi(episode["c"].get<std::string>()),
                                                                 std::stoi(episode["f"].get<std::string>()));
        EXPECT_TRUE(std::filesystem::exists(file)) << file << " is listed";
        listed += (listed.empty() ? "[" : ", ") + SqlOf(file);
    }
    listed += "]";
    // Counts rows in the listed files only. A data file closed just before the kill may be on disk
    // but not yet listed, and counting it would make the totals differ from info.json.
    const json rows = IndependentReader::Query("select count(*) as n, count(distinct episode_index) as e from read_parquet(" +
                                               listed + ")");
    const int64_t frames = std::stoll(rows[0]["n"].get<std::string>());
    // total_episodes must match both the episode numbers found in the rows and the length of the
    // episodes table, so neither an episode without data nor one missing from the table passes.
    EXPECT_EQ(info["total_episodes"], std::stoll(rows[0]["e"].get<std::string>()));
    EXPECT_EQ(info["total_episodes"], episodes.size());
    EXPECT_EQ(info["total_frames"], frames);
    EXPECT_EQ(std::stoll(episodes.back()["t"].get<std::string>()), frames);
    EXPECT_EQ(stats["observation.state"]["count"][0], frames);
}

// Each video the episodes table names is a finished file holding its episode's frames.
void CheckVideos(const std::filesystem::path& session)
{
    if (!std::filesystem::exists(session / "meta/info.json"))
        return;
    // The opening quote of a column name that contains slashes; the query appends the rest of the
    // name and the closing quote.
    const std::string video = "\"videos/observation.images.front/";
    // The child films at 50 frames a second, so seconds times 50 is the frame count: a 0.4 s span
    // gives 20. Rounding removes the error of the subtraction, and the cast to int makes the value
    // a JSON number whose dump() is plain digits.
    const json episodes = IndependentReader::Query(
        "select " + video + "chunk_index\" as c, " + video + "file_index\" as f, round((" + video + "to_timestamp\" - " +
        video + "from_timestamp\") * 50)::int as n from " +
        SqlOf(session / "meta/episodes/*/file-000.parquet") + " order by episode_index");
    std::set<std::filesystem::path> listed;
    for (const json& episode : episodes) {
        // Checked before the conversions below, which would throw on a null index.
        ASSERT_FALSE(episode["f"].is_null()) << "a finished episode's video is there";
        const std::filesystem::path file =
            session / fmt::format("videos/observation.images.front/chunk-{:03d}/file-{:03d}.mp4",
                                  std::stoi(episode["c"].get<std::string>()), std::stoi(episode["f"].get<std::string>()));
        EXPECT_EQ(ProbeVideo(file)["nb_read_frames"], episode["n"].dump()) << file;
        listed.insert(file);
    }
    // The file open at the kill stays under its temporary name, which nothing lists.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(session / "videos"))
        if (entry.path().extension() == ".partial")
            EXPECT_FALSE(listed.count(entry.path().parent_path() / entry.path().stem())) << entry.path();
}

} // namespace

TEST(RecordingKillTest, AKilledSessionKeepsItsFinishedEpisodes)
{
    TV_REQUIRE_INDEPENDENT_READER();
    // A seed given in the environment repeats a failing series; without one, each run of the test
    // draws new frames.
    const char* fixed = std::getenv("TV_KILL_SEED");
    const uint32_t seed = fixed ? uint32_t(std::strtoul(fixed, nullptr, 10)) : std::random_device()();
    std::cout << "kill seed " << seed << " (TV_KILL_SEED repeats it)\n";
    std::mt19937 random(seed);
    for (int run = 0; run < 4; ++run) {
        // Both bounds are included. The lower one is past the first episode's 20 steps, so the
        // child has ended at least one episode when it dies.
        const int frame = std::uniform_int_distribution<int>(30, 200)(random);
        // Only the last of the four runs records video, and only where a real FFmpeg is present.
        const bool video = run == 3 && HasRealFFmpeg();
        SCOPED_TRACE(fmt::format("seed {}, killed at frame {}{}", seed, frame, video ? ", video on" : ""));
        TempDirectory output;
        const int status = RunChild(output.Path(), frame, video);
        // Requires the kill itself: a child that failed to start, skipped or ended normally would
        // have a different status and leave nothing worth checking.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
        // The name carries the fixed session time that RecordingScene sets, in the child as well
        // as here.
        const std::filesystem::path session = output.Path() / "DataSessions" / "session_2026-01-31_14-05-09";
        ASSERT_TRUE(std::filesystem::is_directory(session / "data"));
        CheckTree(session);
        if (video)
            CheckVideos(session);
        if (std::filesystem::exists(session / "meta/info.json")) {
            // Every finished episode agrees; what the kill left behind (the open files, a file closed after the
            // last meta update) is named.
            const std::filesystem::path check = std::filesystem::path(TV_TEST_DATA_DIR) / "../../../../scripts/check-dataset";
            const ProcessResult result = RunProgram("node", {check.string(), session.string()});
            std::istringstream lines(result.Output);
            // Only lines that report a disagreement are judged, and just the two endings below are
            // accepted; other output of the script is ignored.
            for (std::string line; std::getline(lines, line);)
                if (line.starts_with("disagrees: "))
                    EXPECT_TRUE(line.ends_with(": (file): unfinished (.partial) file left by a session that did not end") ||
                                line.ends_with(": (file): not listed in the meta files"))
                        << result.Output;
        }
        // The next session in the same directory removes the files the killed one left open.
        NullRendererScope renderer;
        // This scene has no roots: starting and stopping a session is enough to trigger the
        // cleanup. Its own temporary directory is replaced by the killed session's before the
        // start.
        RecordingScene next;
        next.Config().OutputDirectory = output.Path();
        next.Observer().StartRecording();
        next.Observer().StopRecording();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(session))
            EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
        EXPECT_FALSE(std::filesystem::exists(session / SessionLock::FileName));
    }
}

// The child: two arm roots recording 20-step episodes, one file each, until its frame comes.
TEST(RecordingKillChild, RecordUntilKilled)
{
    // Without the variable the test skips itself, so an ordinary run of the whole program does not
    // enter the endless loop below and get killed.
    const char* output = std::getenv("TV_KILL_CHILD_OUTPUT");
    if (!output)
        GTEST_SKIP() << "run by RecordingKillTest";
    const int frame = std::atoi(std::getenv("TV_KILL_CHILD_FRAME"));
    NullRendererScope renderer;
    ScopedRuntimeAssets assets;
    RecordingScene rec;
    rec.Config().OutputDirectory = output;
    rec.Config().EpisodesPerFile = 1;
    rec.Config().TotalEpisodes = 0;
    rec.AddRoot(RecordingData("Elbow.xml"), "Left");
    rec.AddRoot(RecordingData("Elbow.xml"), "Right");
    const bool video = std::getenv("TV_KILL_CHILD_VIDEO") != nullptr;
    if (video) {
        Renderer::BeginInlineSubmission();
        Entity camera = rec.Scene->CreateEntity("Front");
        camera.AddComponent<CameraComponent>();
        rec.Scene->GetSettings().UpdateDataCameraRecorderSettings.Enabled = true;
        rec.Config().EnableRecordVideo = true;
        rec.Config().Cameras = {RecordedCamera(camera, "front", 64, 48)};
        // Both rates match the 20 ms step, so one step gives one row and one video frame, which
        // the frame count in CheckVideos relies on.
        rec.Config().DataHz = 50.0;
        rec.Config().VideoFramerate = 50.0;
    }
    // Frames that show something, as a camera's would.
    ScopedFramePainter painter({}, true);
    rec.Observer().StartRecording();
    StepContext step20;
    step20.StepNanoseconds = 20'000'000;
    // The order matters: the step and its camera frame come first, then the end of the episode,
    // then the kill. At frame 40 the second episode is already ended, while at frame 39 its 19
    // steps are lost.
    for (int step = 1;; ++step) {
        rec.Tick(1);
        if (video)
            rec.Observer().OnPostRender(step20);
        if (step % EpisodeSteps == 0)
            rec.Observer().EndCurrentEpisode(true);
        // SIGKILL cannot be caught, so no destructor, flush or file close runs after this point.
        if (step == frame)
            raise(SIGKILL);
    }
}

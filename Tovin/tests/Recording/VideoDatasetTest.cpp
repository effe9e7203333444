/*
 * Records two short episodes with one camera through the observer, then judges the result from
 * outside the engine: by SQL over the episode parquet, by ffprobe on the mp4 files and by the
 * checker script's exit code and output. The fixture prepares the scene and a 64x48 camera at 50
 * frames per second. A test that needs a fake encoder or a painter installs it before
 * RecordTwoEpisodes and inspects the session folder afterwards. The ffmpeg search and the inline
 * submission are shared state, which is why TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Recording/RecordingTestSupport.h"
#include "Support/IndependentReader.h"
#include "Support/LogCapture.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Scene/Components/RenderComponents.h"
#include "VideoTestSupport.h"

using namespace Tovin;
using namespace Tovin::Testing;
using nlohmann::json;

// Recording sessions with camera video on, read back as a dataset loader reads them.
namespace {

class VideoDatasetTest : public RecordingTest {
protected:
    void SetUp() override
    {
        TV_REQUIRE_INDEPENDENT_READER();
        // GTEST_SKIP returns from SetUp and keeps the test body from running. The check also
        // applies to the test that swaps in a fake encoder.
        if (!HasRealFFmpeg())
            GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
        FFmpegLocator::ResetForTesting();
        Renderer::BeginInlineSubmission();
        m_Rec.AddRoot(RecordingData("Elbow.xml"));
        Entity camera = m_Rec.Scene->CreateEntity("Front");
        camera.AddComponent<CameraComponent>();
        m_Rec.Scene->GetSettings().UpdateDataCameraRecorderSettings.Enabled = true;
        ObserverConfig& config = m_Rec.Config();
        config.EnableRecordVideo = true;
        // One frame per 20 ms, the same as the step in RecordTwoEpisodes, so each step owes one
        // frame and 30 steps make 30 / 50 = 0.6 s of video. Changing one of the two alone breaks
        // the expected counts and timestamps.
        config.VideoFramerate = 50.0;
        config.Cameras = {RecordedCamera(camera, "front", 64, 48)};
        config.TotalEpisodes = 2;
    }
    void TearDown() override
    {
        Renderer::EndInlineSubmission();
        FFmpegLocator::ResetForTesting();
    }

    // Two episodes of 30 steps, a camera frame after each step.
    void RecordTwoEpisodes()
    {
        StepContext step;
        step.StepNanoseconds = 20'000'000;
        m_Rec.Observer().StartRecording();
        for (int episode = 0; episode < 2; ++episode) {
            for (int i = 0; i < 30; ++i) {
                m_Rec.Observer().OnUpdate(step);
                m_Rec.Observer().OnPostRender(step);
            }
            // Ending the episode also ends its video file: the next episode's frames go to file
            // index 1 and start again at 0.0 s.
            m_Rec.Observer().EndCurrentEpisode(true);
        }
    }
    // Gives one row per episode, in episode order. The column names contain slashes and dots, so
    // SQL needs them in double quotes: `video` opens the quote and the text after each use closes
    // it. Integers come back as strings ("30") and timestamps as numbers, and the expected JSON
    // has to be spelled the same way.
    json Episodes()
    {
        const std::string video = "\"videos/observation.images.front/";
        return IndependentReader::Query(
            "select length as n, " + video + "file_index\" as f, " + video + "from_timestamp\" as a, " + video +
            "to_timestamp\" as b from " +
            IndependentReader::Literal(m_Rec.Session() / "meta/episodes/chunk-000/file-000.parquet") + " order by episode_index");
    }

    RecordingScene m_Rec;
};

} // namespace

TEST_F(VideoDatasetTest, EachEpisodesVideoHoldsItsFrames)
{
    RecordTwoEpisodes();
    EXPECT_EQ(Episodes(), json::parse(R"([{"n": "30", "f": "0", "a": 0.0, "b": 0.6}, {"n": "30", "f": "1", "a": 0.0, "b": 0.6}])"));
    for (int file = 0; file < 2; ++file) {
        const std::filesystem::path path =
            m_Rec.Session() / fmt::format("videos/observation.images.front/chunk-000/file-{:03d}.mp4", file);
        // With -count_frames ffprobe decodes the stream and counts, so the number does not rest on
        // the file's header. A field missing from the output reads as an empty string here and
        // fails the comparison.
        std::map<std::string, std::string> probe = ProbeVideo(path);
        EXPECT_EQ(probe["nb_read_frames"], "30") << path;
        EXPECT_EQ(probe["r_frame_rate"], "50/1");
    }
}

TEST_F(VideoDatasetTest, AnEncoderThatDiesKeepsEveryDataRowAndNullsItsVideoCells)
{
    ScopedFFmpeg fake(FakeFFmpeg("dies-at-frame-ten"));
    // 64 x 48 x 4 = 12288 bytes, one frame at four bytes per pixel. A child process inherits the
    // variable, so it must be set before recording starts the encoder.
    ScopedEnvironment frameBytes("TV_FAKE_FRAME_BYTES", std::to_string(64 * 48 * 4));
    LogCapture log;
    RecordTwoEpisodes();
    // The pipe holds many frames, so whether a write still finds the encoder gone or the session's close is the
    // first to see its exit depends on how fast the frames came; either way the failure is reported with its output.
    const std::string text = log.ConsoleText();
    EXPECT_TRUE(text.find("FFmpeg stopped while writing observation.images.front (") != std::string::npos ||
                text.find("FFmpeg failed (exit code 1):") != std::string::npos)
        << text;
    EXPECT_NE(log.ConsoleText().find("encoder fault at frame 10"), std::string::npos);
    // The row count stays 30 for both episodes while file index and timestamps turn null, so no
    // row points at a video that is not there.
    EXPECT_EQ(Episodes(), json::parse(R"([{"n": "30", "f": null, "a": null, "b": null}, {"n": "30", "f": null, "a": null, "b": null}])"));
    EXPECT_FALSE(std::filesystem::exists(m_Rec.Session() / "videos/observation.images.front/chunk-000/file-000.mp4.partial"));
}

// The dataset checker reads a session as a loader does: the engine's session passes, and each hand-made
// fault (a frame short, a frame long, a flat black video, rows shifted off their index) fails naming the
// file, the episode and the field.
TEST_F(VideoDatasetTest, TheDatasetCheckerRefusesWhatALoaderCannotRead)
{
    // Shading is needed because the checker refuses a flat first frame, and the plain painter
    // fills a frame with one colour. With it, red runs from 0 to 63/64 across the 64 pixels of a
    // row.
    ScopedFramePainter painter({}, true);
    RecordTwoEpisodes();
    const std::filesystem::path check = std::filesystem::path(TV_TEST_DATA_DIR) / "../../../../scripts/check-dataset";
    const auto run = [&](const std::filesystem::path& session) { return RunProgram("node", {check.string(), session.string()}); };
    // The untouched session has to pass first; otherwise a failing copy would say nothing about
    // the fault put into it.
    const ProcessResult whole = run(m_Rec.Session());
    ASSERT_EQ(whole.ExitCode, 0) << whole.Output;

    const std::string video = "videos/observation.images.front/chunk-000/file-000.mp4";
    // Encodes to a second file and renames it over the video at the end, because `input` may be
    // that same video and ffmpeg cannot overwrite a file it is still reading.
    const auto encode = [&](const std::filesystem::path& session, std::vector<std::string> input, std::vector<std::string> options) {
        const std::filesystem::path file = session / video, out = session / "encoded.mp4";
        std::vector<std::string> arguments = {"-v", "error", "-y"};
        arguments.insert(arguments.end(), input.begin(), input.end());
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-r", "50", out.string()});
        ASSERT_EQ(RunProgram("ffmpeg", arguments).ExitCode, 0);
        std::filesystem::rename(out, file);
    };
    const auto fromFile = [&](const std::filesystem::path& session) {
        return std::vector<std::string> {"-i", "file:" + (session / video).string()};
    };
    struct Case {
        const char* Name;
        std::function<void(const std::filesystem::path&)> Break;
        std::string Expected;
    };
    // The black clip keeps the right count of 30 frames, so the frame count cannot be what fails
    // it.
    const std::vector<Case> cases = {
        {"a frame short", [&](const auto& s) { encode(s, fromFile(s), {"-frames:v", "29"}); },
         video + ": frames: episode 0: 29 frames between 0 and 0.6 s, its 30 steps need 30"},
        {"a frame long", [&](const auto& s) { encode(s, fromFile(s), {"-vf", "tpad=stop=1:stop_mode=clone"}); },
         video + ": frames: episode 0: 31 frames"},
        {"black", [&](const auto& s) { encode(s, {"-f", "lavfi", "-i", "color=black:s=64x48:r=50"}, {"-frames:v", "30"}); },
         video + ": frames: episode 0: the first frame is one flat colour"},
        {"shifted index",
         [&](const auto& s) {
             // Adding one to each index pushes one row out of the range that belongs to episode 0,
             // leaving 29 of its 30. The result goes to a new file first, since the query is still
             // reading the old one.
             const std::filesystem::path data = s / "data/chunk-000/file-000.parquet", out = s / "shifted.parquet";
             IndependentReader::Query("copy (select * replace (index + 1 as index) from " + IndependentReader::Literal(data) +
                                      ") to " + IndependentReader::Literal(out) + " (format parquet)");
             std::filesystem::rename(out, data);
         },
         "data/chunk-000/file-000.parquet: index: episode 0 holds 29 rows"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        // Each case works on its own copy, so faults do not add up from one case to the next.
        const std::filesystem::path session = m_Rec.Output.Path() / test.Name;
        std::filesystem::copy(m_Rec.Session(), session, std::filesystem::copy_options::recursive);
        test.Break(session);
        const ProcessResult result = run(session);
        EXPECT_EQ(result.ExitCode, 1) << result.Output;
        // Node also exits with 1 on an uncaught exception, so the message is what ties the failure
        // to the intended fault.
        EXPECT_NE(result.Output.find("disagrees: " + test.Expected), std::string::npos) << result.Output;
    }
}

/*
 * Drives the camera recorder with fake video writers and checks the log of calls they receive.
 * Some tests call CameraRecorder directly with a hand-filled DataState. Others run an Observer
 * through OnUpdate and OnPostRender, so that the order of a tick's tasks counts too. The expected
 * logs fix an order: initialize, begin the episode, write frames, end the episode, stop the
 * session. The raw method runs without fakes and is judged by the files it leaves.
 */
#include <gtest/gtest.h>

#include "Recording/RecordingTestSupport.h"
#include "Tovin/Recording/CameraRecorder.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

RecordingCamera CameraNamed(const char* name)
{
    RecordingCamera camera;
    camera.CameraName = name;
    return camera;
}

// Takes the list by value, so the log of the fakes stays whole for later checks.
std::vector<std::string> Without(std::vector<std::string> calls, const std::string& prefix)
{
    std::erase_if(calls, [&](const std::string& call) { return call.starts_with(prefix); });
    return calls;
}

} // namespace

TEST(CameraRecorderTest, AFrameWaitsForBackloggedWritersAndMasksOnlyGiveNoVideoInfo)
{
    struct Case {
        const char* Name;
        bool Video, Masks;
        std::vector<RecordingCamera> Cameras;
        int Backlog;
        // Three polls that answer true come before the one write, so CaptureFrame has to keep
        // polling until the writer catches up. The masks-only case has the same backlog of 3 but
        // expects no poll at all: a mask frame is written at once.
        std::vector<std::string> Frames; // the calls of one captured frame
        size_t VideoInfos;
    };
    const std::vector<Case> cases = {
        {"backlogged three polls", true, false, {CameraNamed("front")}, 3,
         {"IsBacklogged true", "IsBacklogged true", "IsBacklogged true", "Video WriteFrame 4"}, 1},
        {"masks only", false, true, {CameraNamed("front")}, 3, {"Mask WriteFrame 4"}, 0},
        {"two cameras", true, false, {CameraNamed("front"), CameraNamed("wrist")}, 0, {"Video WriteFrame 4", "Video WriteFrame 4"}, 2},
        {"no cameras", true, true, {}, 0, {}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        ScopedFakeVideoWriters fakes;
        ObserverConfig config;
        config.EnableRecordVideo = test.Video;
        config.EnableRecordMasks = test.Masks;
        config.Cameras = test.Cameras;
        DataState state;
        state.State = RecordingState::Recording;
        // This index is the number the fakes log, hence "WriteFrame 4" in the table.
        state.VideoFrameIndex = 4;
        CameraRecorder recorder(nullptr);
        recorder.Initialize(&state, config);
        EXPECT_EQ(recorder.GetVideoWriterCount() + recorder.GetMaskWriterCount(), test.Cameras.size());
        // Set and cleared after Initialize, so that the compared log holds the calls of
        // CaptureFrame alone.
        fakes.Log.BacklogPolls = test.Backlog;
        fakes.Log.Calls.clear();
        recorder.CaptureFrame({});
        EXPECT_EQ(fakes.Log.Calls, test.Frames);
        const std::vector<Data::EpisodeVideoInfo> infos = recorder.EndEpisode(true);
        // The infos follow the video writers, not the cameras: the masks-only case has one writer
        // and no info.
        ASSERT_EQ(infos.size(), test.VideoInfos);
        if (infos.size() == 2)
            EXPECT_EQ(infos[1].Key, "wrist") << "in camera order";
        recorder.StopSession();
        EXPECT_EQ(recorder.GetVideoWriterCount() + recorder.GetMaskWriterCount(), 0u);
    }
}

TEST(CameraRecorderTest, WritersSeeTheirFirstEpisodeBeforeTheSession)
{
    ScopedFakeVideoWriters fakes;
    RecordingScene rec;
    rec.Scene->GetSettings().UpdateDataCameraRecorderSettings.Enabled = true;
    rec.Config().EnableRecordVideo = true;
    rec.Config().Cameras = {CameraNamed("front")};
    // The scene and its configuration are filled in before this call. The session's first episode
    // opens here without a separate call.
    rec.Observer().StartRecording();
    StepContext frame;
    frame.StepNanoseconds = 20'000'000;
    rec.Observer().OnPostRender(frame);
    rec.Observer().OnPostRender(frame);
    // Nothing has ended the episode yet, so the stop has to end it first, and as not successful:
    // "EndEpisode false" precedes "StopSession".
    rec.Observer().StopRecording();
    // Polls are dropped because their number is not under test here; the order of the other calls
    // is.
    EXPECT_EQ(Without(fakes.Log.Calls, "IsBacklogged"),
              (std::vector<std::string>{"Video Initialize 0", "Video BeginEpisode 0", "Video StartSession", "Video WriteFrame 0",
                                        "Video WriteFrame 1", "Video EndEpisode false", "Video StopSession"}));
}

// The raw method keeps one empty file for every camera and reports no video.
TEST(CameraRecorderTest, RawWritersLeaveOneEmptyFile)
{
    TempDirectory dir;
    ObserverConfig config;
    config.VideoMethod = VideoMethod::RawRGBA;
    config.OutputDirectory = dir.Path();
    config.Cameras = {CameraNamed("front"), CameraNamed("wrist")};
    DataState state;
    state.State = RecordingState::Recording;
    CameraRecorder recorder(nullptr);
    recorder.Initialize(&state, config);
    recorder.StartSession();
    recorder.BeginEpisode(0);
    recorder.CaptureFrame({});
    const std::vector<Data::EpisodeVideoInfo> infos = recorder.EndEpisode(true);
    recorder.StopSession();
    // There is still one entry per camera, so the number of infos alone does not tell that a video
    // exists.
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].Key, "");
    EXPECT_EQ(infos[1].ToTimestamp, 0.0);
    // The listing takes in everything directly under the output directory, so a second file for
    // the second camera would fail the comparison.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::filesystem::path>{"raw_images.tiraw"});
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "raw_images.tiraw"), 0u);
}

// Whatever ends an episode (the frame limit, a script between the tick's data and camera tasks, the session's
// stop) and whichever task of a tick runs first, each episode's video holds a frame for every row; with the
// camera at half the data rate, a frame for every other row.
TEST(CameraRecorderTest, EveryEpisodeHoldsTheFramesOfItsRows)
{
    struct Case {
        const char* Name;
        bool CameraFirst;
        int CameraEvery;   // the camera runs on every n-th data tick
        int ScriptEndTick; // the tick whose script ends the episode as a success, -1 for none
        // Script on tick 37: rows 0 to 37 make 38, and the other 212 split into 100, 100 and 12.
        // At half rate with the script on tick 36, the even ticks 0 to 36 make 19 frames. The
        // later episodes cover ticks 37 to 136, 137 to 236 and 237 to 249, which hold 50, 50 and 6
        // even ticks.
        std::vector<int> Frames;
    };
    // 250 ticks at 50 Hz with a limit of 100 rows (2 s): episodes of 100, 100 and 50 rows.
    const std::vector<Case> cases = {
        {"frame limit", false, 1, -1, {100, 100, 50}},
        {"frame limit, camera task first", true, 1, -1, {100, 100, 50}},
        {"script on tick 37", false, 1, 37, {38, 100, 100, 12}},
        {"video at 25 fps, script on tick 36", false, 2, 36, {19, 50, 50, 6}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        ScopedFakeVideoWriters fakes;
        RecordingScene rec;
        rec.Scene->GetSettings().UpdateDataCameraRecorderSettings.Enabled = true;
        ObserverConfig& config = rec.Config();
        config.EnableRecordVideo = true;
        config.Cameras = {CameraNamed("front")};
        config.DataHz = 50.0;
        config.VideoFramerate = 50.0 / test.CameraEvery;
        config.MaxEpisodeDurationSeconds = 2;
        Observer& observer = rec.Observer();
        observer.StartRecording();
        StepContext data, camera;
        data.StepNanoseconds = 20'000'000;
        // Has to agree with VideoFramerate above: every second tick means a step of 40 ms and 25
        // fps.
        camera.StepNanoseconds = 20'000'000 * test.CameraEvery;
        for (int tick = 0; tick < 250; ++tick) {
            const bool cameraTick = tick % test.CameraEvery == 0;
            if (test.CameraFirst && cameraTick)
                observer.OnPostRender(camera);
            observer.OnUpdate(data);
            // The script comes after the tick's row and, unless the camera goes first, before its
            // frame. The expected 38 frames include the one for row 37, so ending the episode here
            // must not lose it.
            if (tick == test.ScriptEndTick)
                observer.EndCurrentEpisode(true);
            if (!test.CameraFirst && cameraTick)
                observer.OnPostRender(camera);
        }
        observer.StopRecording();
        // Each BeginEpisode opens a new counter and each WriteFrame adds to the latest one. This
        // works because there is one camera; a second would open its own counter for the same
        // episode.
        std::vector<int> frames;
        for (const std::string& call : fakes.Log.Calls) {
            if (call.starts_with("Video BeginEpisode"))
                frames.push_back(0);
            else if (call.starts_with("Video WriteFrame"))
                ++frames.back();
        }
        EXPECT_EQ(frames, test.Frames);
    }
}

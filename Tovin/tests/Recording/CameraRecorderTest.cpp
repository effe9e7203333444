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
        state.VideoFrameIndex = 4;
        CameraRecorder recorder(nullptr);
        recorder.Initialize(&state, config);
        EXPECT_EQ(recorder.GetVideoWriterCount() + recorder.GetMaskWriterCount(), test.Cameras.size());
        fakes.Log.BacklogPolls = test.Backlog;
        fakes.Log.Calls.clear();
        recorder.CaptureFrame({});
        EXPECT_EQ(fakes.Log.Calls, test.Frames);
        const std::vector<Data::EpisodeVideoInfo> infos = recorder.EndEpisode(true);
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
    rec.Observer().StartRecording();
    StepContext frame;
    frame.StepNanoseconds = 20'000'000;
    rec.Observer().OnPostRender(frame);
    rec.Observer().OnPostRender(frame);
    rec.Observer().StopRecording();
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
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].Key, "");
    EXPECT_EQ(infos[1].ToTimestamp, 0.0);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::filesystem::path>{"raw_images.tiraw"});
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "raw_images.tiraw"), 0u);
}

/*
 * Drives the Observer through whole recording sessions and checks its state, its log lines and the
 * files on disk. A RecordingScene supplies the scene, configuration and output directory;
 * StartRecording opens a session, Tick advances frames, and an episode ends by script, at the
 * frame limit or when the scene stops. Where the order of two steps matters, the tests compare the
 * positions of their log messages. The later tests cover configurations that are refused before
 * anything is created, and a writer that fails to start.
 */
#include <gtest/gtest.h>

#include "Recording/RecordingTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Recording/RecordingRefusals.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class ObserverTest : public RecordingTest {
protected:
    RecordingScene m_Rec;
    Observer& Obs() { return m_Rec.Observer(); }
    RecordingState State() { return Obs().GetState().State; }
};

// Offset of the first occurrence in the captured text, or npos when it is absent. Of two messages,
// the one with the smaller offset was logged first.
size_t Position(const LogCapture& log, const std::string& text) { return log.Text().find(text); }

} // namespace

TEST_F(ObserverTest, StartingNamesTheSessionOpensEpisodeZeroFirstAndIgnoresASecondStart)
{
    LogCapture log;
    Obs().StartRecording();
    EXPECT_EQ(State(), RecordingState::Recording);
    EXPECT_EQ(Obs().GetState().SessionName, "session_2026-01-31_14-05-09");
    EXPECT_EQ(Obs().GetState().SessionDirectory, m_Rec.Session());
    EXPECT_EQ(Obs().GetState().EpisodeFrameLimit, 2700u) << "90 s at 30 Hz";
    // Episode zero is opened before the recorder announces the session, so its message has to come
    // first.
    const size_t begin = Position(log, "[DataRecorder] Begin Episode.");
    ASSERT_NE(begin, std::string::npos) << log.Text();
    EXPECT_LT(begin, Position(log, "[DataRecorder] Starting Recording Session."));

    // A start while recording must leave the running session alone: it warns, and the count of
    // begun episodes stays at one.
    Obs().StartRecording();
    EXPECT_TRUE(log.Contains("warning: [Observer] StartSession ignored - check DataState.")) << log.Text();
    EXPECT_EQ(log.Count("[DataRecorder] Begin Episode."), 1u);
    EXPECT_EQ(State(), RecordingState::Recording);
}

// An episode no script ends closes at the frame limit as a failure; discarding repeats its index.
TEST_F(ObserverTest, TheFrameLimitEndsAnEpisodeAsFailed)
{
    for (const bool discard : {true, false}) {
        SCOPED_TRACE(discard);
        // A scene of its own for each mode, so that episode indices and settings do not carry over
        // from the first round.
        RecordingScene rec;
        rec.Config().DataHz = 30.0;
        rec.Config().EnableDiscardFailedEpisodes = discard;
        LogCapture log;
        rec.Observer().StartRecording();
        // One tick short of the limit of 90 s * 30 Hz = 2700, the episode is still open. The next
        // tick reaches the limit and sets the frame index back to 0.
        rec.Tick(2699);
        EXPECT_EQ(rec.Observer().GetState().FrameIndex, 2699u);
        rec.Tick(1);
        EXPECT_TRUE(log.Contains("warning: [Observer] Episode frame limit reached (2700). Forcing reset.")) << log.Text();
        // A discarded episode gives its index back, so the next one is 0 again; a kept failure
        // uses up index 0 and the next one is 1.
        EXPECT_EQ(rec.Observer().GetState().EpisodeIndex, discard ? 0u : 1u);
        EXPECT_EQ(rec.Observer().GetState().FrameIndex, 0u);
        EXPECT_EQ(log.Count("[DataRecorder] End Episode. Success: false"), 1u);
        rec.Observer().StopRecording();
    }
}

TEST_F(ObserverTest, TheTargetCountFinishesAndAStartInTheSameSecondOpensANewDirectory)
{
    m_Rec.Config().TotalEpisodes = 2;
    LogCapture log;
    Obs().StartRecording();
    m_Rec.Tick(3);
    // The first of two episodes leaves the session recording. The second gets no ticks and still
    // counts towards the target.
    Obs().EndCurrentEpisode(true);
    EXPECT_EQ(State(), RecordingState::Recording);
    Obs().EndCurrentEpisode(true);
    EXPECT_TRUE(log.Contains("info: [Observer] Reached target episode count (2). Stopping recording session."));
    EXPECT_EQ(State(), RecordingState::Finished);
    // Neither a stop nor another episode end may move the observer out of Finished, which is
    // checked after both calls.
    Obs().StopRecording();
    Obs().EndCurrentEpisode(true);
    EXPECT_TRUE(log.Contains("C# Call - EndCurrentEpisode ignored (state is not Recording)."));
    EXPECT_EQ(State(), RecordingState::Finished);
    EXPECT_TRUE(std::filesystem::is_directory(m_Rec.Session() / "meta"));

    // A new start is allowed from Finished. The plain session name is already taken, so the new
    // one gets the suffix "_1", and episodes count from 0 again.
    Obs().StartRecording();
    EXPECT_EQ(State(), RecordingState::Recording);
    EXPECT_EQ(Obs().GetState().SessionName, "session_2026-01-31_14-05-09_1");
    EXPECT_EQ(Obs().GetState().EpisodeIndex, 0u);
    Obs().StopRecording();
    EXPECT_TRUE(std::filesystem::exists(m_Rec.Session("_1") / "meta" / "info.json"));
    EXPECT_TRUE(std::filesystem::exists(m_Rec.Session() / "meta" / "info.json")) << "the first session's files stay";
}

TEST_F(ObserverTest, TasksAreKeptSortedInTheSceneAndTheTaskIndexIsTakenAsGiven)
{
    LogCapture log;
    // Registered out of order and with index 2 twice: the list ends up as 1, 2, 3, and the second
    // text for index 2 replaces the first instead of adding a fourth task.
    for (const auto& [index, text] : std::vector<std::pair<int, std::string>>{{3, "c"}, {1, "a"}, {2, "b"}, {2, "B"}})
        Obs().ScriptRegisterTask(index, text);
    const std::vector<RegisteredTask>& tasks = m_Rec.Config().RegisteredTasks;
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ((std::vector{tasks[0].Index, tasks[1].Index, tasks[2].Index}), (std::vector{1, 2, 3}));
    EXPECT_EQ(tasks[1].Description, "B");
    EXPECT_TRUE(log.Contains("Updated Task [2] description to: B"));
    // No registered task has the index -1, yet it is stored unchanged and survives the start
    // below.
    Obs().SetCurrentTaskIndex(-1);
    EXPECT_EQ(Obs().GetState().TaskIndex, -1);
    Obs().StartRecording();
    EXPECT_EQ(Obs().GetState().Tasks.size(), 3u);
    EXPECT_EQ(Obs().GetState().TaskIndex, -1) << "arming keeps the index";
}

TEST_F(ObserverTest, StoppingTheSceneEndsTheOpenEpisodeAsFailedFirst)
{
    Obs().StartRecording();
    m_Rec.Tick(5);
    // Created after the ticks, so the log holds just what stopping the scene writes.
    LogCapture log;
    SceneRecording::OnRuntimeStop(*m_Rec.Scene);
    EXPECT_EQ(State(), RecordingState::Idle);
    // The open episode has to be closed before the recorder stops.
    const size_t end = Position(log, "[DataRecorder] End Episode. Success: false");
    ASSERT_NE(end, std::string::npos) << log.Text();
    EXPECT_LT(end, Position(log, "[DataRecorder] Stopping Recording Session."));
    EXPECT_TRUE(log.Contains("Recording stopped. Session Name: session_2026-01-31_14-05-09"));
}

// A configuration the session could not honour arms nothing and creates nothing.
TEST_F(ObserverTest, RefusedConfigurationsLeaveTheObserverIdle)
{
    // Builds a camera whose default name-independent settings pass the checks, so a case changes
    // only the value it is about.
    const auto camera = [](const char* name, uint32_t width = 256, uint32_t height = 256) {
        RecordingCamera c;
        c.CameraName = name;
        c.VideoWidth = width;
        c.VideoHeight = height;
        return c;
    };
    // Expected is the text that follows the fixed prefix of the refusal message. It may stop
    // early, since the log is searched for it as a substring.
    struct Case {
        const char* Expected;
        std::function<void(ObserverConfig&)> Change;
    };
    // Each message names the setting, its value and the rule it breaks. Control characters and
    // backslashes in a camera name are escaped in the message, which is why the expected text has
    // them doubled. For a duplicate name the second camera is reported, at index 1.
    const std::vector<Case> cases = {
        {"FilesPerChunk = 0 (must be at least 1)", [](ObserverConfig& c) { c.FilesPerChunk = 0; }},
        {"EpisodesPerFile = 0 (must be at least 1)", [](ObserverConfig& c) { c.EpisodesPerFile = 0; }},
        {"DataHz = 0 (must be a finite", [](ObserverConfig& c) { c.DataHz = 0.0; }},
        {"DataHz = nan (must be a finite", [](ObserverConfig& c) { c.DataHz = std::nan(""); }},
        {"DataHz = inf (must be a finite", [](ObserverConfig& c) { c.DataHz = INFINITY; }},
        {"Cameras[0].CameraName = \"\" (must name one directory", [&](ObserverConfig& c) { c.Cameras = {camera("")}; }},
        {"Cameras[0].CameraName = \"..\"", [&](ObserverConfig& c) { c.Cameras = {camera("..")}; }},
        {"Cameras[0].CameraName = \".\"", [&](ObserverConfig& c) { c.Cameras = {camera(".")}; }},
        {"Cameras[0].CameraName = \"../x\"", [&](ObserverConfig& c) { c.Cameras = {camera("../x")}; }},
        {"Cameras[0].CameraName = \"a\\\\b\"", [&](ObserverConfig& c) { c.Cameras = {camera("a\\b")}; }},
        {"Cameras[0].CameraName = \"a\\nb\"", [&](ObserverConfig& c) { c.Cameras = {camera("a\nb")}; }},
        {"Cameras[1].CameraName = \"front\" (is used by another camera)",
         [&](ObserverConfig& c) { c.Cameras = {camera("front"), camera("front")}; }},
        {"Cameras[0].VideoWidth = 255 (must be even", [&](ObserverConfig& c) { c.Cameras = {camera("f", 255)}; }},
        {"Cameras[0].VideoHeight = 0 (must be even", [&](ObserverConfig& c) { c.Cameras = {camera("f", 256, 0)}; }},
        {"Cameras[0].VideoWidth = 16384 (must be at most 4096)",
         [&](ObserverConfig& c) { c.Cameras = {camera("f", 16384, 256)}; }},
        {"Cameras[1].VideoHeight = 4098 (must be at most 4096)",
         [&](ObserverConfig& c) { c.Cameras = {camera("a"), camera("b", 256, 4098)}; }},
        {"Cameras = 5 cameras of 83886080 pixels in total (width x height over all cameras must be at most",
         [&](ObserverConfig& c) {
             // Each camera is exactly at the limit of 4096 per side and would pass alone; it is
             // the sum, 5 * 4096 * 4096 = 83886080 pixels, that is refused.
             for (const char* name : {"a", "b", "c", "d", "e"})
                 c.Cameras.push_back(camera(name, 4096, 4096));
         }},
        {"MaxEpisodeDurationSeconds = 4000000 (the held-episode pool would take",
         [](ObserverConfig& c) {
             // Discarding has to be on for this case, because only then does the buffer pool grow
             // with the episode duration.
             c.EnableDiscardFailedEpisodes = true;
             c.MaxEpisodeDurationSeconds = 4000000;
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Expected);
        RecordingScene rec;
        // Camera cases need video recording switched on, otherwise their cameras would not be
        // checked at all.
        rec.Scene->GetSettings().UpdateDataCameraRecorderSettings.Enabled = true;
        rec.Config().EnableRecordVideo = true;
        test.Change(rec.Config());
        LogCapture log;
        rec.Observer().StartRecording();
        EXPECT_TRUE(log.Contains(std::string("error: [Observer] Recording configuration refused: ") + test.Expected))
            << log.Text();
        EXPECT_EQ(rec.Observer().GetState().State, RecordingState::Idle);
        // Refusal comes before any directory is made, so not even the parent folder of the
        // sessions exists.
        EXPECT_FALSE(std::filesystem::exists(rec.Output.Path() / "DataSessions"));
    }
    // The largest single camera and four of the largest are within the bounds.
    for (const std::vector<RecordingCamera>& cameras :
         {std::vector {camera("f", 4096, 2160)},
          std::vector {camera("a", 4096, 4096), camera("b", 4096, 4096), camera("c", 4096, 4096), camera("d", 4096, 4096)}}) {
        // Asks the check directly, without a scene or observer; nullopt means accepted. Four
        // full-size cameras come to 67108864 pixels, one camera fewer than the refused case.
        ObserverConfig config;
        config.EnableRecordVideo = true;
        config.Cameras = cameras;
        EXPECT_EQ(FindRecordingRefusal(config), std::nullopt);
    }
    // Cameras are only checked when they are recorded.
    m_Rec.Config().Cameras = {camera("../x", 3, 3)};
    // With video recording on, this camera would be refused both for its name and for its odd size
    // of 3 by 3.
    Obs().StartRecording();
    EXPECT_EQ(State(), RecordingState::Recording);
}

TEST_F(ObserverTest, AWriterThatCannotStartTurnsTheSessionsDataOff)
{
    m_Rec.Config().DataWriteMode = DataWriteMode::CSV;
    LogCapture log;
    Obs().StartRecording();
    EXPECT_TRUE(log.Contains("error: [Observer] Data recorder could not be initialised (DataWriteMode CSV); this session "
                             "records no data"))
        << log.Text();
    // A failed writer does not refuse the session: the observer still reports Recording, but the
    // ticks below count no frames.
    EXPECT_EQ(State(), RecordingState::Recording);
    m_Rec.Tick(10);
    EXPECT_FALSE(log.Contains("Writer backlog high")) << "no tick waits on a writer that never hands out a batch";
    EXPECT_EQ(Obs().GetState().FrameIndex, 0u);
    Obs().StopRecording();
    // Even after a complete start and stop, a session without data leaves no directory behind.
    EXPECT_FALSE(std::filesystem::exists(m_Rec.Output.Path() / "DataSessions"));
}

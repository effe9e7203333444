/*
 * Reads and writes scene settings as YAML and checks the defaults, fallbacks, warnings and
 * exceptions on the way. Read wraps a fragment into a small scene document and loads it into the
 * fixture's scene, while Write returns the whole scene as text. Loading also changes the scene's
 * time manager, so runners and pacing are checked there as well as in the settings. The search for
 * FFmpeg is replaced for each test and restored afterwards.
 */
#include <cmath>
#include <limits>

#include "SceneYAMLTestSupport.h"
#include "Tovin/Recording/FFmpegLocator.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class SceneSettingsSerializerTest : public SceneYAMLTest {
protected:
    void SetUp() override
    {
        SceneYAMLTest::SetUp();
        // A fixed path keeps the results independent of whether FFmpeg is installed on the
        // machine.
        FFmpegLocator::SetSearchForTesting([] { return std::filesystem::path("/usr/bin/ffmpeg"); });
        m_Scene = Ref<Scene>::Create("Settings", false, false);
    }
    void TearDown() override
    {
        FFmpegLocator::SetSearchForTesting(nullptr);
        SceneYAMLTest::TearDown();
    }

    // The fragment is appended below the SceneSettings key, so its lines must be indented by two
    // spaces. YAML exceptions pass through to the caller.
    bool Read(const std::string& settings)
    {
        return SceneSerializer(m_Scene).DeserializeFromYAML("Scene: S\nSceneSettings:\n" + settings);
    }
    std::string Write()
    {
        YAML::Emitter out;
        SceneSerializer(m_Scene).SerializeToYAML(out);
        // The emitter owns this buffer; the return type copies it into a string before the emitter
        // is destroyed.
        return out.c_str();
    }
    SceneSettings& Settings() { return m_Scene->GetSettings(); }

    Ref<Scene> m_Scene;
};

TimeTaskSettings Task(uint8_t id, const char* name, double frequency)
{
    TimeTaskSettings task;
    task.Task.Runner = {name, frequency, id, false};
    return task;
}

} // namespace

TEST_F(SceneSettingsSerializerTest, TaskRunnersResolveByIdThenByNameAndFrequency)
{
    const std::vector<TimeRunnerSettings> runners = {{"Main", 60.0, 0, false}, {"Fast", 90.0, 2, false},
                                                     {"Physics", 120.0, 3, false}};
    // A matching ID is enough: the task asks for "Other" at 10 Hz but takes the name and frequency
    // of runner 3.
    const TimeTaskSettings byID = SceneSerializer::ResolveTaskRunner(runners, Task(3, "Other", 10.0));
    EXPECT_EQ(byID.Task.Runner.Name, "Physics");
    EXPECT_EQ(byID.Task.Runner.Frequency, 120.0);
    // No runner has ID 255, so the name and frequency decide, and the task receives ID 2.
    const TimeTaskSettings byName = SceneSerializer::ResolveTaskRunner(runners, Task(255, "Fast", 90.0));
    EXPECT_EQ(byName.Task.Runner.ID, 2);
    // Name and frequency must both match. At 91 Hz instead of 90 nothing is found and the runner
    // comes back unchanged.
    const TimeTaskSettings none = SceneSerializer::ResolveTaskRunner(runners, Task(255, "Fast", 91.0));
    EXPECT_EQ(none.Task.Runner.ID, 255);
    EXPECT_EQ(none.Task.Runner.Name, "Fast");
}

TEST_F(SceneSettingsSerializerTest, MissingRunnersKeepTheTimeManagersAndAreWrittenFromIt)
{
    m_Scene->GetTimeManager().AddRunner(50.0, "Robot");
    // A missing key and an empty list are treated alike: the settings are filled from the time
    // manager, whose runner stays.
    for (const char* settings : {"  StrictUIHz: 30\n", "  TimeRunners: []\n"}) {
        ASSERT_TRUE(Read(settings));
        ASSERT_EQ(Settings().TimeRunners.size(), 1u) << settings;
        EXPECT_EQ(Settings().TimeRunners[0].Name, "Robot");
        EXPECT_EQ(m_Scene->GetTimeManager().GetRunnerCount(), 1u);
    }
    // With no runners in the settings, writing falls back to those of the time manager.
    Settings().TimeRunners.clear();
    EXPECT_NE(Write().find("TimeRunners:\n    - ID: 0\n      Name: Robot\n      Frequency: 50\n"), std::string::npos);

    // A list with entries replaces the existing runner instead of adding to it, so the count is 2
    // and not 3.
    ASSERT_TRUE(Read("  TimeRunners: [{ID: 0, Name: A, Frequency: 100}, {ID: 1, Name: B, Frequency: 25, "
                     "Locked: true}]\n"));
    EXPECT_EQ(m_Scene->GetTimeManager().GetRunnerCount(), 2u);
    EXPECT_TRUE(Settings().TimeRunners[1].Locked);
    // A runner without a name is an error, with no default to fall back on.
    EXPECT_THROW(Read("  TimeRunners: [{ID: 0, Frequency: 100}]\n"), YAML::BadConversion);
}

TEST_F(SceneSettingsSerializerTest, RecorderRatesAreWrittenFromTheirRunners)
{
    Settings().TimeRunners = {{"Main", 60.0, 0, false}, {"Data", 50.0, 1, false}};
    Settings().UpdateDataRecorderSettings = Task(1, "Data", 50.0);
    // Disagrees with the 50 Hz runner on purpose: the written rate must come from the recorder
    // task's runner, not from this field.
    Settings().ObserverConfig.DataHz = 30.0;
    const std::string text = Write();
    EXPECT_NE(text.find("DataHz: 50\n"), std::string::npos);
    EXPECT_NE(text.find("VideoFramerate: 60\n"), std::string::npos) << "a new scene's camera task is on runner 0";
}

TEST_F(SceneSettingsSerializerTest, ObserverEnumerationsWarnOnlyWhenAbsent)
{
    LogCapture log;
    // The lower-case values for the pixel format and video method are accepted too.
    ASSERT_TRUE(Read("  ObserverConfig: {PixelFormat: rgba, DataRecordMode: Drone, DataWriteMode: CSV, "
                     "VideoCodec: AV1, VideoMethod: ffmpeggeneric}\n"));
    EXPECT_EQ(log.Text().find("not specified"), std::string::npos) << log.Text();
    EXPECT_EQ(Settings().ObserverConfig.PixelFormat, PixelFormat::RGBA);
    EXPECT_EQ(Settings().ObserverConfig.DataRecordMode, DataRecordMode::Drone);
    EXPECT_EQ(Settings().ObserverConfig.VideoMethod, VideoMethod::FFmpegGeneric);

    // Set to something other than the default, so the value checked after reading cannot be a
    // leftover.
    Settings().ObserverConfig.VideoMethod = VideoMethod::RawRGBA;
    ASSERT_TRUE(Read("  ObserverConfig: {PixelFormat: RGB24, DataRecordMode: Drone, DataWriteMode: CSV, "
                     "VideoCodec: AV1}\n"));
    EXPECT_EQ(Settings().ObserverConfig.VideoMethod, VideoMethod::FFmpegGeneric);
    EXPECT_TRUE(log.Contains("warning: [SceneSerializer] VideoMethod not specified in scene file, defaulting to "
                             "FFmpegGeneric.")) << log.Text();

    // The earlier warning would otherwise still be in the log. Leaving out the whole
    // ObserverConfig block gives no warnings, unlike leaving out one key inside it.
    log.Clear();
    ASSERT_TRUE(Read("  StrictUIHz: 60\n"));
    EXPECT_EQ(log.Text().find("not specified"), std::string::npos);

    // An empty path means FFmpeg was not found. Reading still succeeds and the problem is only
    // logged.
    FFmpegLocator::SetSearchForTesting([] { return std::filesystem::path(); });
    ASSERT_TRUE(Read("  ObserverConfig: {PixelFormat: RGBA, DataRecordMode: RobotArm, DataWriteMode: Parquet, "
                     "VideoCodec: H264, VideoMethod: RawRGBA, EnableRecordVideo: true}\n"));
    EXPECT_TRUE(log.Contains("FFmpeg is required for video recording and was not found."));
}

TEST_F(SceneSettingsSerializerTest, MujocoOlderKeysAndPacing)
{
    // When both keys are present, MaxVoxelResolution (5) wins over DefaultVoxelResolution (6).
    // DefaultThreshold has no such rival here and supplies MaxThreshold.
    ASSERT_TRUE(Read("  MujocoSettings: {MaxVoxelResolution: 5, DefaultVoxelResolution: 6, DefaultThreshold: 0.25}\n"
                     "  StrictUIHz: 0\n  SceneTimeMode: HighPerformanceDeterministic\n"));
    EXPECT_EQ(Settings().MujocoSettings.MaxVoxelResolution, 5u);
    EXPECT_EQ(Settings().MujocoSettings.MaxThreshold, 0.25f);
    // A strict rate of 0 means an unlimited budget.
    EXPECT_EQ(m_Scene->GetTimeManager().GetStrictBudget(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(m_Scene->GetTimeManager().GetSimulationMode(), SceneTimeMode::HighPerformanceDeterministic);

    EXPECT_THROW(Read("  ObserverConfig: {Cameras: [{EntityID: 1, CameraName: a, VideoWidth: 2}]}\n"),
                 YAML::BadConversion);
}

TEST_F(SceneSettingsSerializerTest, NegativeTaskIndexAndStrictRateRoundTrip)
{
    Settings().StrictUIHz = -5;
    Settings().ObserverConfig.RegisteredTasks = {{-3, "Unlabelled"}, {7, "Pick"}};
    const std::string first = Write();

    // A new scene ensures that the values checked below come from the text and not from the scene
    // that wrote it.
    m_Scene = Ref<Scene>::Create("Settings", false, false);
    ASSERT_TRUE(SceneSerializer(m_Scene).DeserializeFromYAML(first));
    EXPECT_EQ(Settings().StrictUIHz, -5);
    ASSERT_EQ(Settings().ObserverConfig.RegisteredTasks.size(), 2u);
    EXPECT_EQ(Settings().ObserverConfig.RegisteredTasks[0].Index, -3);
    // Comparing the complete text also catches a change in any written setting that is not checked
    // by name above.
    EXPECT_EQ(Write(), first);
}

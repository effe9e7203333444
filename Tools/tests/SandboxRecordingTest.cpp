/*
 * Plays two of the sample's scenes from their files and checks what a recording session leaves on
 * disk. The fixture starts physics, installs an asset manager holding the MuJoCo scenes and pins
 * the session's timestamp, so that Session() can name the directory before the recorder writes it.
 * A test loads a scene, starts its runtime, ticks the scene's clock with the observer recording,
 * and stops the runtime before it reads the Parquet files back through IndependentReader. Physics,
 * the project's manager, the script context and the timestamp outlive a test, so TearDown undoes
 * them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Recording/VideoTestSupport.h"
#include "Support/IndependentReader.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/PhysicsFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Recording/Observer.h"
#include "Tovin/Recording/SceneRecording.h"
#include "Tovin/Recording/SessionClock.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;
using nlohmann::json;

namespace {

// The sample's scenes read from their files, recording into a temporary directory.
class SandboxRecordingTest : public testing::Test {
protected:
    void SetUp() override
    {
        TV_REQUIRE_INDEPENDENT_READER();
        StartBulletPhysics();
        Project::SetActiveAssetManager(m_Manager);
        // The scenes refer to these two assets by handle, so each gets its fixed handle before it
        // is registered. The project's manager must already be active at this point, as it is what
        // receives them.
        for (const auto& [handle, name] : {std::pair{1500, "Pendulum.xml"}, {1501, "TwoLinkArm.xml"}}) {
            Ref<MujocoSceneAsset> asset = Ref<MujocoSceneAsset>::Create(Sandbox() / "Assets" / "Mujoco" / name);
            asset->Handle = AssetHandle(handle);
            AssetManager::AddMemoryOnlyAsset(asset);
        }
        SessionClock::SetTimestampForTesting("2026-01-31_14-05-09");
    }
    void TearDown() override
    {
        SessionClock::SetTimestampForTesting("");
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        // The project lets go of the manager before it shuts down; m_Manager still holds a
        // reference, so the next call has a live object.
        Project::SetActiveAssetManager(nullptr);
        m_Manager->Shutdown();
        AssetImporter::Shutdown();
        StopBulletPhysics();
    }
    static std::filesystem::path Sandbox() { return TV_SANDBOX_DIR; }
    // Reads the scene from text into a fresh Scene and returns it even when reading fails: EXPECT
    // records the failure, while ASSERT cannot be used in a function that returns a value.
    Ref<Scene> Load(const char* file)
    {
        const std::string text = ReadTextFile(Sandbox() / "Assets" / "Scenes" / file);
        Ref<Scene> scene = Ref<Scene>::Create(file, false, true);
        EXPECT_TRUE(SceneSerializer(scene).DeserializeFromYAML(text));
        // Set after the document is read, so an output directory in the scene's own settings
        // cannot replace the temporary one.
        scene->GetSettings().ObserverConfig.OutputDirectory = m_Output.Path() / "Recordings";
        return scene;
    }
    std::filesystem::path Session() const
    {
        return m_Output.Path() / "Recordings" / "DataSessions" / "session_2026-01-31_14-05-09";
    }

    // Members are destroyed in reverse order, so the renderer scope outlives the asset manager.
    NullRendererScope m_Renderer;
    Ref<RuntimeAssetManager> m_Manager = Ref<RuntimeAssetManager>::Create();
    TempDirectory m_Output;
};

std::string Sql(const std::filesystem::path& path) { return IndependentReader::Literal(path); }

} // namespace

// The recording scene's configuration, its script's start call made here and neither its motion graph nor its
// script's end loaded (the player test RecordingSceneTest plays those): one episode of 100 steps (2 s at
// 50 Hz) that the frame limit ends, then the session finishes by itself.
TEST_F(SandboxRecordingTest, TheRecordingSceneRecordsOneEpisodeOfItsArm)
{
    Ref<Scene> scene = Load("Recording.tscene");
    scene->OnRuntimeStart();
    Observer& observer = SceneRecording::GetObserver(*scene);
    observer.StartRecording();
    // One tick records one step, so 120 ticks run 20 past the 100-step episode. The state is read
    // before OnRuntimeStop, which shows that the limit ended the session and not the stop.
    for (int frame = 0; frame < 120; ++frame)
        scene->GetTimeManager().Tick();
    EXPECT_EQ(observer.GetState().State, RecordingState::Finished);
    scene->OnRuntimeStop();

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Session() / "data"))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), Session()).string());
    EXPECT_EQ(files, std::vector<std::string>{"data/chunk-000/file-000.parquet"});
    const std::filesystem::path data = Session() / "data/chunk-000/file-000.parquet";
    // parquet_metadata gives one row per column of each row group; column_id = 0 keeps one per
    // group. The 100 rows lie in two groups of 50. The reader returns integers as JSON strings,
    // but booleans and floating-point values as themselves.
    EXPECT_EQ(IndependentReader::Query("select row_group_num_rows as n from parquet_metadata(" + Sql(data) +
                                       ") where column_id = 0 order by row_group_id"),
              json::parse(R"([{"n": "50"}, {"n": "50"}])"));
    // With distinct, a single result row means that every recorded row has this robot and two
    // values in both lists.
    EXPECT_EQ(IndependentReader::Query("select distinct robot_id as id, len(action) as a, len(\"observation.state\") as o "
                                       "from " + Sql(data)),
              json::parse(R"([{"id": "3002", "a": "2", "o": "2"}])"));
    EXPECT_EQ(IndependentReader::Query("select episode_index as e, length, success from " +
                                       Sql(Session() / "meta/episodes/chunk-000/file-000.parquet")),
              json::parse(R"([{"e": "0", "length": "100", "success": false}])"));
    // The video checks need a real encoder. The timestamp is in seconds: 100 frames at 50 per
    // second end at 2.0, and times 50 that is 100 again.
    if (HasRealFFmpeg()) {
        // The camera "front" records a frame for every row, the last one's included.
        EXPECT_EQ(IndependentReader::Query("select \"videos/observation.images.front/to_timestamp\" * 50 as n from " +
                                           Sql(Session() / "meta/episodes/chunk-000/file-000.parquet")),
                  json::parse(R"([{"n": 100.0}])"));
        const std::map<std::string, std::string> video {{"codec_name", "h264"}, {"width", "256"}, {"height", "144"},
                                                        {"pix_fmt", "yuv420p"}, {"r_frame_rate", "50/1"}, {"nb_read_frames", "100"}};
        EXPECT_EQ(ProbeVideo(Session() / "videos/observation.images.front/chunk-000/file-000.mp4"), video);
    }
}

// The start scene's pendulum has no actuator: only the three arms (2013, the GraphArm 2015 and the PolicyArm
// 2016) are recorded, and none of their rows is refused.
TEST_F(SandboxRecordingTest, TheStartScenesPendulumLeavesTheArmsRowsWhole)
{
    Ref<Scene> scene = Load("Sandbox.tscene");
    scene->GetSettings().UpdateDataRecorderSettings.Enabled = true;
    scene->GetSettings().ObserverConfig.MaxEpisodeDurationSeconds = 1; // 50 steps
    scene->OnRuntimeStart();
    LogCapture log;
    Observer& observer = SceneRecording::GetObserver(*scene);
    observer.StartRecording();
    // 60 ticks go past the 50-step episode limit, and rows keep coming after it: 60 for each of
    // three robots makes the 180 in the log. The capture starts before the recording and lives
    // past the runtime's stop, so it sees the closing summary.
    for (int frame = 0; frame < 60; ++frame)
        scene->GetTimeManager().Tick();
    observer.StopRecording();
    scene->OnRuntimeStop();
    EXPECT_EQ(log.Count("rows refused"), 0u) << log.Text();
    EXPECT_TRUE(log.Contains("Recorded 180 of 180 rows")) << log.Text();
    EXPECT_EQ(IndependentReader::Query("select robot_id as id, count(*) as n from " + Sql(Session() / "data/*/*.parquet") +
                                       " group by robot_id order by robot_id"),
              json::parse(R"([{"id": "2013", "n": "60"}, {"id": "2015", "n": "60"}, {"id": "2016", "n": "60"}])"));
}

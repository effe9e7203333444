/*
 * Records short sessions through a RecordingScene and then checks the files on disk, not the
 * recorder's memory. The tests share one path: add roots or drones, set the config, start
 * recording, tick 20 ms steps, end the episode, then run SQL over the Parquet files or parse the
 * JSON meta files. TotalEpisodes is set to the number of good episodes a test records, so the last
 * EndCurrentEpisode(true) finishes the session and no StopRecording is needed before reading.
 * Expected numbers follow from the tick counts, with 50 steps to a full batch.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "Recording/RecordingTestSupport.h"
#include "Support/IndependentReader.h"
#include "Support/LogCapture.h"
#include "Tovin/Parquet/Codecs.h"
#include "Tovin/Recording/Writers/ParquetWriter.h"

using namespace Tovin;
using namespace Tovin::Testing;
using nlohmann::json;

// Sessions recorded end to end and read back as dataset tools read them.
namespace {

std::string Sql(const std::filesystem::path& path) { return IndependentReader::Literal(path); }

// Integer columns and counts come back as JSON strings ("120"), while doubles and booleans keep
// their JSON type (2.5, true). Expected values have to be written the same way, or the comparison
// fails on type alone.
json Query(const std::string& sql) { return IndependentReader::Query(sql); }

json ReadJsonFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return json::parse(in);
}

// The base fixture's renderer and asset manager are built before m_Rec and destroyed after it, so
// the scene has both for its whole life. A test that builds its own RecordingScene inside its body
// gets the same order.
class RecordingDataTest : public RecordingTest {
protected:
    void SetUp() override { TV_REQUIRE_INDEPENDENT_READER(); }
    RecordingScene m_Rec;
};

} // namespace

// 120 steps fill two batches of 50, and ending the episode writes the remaining 20 as a shorter
// row group.
TEST_F(RecordingDataTest, EveryFiftyStepsBecomeARowGroup)
{
    const Entity root = m_Rec.AddRoot(RecordingData("Elbow.xml"));
    m_Rec.Config().TotalEpisodes = 1;
    Observer& observer = m_Rec.Observer();
    // A task index of -1 has to reach the task_index column as a signed value; the query below
    // expects "-1" back.
    observer.SetCurrentTaskIndex(-1);
    observer.StartRecording();
    m_Rec.Tick(120);
    observer.EndCurrentEpisode(true);
    ASSERT_EQ(observer.GetState().State, RecordingState::Finished);

    const std::filesystem::path file = m_Rec.Session() / "data/chunk-000/file-000.parquet";
    // parquet_metadata gives one row for each column chunk, so keeping column 0 alone leaves one
    // row for each row group.
    EXPECT_EQ(Query("select row_group_num_rows as n from parquet_metadata(" + Sql(file) +
                    ") where column_id = 0 order by row_group_id"),
              json::parse(R"([{"n": "50"}, {"n": "50"}, {"n": "20"}])"));
    const json summary = Query("select count(*) as n, min(index) as lo, max(index) as hi, max(frame_index) as frames, "
                               "min(task_index) as task, min(robot_id) as robot, max(timestamp) as t from " + Sql(file));
    EXPECT_EQ(summary[0]["n"], "120");
    EXPECT_EQ(summary[0]["lo"], "0");
    EXPECT_EQ(summary[0]["hi"], "119");
    EXPECT_EQ(summary[0]["frames"], "119");
    EXPECT_EQ(summary[0]["task"], "-1");
    // The id is an unsigned 64-bit number but the column is compared as signed, so an id above the
    // signed maximum is expected as a negative number. Comparing with the unsigned text would fail
    // only for such ids.
    EXPECT_EQ(summary[0]["robot"], std::to_string(int64_t(uint64_t(root.GetUUID()))));
    // Timestamps start at 0 and grow by 0.02 s a step, so the 120th row, frame 119, is at 2.38 s.
    // The tolerance absorbs rounding in the doubles.
    EXPECT_NEAR(summary[0]["t"].get<double>(), 119 * 0.02, 1e-9);
    // dataset_to_index is exclusive: it is 120 here, although the last row's index is 119.
    const json episodes = Query("select length, success, dataset_from_index as f, dataset_to_index as t from " +
                                Sql(m_Rec.Session() / "meta/episodes/chunk-000/file-000.parquet"));
    EXPECT_EQ(episodes, json::parse(R"([{"length": "120", "success": true, "f": "0", "t": "120"}])"));
}

// A failed episode's held batches are dropped and its index is recorded again.
TEST_F(RecordingDataTest, DiscardedEpisodesLeaveNoRows)
{
    m_Rec.AddRoot(RecordingData("Elbow.xml"));
    m_Rec.Config().EnableDiscardFailedEpisodes = true;
    m_Rec.Config().TotalEpisodes = 1;
    LogCapture log;
    Observer& observer = m_Rec.Observer();
    observer.StartRecording();
    // 130 steps make batches of 50, 50 and 30, so the log line below counts three, the last one
    // partly filled.
    m_Rec.Tick(130);
    observer.EndCurrentEpisode(false);
    EXPECT_TRUE(log.Contains("warning: [Data] [DataRecorder] Episode failed. Discarding 3 buffered batches.")) << log.Text();
    // The failed episode does not use up the single episode of TotalEpisodes, so recording goes on
    // without another StartRecording.
    m_Rec.Tick(20);
    observer.EndCurrentEpisode(true);
    EXPECT_TRUE(log.Contains("info: [Data] [DataRecorder] Flushing 1 buffered batches to disk."));
    EXPECT_EQ(Query("select episode_index as e, length from " +
                    Sql(m_Rec.Session() / "meta/episodes/chunk-000/file-000.parquet")),
              json::parse(R"([{"e": "0", "length": "20"}])"));
    // The global row index starts at 0 again: the 130 dropped rows leave no gap in it.
    EXPECT_EQ(Query("select count(*) as n, min(index) as lo from " + Sql(m_Rec.Session() / "data/*/*.parquet")),
              json::parse(R"([{"n": "20", "lo": "0"}])"));
}

// With one episode a file and two files a chunk, the third episode opens chunk 1 and its file
// number goes back to 0.
TEST_F(RecordingDataTest, FilesRotateByEpisodeIntoChunks)
{
    m_Rec.AddRoot(RecordingData("Elbow.xml"));
    m_Rec.Config().FilesPerChunk = 2;
    m_Rec.Config().EpisodesPerFile = 1;
    m_Rec.Config().TotalEpisodes = 3;
    Observer& observer = m_Rec.Observer();
    observer.StartRecording();
    for (int episode = 0; episode < 3; ++episode) {
        // Episode lengths of 10, 11 and 12 differ on purpose in the checks: the rows cover 0 to 9,
        // 10 to 20 and 21 to 32, so swapped or merged files would show.
        m_Rec.Tick(10 + episode);
        observer.EndCurrentEpisode(true);
    }
    const std::filesystem::path session = m_Rec.Session();
    // String positions start at 1, so length + 1 is the slash after the session directory and
    // length + 2 is the first character of the relative path.
    const json files = Query("select filename[length(" + Sql(session) + ") + 2:] as f, min(index) as lo, max(index) as hi "
                             "from read_parquet(" + Sql(session / "data/*/*.parquet") + ", filename = true) "
                             "group by filename order by filename");
    EXPECT_EQ(files, json::parse(R"([{"f": "data/chunk-000/file-000.parquet", "lo": "0", "hi": "9"},
                                     {"f": "data/chunk-000/file-001.parquet", "lo": "10", "hi": "20"},
                                     {"f": "data/chunk-001/file-000.parquet", "lo": "21", "hi": "32"}])"));
    // These upper bounds are exclusive, so each is one more than the largest index in the matching
    // file above, and equals the next episode's lower bound.
    const json episodes = Query("select chunk_index as c, file_index as f, dataset_from_index as lo, dataset_to_index as hi"
                                " from " + Sql(session / "meta/episodes/*/file-000.parquet") + " order by episode_index");
    EXPECT_EQ(episodes, json::parse(R"([{"c": "0", "f": "0", "lo": "0", "hi": "10"},
                                        {"c": "0", "f": "1", "lo": "10", "hi": "21"},
                                        {"c": "1", "f": "0", "lo": "21", "hi": "33"}])"));
}

TEST_F(RecordingDataTest, CompressionFallsBackByAvailability)
{
    using Parquet::Codec;
    // Off holds the codecs switched off for the run, Line the log line that must appear, and
    // Compression the name that the file's metadata must then show.
    struct Case {
        std::vector<Codec> Off;
        const char* Line;
        const char* Compression;
    };
    const std::vector<Case> cases = {
        {{}, "info: ParquetWriter: Using ZSTD compression.", "ZSTD"},
        {{Codec::Zstd}, "info: ParquetWriter: ZSTD not available! Falling back SNAPPY.", "SNAPPY"},
        {{Codec::Zstd, Codec::Snappy}, "warning: ParquetWriter: ZSTD & SNAPPY compression not available! Falling back to GZIP.",
         "GZIP"},
        {{Codec::Zstd, Codec::Snappy, Codec::Gzip},
         "warning: ParquetWriter: ZSTD, SNAPPY & GZIP compression not available! Falling back to UNCOMPRESSED.",
         "UNCOMPRESSED"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Compression);
        // Each case records into its own temporary directory, so the query below cannot pick up a
        // file from the case before. The fixture's m_Rec stays idle in this test.
        RecordingScene rec;
        rec.AddRoot(RecordingData("Elbow.xml"));
        rec.Config().TotalEpisodes = 1;
        for (Codec codec : test.Off)
            Parquet::SetCodecAvailableForTesting(codec, false);
        LogCapture log;
        rec.Observer().StartRecording();
        rec.Tick(200);
        rec.Observer().EndCurrentEpisode(true);
        // Codec availability belongs to the process, not to a scene, so it is restored before the
        // checks; otherwise one case would leak into the next and into later tests.
        for (Codec codec : test.Off)
            Parquet::SetCodecAvailableForTesting(codec, true);
        EXPECT_TRUE(log.Contains(test.Line) || log.ConsoleText().find(test.Line) != std::string::npos)
            << log.Text() << log.ConsoleText();
        // A column chunk the codec does not shrink is stored as it is; the others use the codec.
        const json used = Query("select distinct compression from parquet_metadata(" +
                                Sql(rec.Session() / "data/chunk-000/file-000.parquet") + ") order by compression");
        // The quotes are part of the search, so only a whole value in the JSON text matches.
        EXPECT_TRUE(used.dump().find(fmt::format(R"("{}")", test.Compression)) != std::string::npos) << used.dump();
        // Two values are possible when some chunks stay uncompressed: the codec's name and
        // UNCOMPRESSED. In the last case both are the same name, which leaves one.
        EXPECT_LE(used.size(), std::string(test.Compression) == "UNCOMPRESSED" ? 1u : 2u) << used.dump();
    }
}

// Two drones over ten steps give 20 rows, one for each drone and step. A row's state has 30
// values, while info.json names the 60 of both drones together.
TEST_F(RecordingDataTest, DroneRowsHaveAnEmptyAction)
{
    m_Rec.Config().DataRecordMode = DataRecordMode::Drone;
    m_Rec.Config().TotalEpisodes = 1;
    // 2.5 is exact in binary, so the float survives the round trip and can be compared for
    // equality below.
    for (const char* name : {"A", "B"})
        m_Rec.Scene->CreateEntity(name).AddComponent<MultirotorDroneControllerComponent>().PN = 2.5f;
    m_Rec.Observer().StartRecording();
    m_Rec.Tick(10);
    m_Rec.Observer().EndCurrentEpisode(true);
    const std::filesystem::path session = m_Rec.Session();
    EXPECT_EQ(Query("select count(*) as n, min(len(action)) as a, max(len(action)) as b, min(\"observation.state\"[1]) as pn,"
                    " max(len(\"observation.state\")) as o from " + Sql(session / "data/*/*.parquet")),
              json::parse(R"([{"n": "20", "a": "0", "b": "0", "pn": 2.5, "o": "30"}])"));
    const json info = ReadJsonFile(session / "meta/info.json");
    EXPECT_EQ(info["drone_type"], "multirotor");
    EXPECT_EQ(info["features"]["action"]["shape"], json::parse("[0]"));
    EXPECT_EQ(info["features"]["action"]["names"], nullptr);
    EXPECT_EQ(info["features"]["observation.state"]["names"].size(), 60u);
    const json stats = ReadJsonFile(session / "meta/stats.json");
    // With no action values there is nothing to take a minimum of, so the statistic is an empty
    // array, not a missing key or a null.
    EXPECT_EQ(stats["action"]["min"], json::array());
    EXPECT_EQ(stats["observation.state"]["count"], json::parse("[20]"));
}

// A writer slower than the steps makes the recorder wait for batches: no step is lost, and each stall is
// reported once.
TEST_F(RecordingDataTest, ASlowWriterLosesNoStep)
{
    m_Rec.AddRoot(RecordingData("Elbow.xml"));
    m_Rec.Config().TotalEpisodes = 1;
    // The delay is a static setting of the writer class and so must be in place before recording
    // starts. 500 steps make ten batches, which the delay holds up far longer than the steps take
    // to produce them.
    Data::ParquetWriter::SetBatchDelayForTesting(std::chrono::milliseconds(200));
    LogCapture log;
    Observer& observer = m_Rec.Observer();
    observer.StartRecording();
    m_Rec.Tick(500);
    observer.EndCurrentEpisode(true);
    // Reset ahead of the ASSERT, which returns from the test on failure and would leave later
    // tests with the delay.
    Data::ParquetWriter::SetBatchDelayForTesting(std::chrono::milliseconds(0));
    ASSERT_EQ(observer.GetState().State, RecordingState::Finished);
    const size_t stalls = log.Count("[RobotRecorder] Writer backlog high, stalling physics...");
    EXPECT_GE(stalls, 1u) << "ten batches through a pool of three";
    // The first three of the ten batches can be taken from the pool without waiting, which leaves
    // at most seven that stall.
    EXPECT_LE(stalls, 7u) << "one warning per stall";
    // Together the four values rule out gaps and repeats: 500 rows with 500 distinct frames
    // between 0 and 499 can only be each frame once.
    EXPECT_EQ(Query("select count(*) as n, count(distinct frame_index) as frames, min(frame_index) as lo, "
                    "max(frame_index) as hi from " + Sql(m_Rec.Session() / "data/*/*.parquet")),
              json::parse(R"([{"n": "500", "frames": "500", "lo": "0", "hi": "499"}])"));
    EXPECT_TRUE(log.Contains("info: [ParquetWriter] Recorded 500 of 500 rows")) << log.Text();
}

// A root without an actuated joint (a pendulum beside the arm) is not recorded, so the arm's rows stay whole.
TEST_F(RecordingDataTest, AnUnactuatedRootBesideTheArmLeavesItsRowsWhole)
{
    const Entity arm = m_Rec.AddRoot(RecordingData("Elbow.xml"), "Arm");
    m_Rec.AddRootText(R"(<mujoco model="pendulum"><worldbody><body name="bob" pos="0 0 1">
        <joint name="swing" type="hinge" axis="0 1 0"/><geom type="sphere" size="0.05" mass="1"/>
        </body></worldbody></mujoco>)", "Pendulum");
    m_Rec.Config().TotalEpisodes = 1;
    LogCapture log;
    Observer& observer = m_Rec.Observer();
    observer.StartRecording();
    m_Rec.Tick(60);
    observer.EndCurrentEpisode(true);
    EXPECT_FALSE(log.Contains("refused")) << log.Text();
    EXPECT_TRUE(log.Contains("Recorded 60 of 60 rows")) << log.Text();
    // Equal smallest and largest robot_id prove that no row came from the pendulum.
    EXPECT_EQ(Query("select count(*) as n, min(robot_id) as id, max(robot_id) as other from " +
                    Sql(m_Rec.Session() / "data/*/*.parquet")),
              json::parse(fmt::format(R"([{{"n": "60", "id": "{0}", "other": "{0}"}}])", int64_t(uint64_t(arm.GetUUID())))));
    EXPECT_EQ(ReadJsonFile(m_Rec.Session() / "meta/info.json")["total_frames"], 60);
}

// An episode without rows lists chunk 0, as the data file it would have opened.
TEST_F(RecordingDataTest, AnEpisodeWithoutRowsNamesNoNegativeChunk)
{
    m_Rec.AddRoot(RecordingData("Elbow.xml"));
    m_Rec.Config().TotalEpisodes = 1;
    m_Rec.Observer().StartRecording();
    m_Rec.Observer().EndCurrentEpisode(true);
    // An index of -1 padded to three places is written "-01", which would give the directory
    // "chunk--01".
    EXPECT_FALSE(std::filesystem::exists(m_Rec.Session() / "meta/episodes/chunk--01"));
    EXPECT_EQ(Query("select chunk_index as c, length from " + Sql(m_Rec.Session() / "meta/episodes/*/*.parquet")),
              json::parse(R"([{"c": "0", "length": "0"}])"));
}

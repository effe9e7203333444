/*
 * Records short sessions and reads the files under meta back with readers that share no code with
 * the writers: nlohmann for the JSON, SQL queries for the Parquet tables. One test records through
 * the observer; the others feed a ParquetWriter by hand through HandWriter, which lets them choose
 * odd rows, texts and video infos. Files are read only after the session has ended. The last test
 * checks the JSON text helpers directly, without files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Recording/RecordingTestSupport.h"
#include "Support/IndependentReader.h"
#include "Support/LogCapture.h"
#include "Tovin/Recording/DatasetSchema.h"
#include "Tovin/Recording/Writers/JsonText.h"
#include "Tovin/Recording/Writers/ParquetWriter.h"

using namespace Tovin;
using namespace Tovin::Testing;
using nlohmann::json;

// The meta files as a dataset loader reads them: JSON through a strict parser, tables through the reader.
namespace {

// Gives the path in the form in which the queries below splice it in after "from" or "join".
std::string SqlPath(const std::filesystem::path& path) { return IndependentReader::Literal(path); }

json ReadJson(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return json::parse(in); // throws on invalid JSON or UTF-8
}

RecordingCamera Front(const std::string& name = "front")
{
    RecordingCamera camera;
    camera.CameraName = name;
    return camera;
}

// A writer over a session directory, driven by hand: one batch of rows per episode.
struct HandWriter {
    explicit HandWriter(const std::filesystem::path& session, ObserverConfig config = {}, DataState state = {})
    {
        state.SessionDirectory = session;
        Config = std::move(config);
        State = std::move(state);
        // The writer gets the address of the member State, not of the parameter, which is gone
        // when the constructor returns.
        Writer.Initialize(&State, Config);
        Writer.StartSession();
    }
    void Episode(int32_t index, size_t rows, std::vector<Data::EpisodeVideoInfo> videos = {})
    {
        Writer.BeginEpisode(index);
        std::shared_ptr<Data::TimeSliceBuffer> batch = Writer.AcquireBuffer();
        for (size_t r = 0; r < rows; ++r) {
            batch->EntityIDs.push_back(1);
            batch->EpisodeIndices.push_back(index);
            batch->FrameIndices.push_back(int64_t(r));
            batch->Timestamps.push_back(0.0);
            batch->TaskIndices.push_back(0);
            // With every action NaN, the statistics of this column have no usable value; the test
            // of the nulls below relies on it.
            batch->Actions.push_back(std::nan(""));
            // Pushed after the value, so the offset is the end of this row's values, not their
            // start. Each row adds one value and moves the end on by one.
            batch->ActionOffsets.push_back(int32_t(batch->Actions.size()));
            batch->Observations.push_back(double(r));
            batch->ObservationOffsets.push_back(int32_t(batch->Observations.size()));
        }
        Writer.SubmitBuffer(batch);
        Writer.EndEpisode(true, videos);
    }
    // Config and State are declared before Writer, so they are destroyed after it and the pointer
    // it was given stays valid for its whole life.
    ObserverConfig Config;
    DataState State;
    Data::ParquetWriter Writer;
};

class DatasetMetadataTest : public RecordingTest {
protected:
    void SetUp() override { TV_REQUIRE_INDEPENDENT_READER(); }
    TempDirectory m_Dir;
};

} // namespace

TEST_F(DatasetMetadataTest, ASessionOfTwoEpisodesDescribesItself)
{
    ScopedFakeVideoWriters fakes;
    // The fakes have to leave real files behind, because an episode's video cells are filled only
    // for a file that exists.
    fakes.Log.MakeFiles = true;
    RecordingScene rec;
    rec.AddRoot(RecordingData("Elbow.xml"));
    rec.Scene->GetSettings().UpdateDataCameraRecorderSettings.Enabled = true;
    rec.Config().EnableRecordVideo = true;
    rec.Config().Cameras = {Front()};
    rec.Config().TotalEpisodes = 2;
    rec.Config().EnableDiscardFailedEpisodes = true; // a pool for whole episodes: no step waits for the worker
    for (int episode = 0; episode < 2; ++episode) {
        // Recording starts once. The second episode has to follow the end of the first by itself,
        // or its 270 ticks would be missing from the 540 frames expected below.
        if (episode == 0)
            rec.Observer().StartRecording();
        rec.Tick(270, true);
        rec.Observer().EndCurrentEpisode(true);
    }
    const std::filesystem::path meta = rec.Session() / "meta";
    const json info = ReadJson(meta / "info.json");
    EXPECT_EQ(info["fps"], 30);
    EXPECT_EQ(info["robot_type"], "ur5e");
    EXPECT_EQ(info["splits"], json::parse(R"({"train": "0:2"})"));
    EXPECT_EQ(info["total_frames"], 540);
    EXPECT_EQ(info["features"]["observation.images.front"]["info"]["video.codec"], "h264");
    EXPECT_EQ(ReadJson(meta / "stats.json")["observation.state"]["count"], json::parse("[540]"));

    const std::filesystem::path episodes = meta / "episodes/chunk-000/file-000.parquet";
    // "describe" returns one row per column, so this counts the columns of the table. The reader
    // gives whole numbers as strings, which is why the expected value is "13" in quotes.
    EXPECT_EQ(IndependentReader::Query("select count(*) as n from (describe select * from " + SqlPath(episodes) + ")"),
              json::parse(R"([{"n": "13"}])"));
    EXPECT_EQ(IndependentReader::Query("select \"videos/observation.images.front/file_index\" as f from " + SqlPath(episodes)),
              json::parse(R"([{"f": "0"}, {"f": "1"}])"));
    // Each episode's range is checked against the data rows themselves. The end is exclusive: 270
    // rows indexed 0 to 269 need the range 0 to 270.
    const json index = IndependentReader::Query(
        "select e.episode_index as e, any_value(e.dataset_from_index) = min(d.index) and "
        "any_value(e.dataset_to_index) = max(d.index) + 1 as ok from " + SqlPath(episodes) + " e join " +
        SqlPath(rec.Session() / "data/*/*.parquet") + " d on d.episode_index = e.episode_index group by e.episode_index order by 1");
    EXPECT_EQ(index, json::parse(R"([{"e": "0", "ok": true}, {"e": "1", "ok": true}])"));
    EXPECT_EQ(IndependentReader::Query("select * from " + SqlPath(meta / "tasks.parquet")),
              json::parse(R"([{"task_index": "0", "__index_level_0__": "Default Task"}])"));
}

TEST_F(DatasetMetadataTest, ASessionWithoutEpisodesHasNoEpisodesTable)
{
    {
        // The inner block destroys the writer before its files are read.
        HandWriter writer(m_Dir.Path());
        writer.Writer.StopSession();
    }
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "meta/episodes"));
    const json info = ReadJson(m_Dir.Path() / "meta/info.json");
    EXPECT_EQ(info["total_episodes"], 0);
    // The split is a half-open range of episodes, so a session with none gives the empty range
    // 0:0.
    EXPECT_EQ(info["splits"]["train"], "0:0");
}

// Cells naming a video that is not there are left null, and said so.
TEST_F(DatasetMetadataTest, VideoCellsOnlyNameFilesThatExist)
{
    ObserverConfig config;
    config.Cameras = {Front()};
    LogCapture log;
    {
        HandWriter writer(m_Dir.Path(), config);
        // Only file 2 is put on disk, so that episodes 1 and 2 differ in nothing but whether their
        // file exists.
        const std::filesystem::path present = m_Dir.Path() / "videos/observation.images.front/chunk-000/file-002.mp4";
        std::filesystem::create_directories(present.parent_path());
        WriteTextFile(present, "video");
        // Three cases in turn: a camera that is not configured, a configured camera whose file is
        // absent, and one whose file is present. Only the last may fill its cells, with file 2 and
        // end time 1.5.
        writer.Episode(0, 3, {{"other", 0, 0, 0.0, 1.0}});
        writer.Episode(1, 3, {{"front", 0, 1, 0.0, 1.0}});
        writer.Episode(2, 3, {{"front", 0, 2, 0.5, 1.5}});
        writer.Writer.StopSession();
    }
    EXPECT_TRUE(log.Contains("Episode 1 camera 'front': video file " +
                             (m_Dir.Path() / "videos/observation.images.front/chunk-000/file-001.mp4").string() +
                             " missing; cells left null"))
        << log.Text();
    const std::string video = "\"videos/observation.images.front/";
    EXPECT_EQ(IndependentReader::Query("select " + video + "file_index\" as f, " + video + "to_timestamp\" as t from " +
                                       SqlPath(m_Dir.Path() / "meta/episodes/chunk-000/file-000.parquet") +
                                       " order by episode_index"),
              json::parse(R"([{"f": null, "t": null}, {"f": null, "t": null}, {"f": "2", "t": 1.5}])"));
}

TEST_F(DatasetMetadataTest, TextsAreEscapedAndNumbersWithoutValueAreNull)
{
    ObserverConfig config;
    config.Cameras = {Front("fr\"ont")};
    config.VideoFramerate = std::nan("");
    DataState state;
    // Holds a quote, a line break, a control character and two bytes that can't occur in UTF-8.
    // The first three must survive the round trip; each bad byte comes back as its own replacement
    // character, EF BF BD.
    state.Description = "say \"hi\"\nthen\x01 \xFF\xFE";
    state.Tasks = {{0, "pick\xC0 up"}};
    state.ActionNames = {"a\\b"};
    {
        HandWriter writer(m_Dir.Path(), config, state);
        writer.Episode(0, 2);
        writer.Writer.StopSession();
    }
    const json info = ReadJson(m_Dir.Path() / "meta/info.json");
    EXPECT_EQ(info["description"], "say \"hi\"\nthen\x01 \xEF\xBF\xBD\xEF\xBF\xBD");
    // JSON has no NaN, so a frame rate without a value has to be written as null for the strict
    // parser to accept the file.
    EXPECT_EQ(info["fps"], nullptr);
    EXPECT_TRUE(info["features"].contains("observation.images.fr\"ont"));
    EXPECT_EQ(info["features"]["action"]["names"], json::parse(R"(["a\\b"])"));
    const json stats = ReadJson(m_Dir.Path() / "meta/stats.json");
    EXPECT_EQ(stats["action"]["mean"], json::parse("[null]")) << "a NaN action";
    // The expected number is the largest float at six digits, the value a minimum starts from. A
    // comparison with NaN is false, so nothing replaces it.
    EXPECT_EQ(stats["action"]["min"], json::parse("[3.40282e+38]")) << "NaN never lowers the minimum";
    EXPECT_EQ(IndependentReader::Query("select __index_level_0__ as t from " + SqlPath(m_Dir.Path() / "meta/tasks.parquet")),
              json::parse("[{\"t\": \"pick\xEF\xBF\xBD up\"}]"));
}

TEST(JsonTextTest, EscapesAndMendsText)
{
    using Data::EscapeJsonString;
    EXPECT_EQ(EscapeJsonString("a\"b\\c\b\f\n\r\t"), "a\\\"b\\\\c\\b\\f\\n\\r\\t");
    EXPECT_EQ(EscapeJsonString(std::string("\x01\x1f", 2)), "\\u0001\\u001f");
    // Valid sequences of two and four bytes pass through unchanged rather than being escaped.
    EXPECT_EQ(EscapeJsonString("caf\xC3\xA9 \xF0\x9F\x98\x80"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(EscapeJsonString("\xC3"), "\xEF\xBF\xBD") << "a truncated sequence";
    // These three bytes would encode U+D800, which UTF-8 forbids. Each byte is replaced
    // separately, hence three replacement characters.
    EXPECT_EQ(EscapeJsonString("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD") << "a surrogate";
    EXPECT_EQ(Data::JsonNumber(29.97), "29.97");
    // A whole number is written without a decimal point.
    EXPECT_EQ(Data::JsonNumber(30.0), "30");
    EXPECT_EQ(Data::JsonNumber(INFINITY), "null");
    // Pins the length of the text, so a change that adds or drops a character shows here.
    EXPECT_EQ(Data::PandasMetadata().size(), 452u);
}

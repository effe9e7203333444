/*
 * Runs the video writer on the null device with painted frames and reads the results back through
 * ffprobe, decoded pixels and the log. Most tests go through Record(), which drives a whole
 * session; those that need a backlog, an unfinished episode or a writer that is not running call
 * it directly, in the order Initialize, BeginEpisode, StartSession, WriteFrame, StopSession.
 * Settings are changed between recordings through references into the shared session. The last
 * test checks the conversion from half floats to bytes by itself.
 */
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "Recording/RecordingTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Recording/HalfToRgba8.h"
#include "Tovin/Renderer/Renderer.h"
#include "Recording/CameraVideoSession.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The writer's session on the null device; the painter gives the pixels.
class FFmpegWriterTest : public RecordingTest {
protected:
    void SetUp() override
    {
        if (!HasRealFFmpeg())
            GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
        FFmpegLocator::ResetForTesting();
        // The renderer's stand-in creates its image through the render queue: run it at once here.
        Renderer::BeginInlineSubmission();
        m_Video.Arm(m_Dir.Path() / "session");
    }
    void TearDown() override
    {
        Renderer::EndInlineSubmission();
        FFmpegLocator::ResetForTesting();
    }

    std::vector<Data::EpisodeVideoInfo> Record(const std::vector<std::pair<uint32_t, uint32_t>>& episodes)
    {
        return m_Video.Record(episodes);
    }
    std::filesystem::path File(int chunk, int file) const { return m_Video.File(chunk, file); }
    // The frame count as ffprobe prints it. A file that cannot be probed gives "(none)", so a
    // comparison fails with a readable value instead of an exception from at().
    static std::string Frames(const std::filesystem::path& file)
    {
        const std::map<std::string, std::string> probe = ProbeVideo(file);
        return probe.count("nb_read_frames") ? probe.at("nb_read_frames") : "(none)";
    }

    TempDirectory m_Dir;
    CameraVideoSession m_Video;
    // Aliases of the session's own members, not copies: a test's change here takes effect at the
    // next Record().
    ObserverConfig& m_Config = m_Video.Config;
    DataState& m_State = m_Video.State;
};

} // namespace

TEST_F(FFmpegWriterTest, EachPaintedFrameReachesItsEpisodesFileInOrder)
{
    ScopedFramePainter painter;
    LogCapture log;
    const std::vector<Data::EpisodeVideoInfo> one = Record({{0, 45}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Key, "front");
    EXPECT_EQ(one[0].ChunkIndex, 0);
    EXPECT_EQ(one[0].FileIndex, 0);
    EXPECT_EQ(one[0].FromTimestamp, 0.0);
    // 45 frames at 30 a second end at 45 / 30 = 1.5 s; the end is the time just after the last
    // frame.
    EXPECT_EQ(one[0].ToTimestamp, 1.5);
    const std::map<std::string, std::string> expected {{"codec_name", "h264"}, {"width", "64"}, {"height", "48"},
                                                       {"pix_fmt", "yuv420p"}, {"r_frame_rate", "30/1"}, {"nb_read_frames", "45"}};
    EXPECT_EQ(ProbeVideo(File(0, 0)), expected) << log.ConsoleText();
    const std::vector<uint8_t> rgb = DecodeRgb(File(0, 0));
    // One rgb24 frame is 64 * 48 * 3 = 9216 bytes. The size is asserted because the comparisons
    // below index into the buffer by frame number.
    ASSERT_EQ(rgb.size(), size_t(45) * 64 * 48 * 3);
    for (uint32_t k = 0; k < 45; ++k)
        EXPECT_LE(PaintedDifference(rgb, k, k), 4) << "frame " << k;
    // No file with the temporary suffix may be left once the recording is finished.
    EXPECT_FALSE(std::filesystem::exists(File(0, 0).string() + ".partial"));

    // Two episodes a file: the second follows the first in the same file.
    m_Config.EpisodesPerFile = 2;
    // A new directory for each recording, so that its files are not mixed up with those of the one
    // before.
    m_State.SessionDirectory = m_Dir.Path() / "shared";
    const std::vector<Data::EpisodeVideoInfo> shared = Record({{0, 30}, {1, 15}});
    EXPECT_EQ(Frames(File(0, 0)), "45");
    EXPECT_EQ(shared[1].FileIndex, 0);
    // Times count from the start of the file, not of the episode: 30 / 30 = 1.0 to 45 / 30 = 1.5.
    EXPECT_EQ(shared[1].FromTimestamp, 1.0);
    EXPECT_EQ(shared[1].ToTimestamp, 1.5);

    // One a file: the next file starts with the next episode's first frame.
    m_Config.EpisodesPerFile = 1;
    m_State.SessionDirectory = m_Dir.Path() / "apart";
    Record({{0, 10}, {1, 5}});
    EXPECT_EQ(Frames(File(0, 0)), "10");
    const std::vector<uint8_t> second = DecodeRgb(File(0, 1));
    ASSERT_EQ(second.size(), size_t(5) * 64 * 48 * 3);
    // The painter's numbers run on across episodes: episode 0 used 0 to 9, so the first frame of
    // episode 1 shows 10.
    EXPECT_LE(PaintedDifference(second, 0, 10), 4) << "no frame of episode 0 in episode 1's file";
}

TEST_F(FFmpegWriterTest, FilesAreNumberedByChunkAndRetriesRewriteTheirFile)
{
    ScopedFramePainter painter;
    m_Config.FilesPerChunk = 40;
    // Episode 41 at 40 files a chunk: 41 / 40 = 1 is the chunk and 41 % 40 = 1 the file within it.
    const std::vector<Data::EpisodeVideoInfo> late = Record({{41, 3}});
    EXPECT_EQ(late[0].ChunkIndex, 1);
    EXPECT_EQ(late[0].FileIndex, 1);
    EXPECT_EQ(Frames(File(1, 1)), "3");

    m_State.SessionDirectory = m_Dir.Path() / "retry";
    // The same episode number twice is a retry. Appending would give 14 frames and keeping the
    // first attempt 10.
    Record({{0, 10}, {0, 4}});
    EXPECT_EQ(Frames(File(0, 0)), "4") << "the retry's frames replace the failed attempt's";

    m_State.SessionDirectory = m_Dir.Path() / "tail";
    LogCapture log;
    {
        // The session is stopped with no EndEpisode, so StopSession itself must flush the one
        // frame still in the pipeline. The block destroys the writer before the file is probed.
        Data::FFmpegWriter writer(false);
        ASSERT_TRUE(writer.Initialize(&m_State, m_Config, 0));
        writer.BeginEpisode(0);
        writer.StartSession();
        writer.WriteFrame({}, 0);
        writer.StopSession();
    }
    EXPECT_TRUE(log.Contains("FFmpegWriter: Flushing pipeline tail from frame 0 to 0")) << log.Text();
    EXPECT_EQ(Frames(File(0, 0)), "1");
}

TEST_F(FFmpegWriterTest, ALostImageIsReplacedByThePreviousFrameSoTheCountHolds)
{
    ScopedFramePainter painter({3});
    LogCapture log;
    const std::vector<Data::EpisodeVideoInfo> infos = Record({{0, 45}});
    EXPECT_TRUE(log.Contains("FFmpegWriter: finalImage is null for frame 3!")) << log.Text();
    EXPECT_EQ(infos[0].ToTimestamp, 1.5);
    const std::vector<uint8_t> rgb = DecodeRgb(File(0, 0));
    ASSERT_EQ(rgb.size(), size_t(45) * 64 * 48 * 3);
    // Checking frame 4 as well shows that the repeat fills the gap and does not push later frames
    // back by one.
    EXPECT_LE(PaintedDifference(rgb, 3, 2), 4) << "frame 3 repeats frame 2";
    EXPECT_LE(PaintedDifference(rgb, 4, 4), 4);
}

TEST_F(FFmpegWriterTest, ASlowEncoderHoldsTheCallerBackWithoutLosingFrames)
{
    // Frames of 1 MiB, and an encoder that reads nothing until the caller has been held back: the frames pile up
    // in the writer whatever the two threads' speeds.
    m_Config.Cameras[0].VideoWidth = 512;
    m_Config.Cameras[0].VideoHeight = 512;
    ScopedFFmpeg fake(FakeFFmpeg("reads-slowly"));
    ScopedEnvironment frameBytes("TV_FAKE_FRAME_BYTES", std::to_string(512 * 512 * 4));
    const std::filesystem::path gate = m_Dir.Path() / "gate";
    ScopedEnvironment gated("TV_FAKE_GATE", gate.string());
    ScopedFramePainter painter;
    // Driven by hand because Record() gives no chance to poll IsBacklogged() between frames.
    Data::FFmpegWriter writer(false);
    ASSERT_TRUE(writer.Initialize(&m_State, m_Config, 0));
    writer.BeginEpisode(0);
    writer.StartSession();
    bool backlogged = false;
    for (uint32_t k = 0; k < 20; ++k) {
        // The caller's side of the contract: wait while the writer is backlogged, then write. The
        // first backlog opens the gate, without which the encoder would never drain it; the flag
        // keeps later polls from writing the gate again.
        while (writer.IsBacklogged()) {
            if (!backlogged)
                WriteTextFile(gate, "");
            backlogged = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        writer.WriteFrame({}, k);
    }
    // If no backlog ever came, the gate is still shut. It has to open before the episode ends, or
    // finishing would wait for an encoder that reads nothing.
    if (!backlogged)
        WriteTextFile(gate, "");
    writer.EndEpisode(true);
    writer.StopSession();
    EXPECT_TRUE(backlogged);
    EXPECT_EQ(ReadTextFile(File(0, 0)), "20\n");
}

TEST_F(FFmpegWriterTest, BadSettingsAndMissingPiecesAreReportedAndNothingIsCounted)
{
    ScopedFramePainter painter;
    {
        LogCapture log;
        m_Config.VideoFramerate = 0.0;
        const std::vector<Data::EpisodeVideoInfo> infos = Record({{0, 15}});
        EXPECT_TRUE(log.Contains("warning: [FFmpegWriter] VideoFramerate 0 is not positive; using 30")) << log.Text();
        // The fallback rate is used for the times as well as for the encoder: 15 / 30 = 0.5 s.
        EXPECT_EQ(infos[0].ToTimestamp, 0.5);
        EXPECT_EQ(ProbeVideo(File(0, 0))["r_frame_rate"], "30/1");
        // Put back for the blocks below, which share this config.
        m_Config.VideoFramerate = 30.0;
    }
    {
        LogCapture log;
        // A regular file holds the name, so no directory can be created beneath it. The recording
        // must report this and return.
        WriteTextFile(m_Dir.Path() / "blocked", "a file where the session directory should be");
        m_State.SessionDirectory = m_Dir.Path() / "blocked";
        Record({{0, 5}});
        EXPECT_TRUE(log.Contains("error: [FFmpegWriter] Failed to create video directory " +
                                 (m_Dir.Path() / "blocked/videos/observation.images.front/chunk-000").string()))
            << log.Text();
    }
    {
        LogCapture log;
        Data::FFmpegWriter writer(false);
        // Index 1 is one past the only camera. The same writer is then initialized with index 0,
        // so a refused Initialize must leave it usable.
        EXPECT_FALSE(writer.Initialize(&m_State, m_Config, 1));
        EXPECT_TRUE(log.Contains("Camera index 1 is out of bounds (1 cameras configured)"));
        ASSERT_TRUE(writer.Initialize(&m_State, m_Config, 0));
        writer.BeginEpisode(0);
        // StartSession was left out on purpose: the writer is not running and must refuse the
        // frame.
        EXPECT_FALSE(writer.WriteFrame({}, 0));
        EXPECT_TRUE(log.ConsoleText().find("FFmpeg Write Frame called while m_Running is [False]") != std::string::npos);
        EXPECT_EQ(writer.GetFramesInFile(), 0) << "a frame never queued is not counted";
    }
}

TEST(HalfToRgba8Test, HalvesBecomeClampedTruncatedBytesAlsoInPlace)
{
    struct Case {
        uint16_t Half;
        uint8_t Byte;
    };
    // Each value is clamped to [0, 1], multiplied by 255 and cut off, not rounded: 0.5 gives 127.5
    // and so 127, 0.0625 gives 15.94 and so 15. NaN passes no ordinary comparison, so its 0 is a
    // case to keep when the clamp is changed.
    const Case cases[] = {
        {0x4000, 255}, // 2.0
        {0xB800, 0},   // -0.5
        {0x3800, 127}, // 0.5
        {0x3C00, 255}, // 1.0
        {0x7E00, 0},   // NaN
        {0x7C00, 255}, // +inf
        {0xFC00, 0},   // -inf
        {0x0001, 0},   // the smallest subnormal
        {0x2C00, 15},  // 0.0625
    };
    std::vector<uint16_t> halves;
    for (const Case& test : cases) {
        EXPECT_EQ(HalfToByte(test.Half), test.Byte) << std::hex << test.Half;
        // Four copies make one RGBA pixel, so the pixel count passed below equals the number of
        // cases.
        halves.insert(halves.end(), 4, test.Half);
    }
    // Source and destination are the same memory. Pixel i is read at byte 8 * i and written at 4 *
    // i, so writing stays behind the pixels still to be read if the pass runs forward.
    HalfToRgba8(halves.data(), halves.data(), std::size(cases));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(halves.data());
    // Four bytes a case: byte 6 belongs to cases[1].
    for (size_t i = 0; i < std::size(cases) * 4; ++i)
        EXPECT_EQ(bytes[i], cases[i / 4].Byte) << "byte " << i;
}

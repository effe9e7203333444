/*
 * Tests the way from finding the ffmpeg program to a finished video file. The locator tests lay
 * out small scripts in a temporary directory and search it. The pipe tests put a fake program in
 * ffmpeg's place and check what FFmpegPipe reports, which files remain and which arguments the
 * child receives. The encode tests run the installed ffmpeg on solid frames and probe or decode
 * the result. Throughout, a child writes to a name ending in ".partial", and the final name
 * appears only after a successful Close.
 */
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Recording/FFmpegCommand.h"
#include "Tovin/Recording/FFmpegPipe.h"
#include "VideoTestSupport.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The file needs its execute permission set explicitly, since writing text does not grant it.
void MakeExecutable(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    WriteTextFile(path, "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// The first field is the name that the pipe's messages give for the stream, as the expected log
// lines below show.
FFmpegCommand Command(const std::filesystem::path& output, std::vector<std::string> arguments = {})
{
    return {"observation.images.front", std::move(arguments), output};
}

// Reads in binary, so that the bytes compared are exactly those on disk; a file that can't be
// opened gives an empty string.
std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(FFmpegLocatorTest, VendorCopyThenFirstAbsolutePathEntryWithOneErrorWhenMissing)
{
    TempDirectory dir;
    MakeExecutable(dir.Path() / "exe/vendor/ffmpeg");
    for (const char* entry : {"bin", "a", "b"})
        MakeExecutable(dir.Path() / entry / "ffmpeg");
    // With this working directory the relative entry would lead to a real executable. The locator
    // has to pass over it by rule, not because nothing is there.
    ScopedCurrentDirectory current(dir.Path()); // "bin" names a directory holding an ffmpeg
    const std::string path = "bin:" + (dir.Path() / "a").string() + ":" + (dir.Path() / "b").string();
    ScopedEnvironment environment("PATH", path);
    LogCapture log;

    // The directory is given in a roundabout form on purpose: the result must still be the
    // canonical path.
    FFmpegLocator::ResetForTesting(dir.Path() / "exe/../exe");
    const std::filesystem::path vendor = std::filesystem::canonical(dir.Path() / "exe/vendor/ffmpeg");
    EXPECT_EQ(FFmpegLocator::FindFFmpeg(), vendor);
    EXPECT_TRUE(log.Contains("[Data] Found FFmpeg in vendor directory: " + vendor.string())) << log.Text();

    // No vendor copy exists under this directory, so the search goes on to PATH, skips "bin" and
    // takes "a" before "b".
    FFmpegLocator::ResetForTesting(dir.Path() / "elsewhere");
    EXPECT_EQ(FFmpegLocator::FindFFmpeg(), dir.Path() / "a/ffmpeg");
    EXPECT_TRUE(log.Contains("[Data] Found FFmpeg on system PATH: " + (dir.Path() / "a/ffmpeg").string()));
    // The leading colon makes an empty entry, which by shell convention means the current
    // directory. It is skipped just like the relative one.
    EXPECT_EQ(FFmpegLocator::FindOnPath(":relative:" + (dir.Path() / "b").string()), dir.Path() / "b/ffmpeg");

    // Only a relative entry and empty ones are left, so nothing may be found although bin/ffmpeg
    // can be reached from here.
    ScopedEnvironment empty("PATH", "bin::");
    FFmpegLocator::ResetForTesting(dir.Path() / "elsewhere");
    EXPECT_FALSE(FFmpegLocator::IsAvailable());
    // Two calls, one message: the warning is given once after a reset, however often it is asked
    // for.
    FFmpegLocator::WarnIfMissing();
    FFmpegLocator::WarnIfMissing();
    EXPECT_EQ(log.Count("FFmpeg is required for video recording and was not found.\nscripts/setup installs Debian's "
                        "ffmpeg; or put ffmpeg on PATH"), 1u) << log.Text();
    // Keeps the directory chosen above from carrying over into later tests.
    FFmpegLocator::ResetForTesting();
}

class FFmpegPipeTest : public testing::Test {
protected:
    TempDirectory m_Dir;
    LogCapture m_Log;
};

TEST_F(FFmpegPipeTest, AFailedEncoderLeavesNoFileAndReportsWhatItSaid)
{
    struct Case {
        const char* Fake;
        // The two forms differ by whether the child printed anything: its output follows the
        // colon, while a silent child gets a sentence with the exit code alone.
        const char* Report;
    };
    for (const Case& test : {Case {"fails-loudly", "FFmpeg failed (exit code 1):\nbad"},
                             Case {"fails-silently", "FFmpeg failed with exit code 1"}}) {
        SCOPED_TRACE(test.Fake);
        ScopedFFmpeg fake(FakeFFmpeg(test.Fake));
        // The log belongs to the fixture and outlives the loop pass, so without this the second
        // case would also see the first one's report.
        m_Log.Clear();
        const std::filesystem::path output = m_Dir.Path() / "file-000.mp4";
        FFmpegPipe pipe;
        // Opening succeeds even for a program that is about to fail; the failure comes to light in
        // Close.
        ASSERT_TRUE(pipe.Open(Command(output)));
        pipe.Close();
        EXPECT_TRUE(m_Log.ConsoleText().find(test.Report) != std::string::npos) << m_Log.ConsoleText();
        EXPECT_FALSE(std::filesystem::exists(output));
        // Both names are checked, since a failed run must leave neither the final file nor the
        // partial one.
        EXPECT_FALSE(std::filesystem::exists(output.string() + ".partial"));
    }
}

TEST_F(FFmpegPipeTest, AChildThatStopsMidFileBreaksThePipeOnceWithItsLastWords)
{
    ScopedFFmpeg fake(FakeFFmpeg("dies-after-one-frame"));
    const std::filesystem::path output = m_Dir.Path() / "file-000.mp4";
    FFmpegPipe pipe;
    ASSERT_TRUE(pipe.Open(Command(output)));
    const std::vector<uint8_t> frame(64, 7);
    EXPECT_TRUE(pipe.Write(frame.data(), frame.size()));
    bool failed = false;
    // A write can still succeed while the child is on its way out, so the loop repeats until one
    // fails. 500 passes of 2 ms give it at least a second.
    for (int i = 0; i < 500 && !failed; ++i) { // the child exits once it read its frame
        failed = !pipe.Write(frame.data(), frame.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(failed);
    // The failed write has itself closed the pipe and reported the exit code, with no call to
    // Close.
    EXPECT_FALSE(pipe.IsOpen());
    EXPECT_TRUE(m_Log.ConsoleText().find("FFmpeg stopped while writing observation.images.front (" + output.string() +
                                         "): exit code 3; last output:\nboom") != std::string::npos)
        << m_Log.ConsoleText();
    EXPECT_FALSE(std::filesystem::exists(output.string() + ".partial"));

    // From here on the pipe has to stay quiet: writes return false and Close does not report the
    // same failure again.
    m_Log.Clear();
    EXPECT_FALSE(pipe.Write(frame.data(), frame.size()));
    pipe.Close();
    EXPECT_FALSE(m_Log.Contains("WriteProcess")) << "later writes never reach the process helper";
    EXPECT_FALSE(m_Log.Contains("FFmpeg failed"));
}

TEST_F(FFmpegPipeTest, ReopeningReportsTheFirstChildAndASecondCloseSaysNothing)
{
    FFmpegPipe pipe;
    pipe.Close(); // never opened
    {
        // The fake is needed only while Open starts the child, so it can be taken away at the end
        // of the block with the pipe still open.
        ScopedFFmpeg loud(FakeFFmpeg("fails-loudly"));
        ASSERT_TRUE(pipe.Open(Command(m_Dir.Path() / "a.mp4")));
    }
    ScopedFFmpeg silent(FakeFFmpeg("fails-silently"));
    // Opening over an open pipe first closes the earlier child, which is why its failure is
    // already in the log before the second Close.
    ASSERT_TRUE(pipe.Open(Command(m_Dir.Path() / "b.mp4")));
    EXPECT_EQ(m_Log.ConsoleCount("FFmpeg failed (exit code 1):\nbad"), 1u) << m_Log.ConsoleText();
    // Allows time for output left over from the first child to turn up, if there were any.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pipe.Output(), "") << "the new child's output starts empty";
    pipe.Close();
    EXPECT_EQ(m_Log.ConsoleCount("FFmpeg failed with exit code 1"), 1u);
    m_Log.Clear();
    pipe.Close();
    EXPECT_EQ(m_Log.Text(), "");
    EXPECT_EQ(m_Log.ConsoleText(), "");
}

TEST_F(FFmpegPipeTest, TheOutputPathIsOneItemThatCannotBeReadAsAnOptionOrAProtocol)
{
    ScopedFFmpeg fake(FakeFFmpeg("records-arguments"));
    const std::filesystem::path arguments = m_Dir.Path() / "arguments.txt";
    // Tells the fake where to list its arguments, one per line.
    ScopedEnvironment environment("TV_FAKE_FFMPEG_ARGS", arguments.string());
    ScopedCurrentDirectory current(m_Dir.Path());
    // The names cover blanks, quotes, a leading dash and something that looks like a protocol.
    for (const std::string name : {"with blanks.mp4", "quote\"d 'x'.mp4", "-y x.mp4", "-leading.mp4", "http:evil.mp4"}) {
        SCOPED_TRACE(name);
        FFmpegPipe pipe;
        ASSERT_TRUE(pipe.Open(Command(name, {"-f", "mp4", "-y"})));
        ASSERT_TRUE(pipe.Write("frame", 5));
        pipe.Close();
        const std::string items = ReadTextFile(arguments);
        const std::filesystem::path absolute = m_Dir.Path() / name;
        // The relative name has become an absolute path behind "file:", so it can start neither
        // with a dash nor with a protocol of its own. It takes up one line, which shows that
        // blanks did not split it.
        EXPECT_EQ(items, "-f\nmp4\n-y\nfile:" + absolute.string() + ".partial\n");
        EXPECT_EQ(ReadFileBytes(absolute), "frame");
        EXPECT_FALSE(std::filesystem::exists(absolute.string() + ".partial"));
    }
}

TEST_F(FFmpegPipeTest, AFloodOfOutputIsKeptToItsLastBytesWithoutStalling)
{
    ScopedFFmpeg fake(FakeFFmpeg("floods-output"));
    FFmpegPipe pipe;
    ASSERT_TRUE(pipe.Open(Command(m_Dir.Path() / "file.mp4")));
    // Nothing is written and Close has not been called, so the output has to be collected in the
    // background. The wait is bounded at 2000 passes of 5 ms, about 10 seconds.
    for (int i = 0; i < 2000 && pipe.Output().find("the last line") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string output = pipe.Output();
    EXPECT_EQ(output.size(), FFmpegPipe::OutputLimit);
    // 21 characters are the two last lines with their line breaks: 7 for "150000" and 14 for "the
    // last line".
    EXPECT_EQ(output.substr(output.size() - 21), "150000\nthe last line\n");
    pipe.Close();
    const std::string console = m_Log.ConsoleText();
    // The console gets a shorter tail than Output: the numbers 149982 to 150000 are 19 lines, and
    // the last line makes 20.
    EXPECT_NE(console.find("FFmpeg failed (exit code 1):\n149982\n"), std::string::npos);
    EXPECT_NE(console.find("150000\nthe last line"), std::string::npos);
    EXPECT_TRUE(m_Log.Contains("warning: [Data] ffmpeg observation.images.front: the last line"));
}

TEST_F(FFmpegPipeTest, WithoutTheProgramNothingStarts)
{
    ScopedFFmpeg none("");
    FFmpegPipe pipe;
    // A missing program is refused by Open itself, before any frame is written, unlike a child
    // that starts and then fails.
    EXPECT_FALSE(pipe.Open(Command(m_Dir.Path() / "file.mp4")));
    EXPECT_TRUE(m_Log.Contains("error: [Data] FFmpeg is not available. Cannot open pipe.")) << m_Log.Text();
    EXPECT_FALSE(pipe.IsOpen());
}

TEST(FFmpegCommandTest, FrameratesAreTheirShortestExactDecimal)
{
    EXPECT_EQ(FormatFramerate(30.0), "30");
    // The rate has to stay a short decimal, without the digits of its binary value; the encode
    // test below expects it back from the file as 2997/100.
    EXPECT_EQ(FormatFramerate(29.97), "29.97");
    EXPECT_EQ(FormatFramerate(50.0), "50");
}

// The installed encoder, fed solid frames.
class FFmpegEncodeTest : public FFmpegPipeTest {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so no test of this class has to check
        // for ffmpeg itself.
        if (!HasRealFFmpeg())
            GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
        FFmpegLocator::ResetForTesting();
    }
    void TearDown() override { FFmpegLocator::ResetForTesting(); }

    // Returns the output path whether or not encoding worked, so a caller can also check that no
    // file was left.
    std::filesystem::path Encode(const std::string& name, uint32_t width, uint32_t height, double fps,
                                 const std::vector<std::string>& encoder, uint32_t frames,
                                 std::array<uint8_t, 4> rgba = {127, 63, 191, 255})
    {
        const std::filesystem::path output = m_Dir.Path() / name;
        FFmpegPipe pipe;
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(pipe.Open(MakeCameraVideoCommand("observation.images.front", width, height, fps, encoder, output)));
        // Tightly packed RGBA rows: 64 x 48 pixels make 12288 bytes, and each write passes exactly
        // one frame.
        std::vector<uint8_t> frame(size_t(width) * height * 4);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = rgba[i % 4];
        for (uint32_t i = 0; i < frames; ++i)
            EXPECT_TRUE(pipe.Write(frame.data(), frame.size()));
        pipe.Close();
        return output;
    }
};

TEST_F(FFmpegEncodeTest, TheCameraCommandMakesAFastStartVideoOfEveryFrame)
{
    const std::filesystem::path file = Encode("h264.mp4", 64, 48, 30.0, CameraEncoderArguments(false, VideoCodec::H264), 45);
    EXPECT_TRUE(m_Log.Contains("[Data] FFmpeg process exited successfully")) << m_Log.Text() << m_Log.ConsoleText();
    const std::map<std::string, std::string> expected {{"codec_name", "h264"}, {"width", "64"}, {"height", "48"},
                                                       {"pix_fmt", "yuv420p"}, {"r_frame_rate", "30/1"}, {"nb_read_frames", "45"}};
    // Compares the whole map, so the probe must give these six entries and no others.
    EXPECT_EQ(ProbeVideo(file), expected);
    const std::string bytes = ReadFileBytes(file);
    ASSERT_NE(bytes.find("moov"), std::string::npos);
    // With the index ahead of the media data, a player can start before it has the whole file.
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat")) << "the index comes first";
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".partial"));

    struct Case {
        const char* Name;
        double Fps;
        VideoCodec Codec;
        uint32_t Size;
        const char* Key;
        const char* Value;
    };
    for (const Case& test : {Case {"ntsc.mp4", 29.97, VideoCodec::H264, 64, "r_frame_rate", "2997/100"},
                             Case {"av1.mp4", 30.0, VideoCodec::AV1, 64, "codec_name", "av1"},
                             Case {"hevc.mp4", 30.0, VideoCodec::HEVC, 64, "codec_name", "hevc"}}) {
        SCOPED_TRACE(test.Name);
        const std::map<std::string, std::string> probe =
            ProbeVideo(Encode(test.Name, test.Size, test.Size, test.Fps, CameraEncoderArguments(false, test.Codec), 45));
        // A key that is missing becomes an empty text and a plain mismatch, where at() would
        // throw.
        EXPECT_EQ(probe.count(test.Key) ? probe.at(test.Key) : "", test.Value);
        EXPECT_EQ(probe.count("nb_read_frames") ? probe.at("nb_read_frames") : "", "45");
    }
}

TEST_F(FFmpegEncodeTest, SolidColoursDecodeToWhatWasWritten)
{
    struct Case {
        std::array<uint8_t, 4> Rgba;
        // The mixed colour may be off by 2 after the conversion to YUV and back, while black and
        // white must come back exactly.
        int Tolerance;
    };
    for (const Case& test : {Case {{127, 63, 191, 255}, 2}, Case {{0, 0, 0, 255}, 0}, Case {{255, 255, 255, 255}, 0}}) {
        SCOPED_TRACE(int(test.Rgba[0]));
        // Every case writes to the same name, so the result of the previous case has to be
        // replaced.
        const std::vector<uint8_t> rgb =
            DecodeRgb(Encode("solid.mp4", 64, 48, 30.0, CameraEncoderArguments(false, VideoCodec::H264), 3, test.Rgba));
        // Three channels and three frames: 64 x 48 x 3 x 3 = 27648 bytes.
        ASSERT_EQ(rgb.size(), size_t(64) * 48 * 3 * 3);
        int worst = 0;
        for (size_t i = 0; i < rgb.size(); ++i)
            worst = std::max(worst, std::abs(int(rgb[i]) - int(test.Rgba[i % 3])));
        EXPECT_LE(worst, test.Tolerance);
    }
}

TEST_F(FFmpegEncodeTest, NvencWithoutItsDriverFailsAndLeavesNoFile)
{
    // Assumes a machine on which libcuda.so.1 can't be loaded. Both writes inside Encode are still
    // expected to succeed, and the failure shows when the pipe is closed.
    const std::filesystem::path file = Encode("nvenc.mp4", 64, 48, 30.0, CameraEncoderArguments(true, VideoCodec::H264), 2);
    const std::string console = m_Log.ConsoleText();
    EXPECT_NE(console.find("FFmpeg failed (exit code 1):"), std::string::npos) << console;
    EXPECT_NE(console.find("Cannot load libcuda.so.1"), std::string::npos) << console;
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".partial"));
}

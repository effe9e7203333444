/*
 * Checks what GetAudioFileInfo reports for sound files that each test writes into its own
 * temporary directory. Good files come from WriteTone, so the expected length, rate and width
 * follow from its arguments. Damaged ones are made by changing or cutting the bytes of a good
 * file, at offsets found with FindChunk, or are built byte by byte.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "Support/SoundFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/Audio/AudioFileInfo.h"

using namespace Tovin;
using namespace Tovin::Testing;
using Audio::GetAudioFileInfo;

namespace {

constexpr int Wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// The byte offset of a chunk's id in a RIFF file.
size_t FindChunk(const std::vector<uint8_t>& bytes, const char* id)
{
    // Chunks begin after the 12 bytes of RIFF, size and WAVE. Each has a 4-byte id, a 4-byte size
    // and a body padded to an even length, so a body of 5 bytes moves the position by 8 + 5 + 1 =
    // 14.
    for (size_t position = 12; position + 8 <= bytes.size();) {
        if (std::memcmp(bytes.data() + position, id, 4) == 0)
            return position;
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + position + 4, 4);
        position += 8 + size + (size & 1);
    }
    // Only records the failure; the caller goes on with offset 0.
    ADD_FAILURE() << "no chunk " << id;
    return 0;
}

class AudioFileInfoTest : public ::testing::Test {
protected:
    std::filesystem::path File(const char* name) const { return m_Directory.Path() / name; }
    TempDirectory m_Directory;
};

TEST_F(AudioFileInfoTest, AWavFileEndsWithItsDataChunkWhateverFollows)
{
    std::vector<uint8_t> bytes = WriteTone(File("tone.wav"), Wav16, 22050, 2, 2 * 22050);
    const size_t dataEnd = bytes.size();
    // Two seconds are 44100 frames of 4 bytes, or 176400 bytes after the 8-byte chunk header. This
    // makes sure the data chunk is the last one before another is added behind it.
    ASSERT_EQ(FindChunk(bytes, "data") + 8 + 2 * 22050 * 4, dataEnd);
    ByteBuilder list;
    list.Raw("LIST").U32(12).Raw("INFOISFT").U32(0x41414141);
    bytes.insert(bytes.end(), list.Bytes().begin(), list.Bytes().end());
    // The RIFF size leaves out its own first 8 bytes. It is updated so that the added LIST chunk
    // counts as part of the file.
    const uint32_t riffSize = uint32_t(bytes.size() - 8);
    std::memcpy(bytes.data() + 4, &riffSize, 4);
    ByteBuilder::WriteBytes(File("tone.wav"), bytes);

    const std::optional<AudioFileInfo> info = GetAudioFileInfo(File("tone.wav"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Duration, 2.0);
    EXPECT_EQ(info->SamplingRate, 22050u);
    EXPECT_EQ(info->BitDepth, 16u);
    EXPECT_EQ(info->NumChannels, 2u);
    // The end of the data chunk, not the size on disk, which now includes the LIST chunk.
    EXPECT_EQ(info->FileSize, dataEnd);
}

TEST_F(AudioFileInfoTest, BitDepthIsTheSampleWidthOfAnyPcmOrFloatLayout)
{
    const struct {
        const char* Name;
        int Format;
        uint16_t Bits;
    } cases[] = {
        { "extensible24.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 24 },
        { "float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32 },
        { "mulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteTone(File(c.Name), c.Format, 8000, 3, 4000);
        const std::optional<AudioFileInfo> info = GetAudioFileInfo(File(c.Name));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->BitDepth, c.Bits);
        EXPECT_EQ(info->NumChannels, 3u);
        // 4000 frames at 8000 Hz are half a second; the three channels do not change that.
        EXPECT_EQ(info->Duration, 0.5);
    }
}

TEST_F(AudioFileInfoTest, AnOggFileGivesItsLengthAndItsSizeOnDisk)
{
    const std::vector<uint8_t> bytes = WriteTone(File("tone.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, 44100);
    const std::optional<AudioFileInfo> info = GetAudioFileInfo(File("tone.ogg"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Duration, 1.0);
    EXPECT_EQ(info->SamplingRate, 44100u);
    // Vorbis has no fixed sample width, so the depth is 0.
    EXPECT_EQ(info->BitDepth, 0u);
    EXPECT_EQ(info->NumChannels, 1u);
    EXPECT_EQ(info->FileSize, bytes.size());
}

TEST_F(AudioFileInfoTest, OtherKindsAndDamagedFilesGiveNothing)
{
    const std::vector<uint8_t> wav = WriteTone(File("tone.wav"), Wav16, 8000, 1, 800);
    std::vector<uint8_t> rateZero = wav;
    // Skips the 8-byte chunk header, then the format tag and channel count of 2 bytes each, to
    // reach the sample rate.
    std::memset(rateZero.data() + FindChunk(wav, "fmt ") + 8 + 4, 0, 4);
    std::vector<uint8_t> noData = wav;
    // Only the id changes and the size stays, so the chunks can still be walked but none is called
    // data.
    std::memcpy(noData.data() + FindChunk(wav, "data"), "junk", 4);
    // The first two hold a good WAV file and fail by name alone: the extension must be lower case
    // and of a known kind. The cut WAV stops at 30 bytes, before any sample data.
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        { "TONE.WAV", wav },
        { "tone.mp3", wav },
        { "rate0.wav", rateZero },
        { "nodata.wav", noData },
        { "cut.wav", std::vector<uint8_t>(wav.begin(), wav.begin() + 30) },
        { "text.ogg", std::vector<uint8_t>(200, 'x') },
        { "cut.ogg", std::vector<uint8_t>(20, 'O') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ByteBuilder::WriteBytes(File(c.Name), c.Bytes);
        EXPECT_FALSE(GetAudioFileInfo(File(c.Name)));
    }
    EXPECT_FALSE(GetAudioFileInfo(File("missing.wav")));
    EXPECT_FALSE(GetAudioFileInfo(File("missing.ogg")));
}

TEST_F(AudioFileInfoTest, ADataChunkClaimingMoreThanTheFileEndsWithTheFile)
{
    ByteBuilder bytes;
    bytes.Raw("RIFF").U32(0).Raw("WAVE");
    bytes.Raw("fmt ").U32(16).U16(1).U16(1).U32(8000).U32(16000).U16(2).U16(16);
    // Claims 1 GiB, but the headers take 12 + 24 + 8 = 44 bytes of 2048. The 2004 bytes left are
    // 1002 mono 16-bit samples, or 0.12525 s at 8000 Hz.
    bytes.Raw("data").U32(1u << 30).Zero(2048 - 44);
    ASSERT_EQ(bytes.Size(), 2048u);
    bytes.WriteTo(File("claims.wav"));

    const std::optional<AudioFileInfo> info = GetAudioFileInfo(File("claims.wav"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->FileSize, 2048u);
    EXPECT_EQ(info->Duration, double((2048 - 44) / 2) / 8000.0);
}

} // namespace

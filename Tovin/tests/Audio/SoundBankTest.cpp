/*
 * Writes small sound bank files into a temporary directory, opens them through SoundBank and
 * checks what the bank answers. Valid banks must describe and return the packed bytes, foreign or
 * newer ones must stay unloaded without an error, and damaged ones must name the exact fault in
 * the log. The layout the numbers rely on is a 16-byte header followed by 48 bytes per index
 * entry, with entry offsets counted from the start of the file. Readers are checked both for their
 * bounds and for keeping the bank alive.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/SoundFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/Audio/SoundBank.h"
#include "Tovin/Core/LiveReferences.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Builds repeatable bytes that step by 7 and wrap at 256, so a shifted read shows up: Pattern(5,
// 3) gives 3, 10, 17, 24, 31.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; i++)
        bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

// Asks for request bytes but returns just as many as the stream position advanced. A request of
// 4096 on a 1003-byte file therefore yields 1003 bytes, and a read at the end yields an empty
// vector.
std::vector<uint8_t> ReadAll(StreamReader& reader, uint64_t request)
{
    std::vector<uint8_t> bytes(request);
    const uint64_t before = reader.GetStreamPosition();
    reader.ReadData(reinterpret_cast<char*>(bytes.data()), request);
    bytes.resize(reader.GetStreamPosition() - before);
    return bytes;
}

class SoundBankTest : public ::testing::Test {
protected:
    // Writes to the same path on each call, so a test that opens several banks in turn replaces
    // the previous file.
    Ref<SoundBank> Open(const ByteBuilder& bytes)
    {
        bytes.WriteTo(Path());
        return Ref<SoundBank>::Create(Path());
    }
    std::filesystem::path Path() const { return m_Directory.Path() / "SoundBank.tsb"; }

    TempDirectory m_Directory;
};

TEST_F(SoundBankTest, AnswersForEveryEntryAndReadsEachPackedFile)
{
    // The last field of an entry is metadata and need not match the packed length: the first file
    // reports a FileSize of 900 while 1003 bytes are packed.
    const std::vector<BankFile> files = {
        { { 11, 0, 0, 2.0, 48000, 16, 2, 900 }, Pattern(1003, 1) },
        { { 12, 0, 0, 0.5, 44100, 0, 1, 77 }, Pattern(77, 2) },
        { { 13, 0, 0, 12.25, 22050, 24, 6, 5 }, Pattern(5, 3) },
    };
    Ref<SoundBank> bank = Open(PackedBank(files));
    ASSERT_TRUE(bank->IsLoaded());
    EXPECT_EQ(bank->GetIndex().size(), 3u);
    for (const BankFile& file : files) {
        SCOPED_TRACE(file.Entry.Handle);
        EXPECT_TRUE(bank->Contains(file.Entry.Handle));
        EXPECT_EQ(bank->GetFileSize(file.Entry.Handle), file.Bytes.size());
        const std::optional<AudioFileInfo> info = bank->GetAudioFileInfo(file.Entry.Handle);
        ASSERT_TRUE(info);
        // The durations are exactly representable in binary, so comparing them without a tolerance
        // holds.
        EXPECT_EQ(info->Duration, file.Entry.Duration);
        EXPECT_EQ(info->SamplingRate, file.Entry.Rate);
        EXPECT_EQ(info->BitDepth, file.Entry.Bits);
        EXPECT_EQ(info->NumChannels, file.Entry.Channels);
        EXPECT_EQ(info->FileSize, file.Entry.FileSize);
        std::unique_ptr<RangedFileReader> reader = bank->CreateReader(file.Entry.Handle);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->GetStreamPosition(), 0u);
        EXPECT_EQ(reader->GetStreamSize(), file.Bytes.size());
        EXPECT_EQ(ReadAll(*reader, 4096), file.Bytes);
    }
    // A handle that was not packed gets an empty answer from each query, not a failure.
    EXPECT_FALSE(bank->Contains(14));
    EXPECT_EQ(bank->GetFileSize(14), 0u);
    EXPECT_FALSE(bank->GetAudioFileInfo(14));
    EXPECT_FALSE(bank->CreateReader(14));
}

TEST_F(SoundBankTest, LoadsOnlyVersionOneOfItsOwnMagic)
{
    struct Case {
        const char* Name;
        ByteBuilder Bytes;
        bool Loaded;
    };
    // Offset 64 is the first byte after the header and one entry (16 + 48), and the size is 0.
    const BankEntry entry { 5, 64, 0, 1.0, 8000, 8, 1, 0 };
    const Case cases[] = {
        { "version 2", BankIndex({ entry }, 2).Zero(8), false },
        { "foreign magic", BankIndex({ entry }, 1, "TVSX").Zero(8), false },
        { "short foreign file", ByteBuilder().Raw("RIFF"), false },
        { "count 0", BankHeader(0), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The capture has to exist before Open, because loading is what would log.
        LogCapture log;
        Ref<SoundBank> bank = Open(c.Bytes);
        EXPECT_EQ(bank->IsLoaded(), c.Loaded);
        EXPECT_TRUE(bank->GetIndex().empty());
        EXPECT_FALSE(bank->CreateReader(5));
        EXPECT_EQ(log.ConsoleText().find("error"), std::string::npos) << log.ConsoleText();
    }
    EXPECT_FALSE(Ref<SoundBank>::Create(m_Directory.Path() / "missing.tsb")->IsLoaded());
}

TEST_F(SoundBankTest, ARangedReaderStaysInsideItsPackedFile)
{
    const std::vector<uint8_t> packed = Pattern(1000, 9);
    // The second packed file gives an overlong read something to run into, and its different seed
    // would make those bytes visible.
    Ref<SoundBank> bank = Open(PackedBank({ { { 1, 0, 0, 1.0, 8000, 8, 1, 1000 }, packed }, { { 2 }, Pattern(64, 200) } }));
    std::unique_ptr<RangedFileReader> reader = bank->CreateReader(1);
    ASSERT_TRUE(reader);

    EXPECT_EQ(ReadAll(*reader, 4096), packed);
    EXPECT_EQ(reader->GetStreamPosition(), 1000u);
    EXPECT_TRUE(ReadAll(*reader, 16).empty());
    EXPECT_TRUE(reader->IsStreamGood());
    // GetStreamSize reports what is left after the position, not the total: 0 at the end, 990 at
    // position 10.
    EXPECT_EQ(reader->GetStreamSize(), 0u);

    // Seeking past the end stops at the packed file's 1000 bytes.
    reader->SetStreamPosition(5000);
    EXPECT_EQ(reader->GetStreamPosition(), 1000u);
    reader->SetStreamPosition(10);
    EXPECT_EQ(reader->GetStreamSize(), 990u);
    EXPECT_EQ(ReadAll(*reader, 4), std::vector<uint8_t>(packed.begin() + 10, packed.begin() + 14));
}

TEST_F(SoundBankTest, TheLaterOfTwoEntriesWithOneHandleWins)
{
    Ref<SoundBank> bank = Open(BankIndex({ { 7, 0, 4, 1.0, 8000, 8, 1, 4 }, { 7, 8, 2, 3.0, 16000, 16, 2, 2 } }).Zero(16));
    ASSERT_TRUE(bank->IsLoaded());
    EXPECT_EQ(bank->GetIndex().size(), 1u);
    EXPECT_EQ(bank->GetFileSize(7), 2u);
    EXPECT_EQ(bank->GetAudioFileInfo(7)->SamplingRate, 16000u);
}

TEST_F(SoundBankTest, AReaderKeepsItsBankAlive)
{
    const std::vector<uint8_t> packed = Pattern(32, 4);
    Ref<SoundBank> bank = Open(PackedBank({ { { 3 }, packed } }));
    const SoundBank* raw = bank.Raw();
    std::unique_ptr<RangedFileReader> reader = bank->CreateReader(3);
    // Drops the test's own reference, leaving the reader's. From here raw serves as an address to
    // look up and is not dereferenced.
    bank = nullptr;
    ASSERT_TRUE(LiveReferences::Contains(raw));
    EXPECT_EQ(ReadAll(*reader, 100), packed);
    reader.reset();
    EXPECT_FALSE(LiveReferences::Contains(raw));
}

TEST_F(SoundBankTest, ADamagedIndexIsReportedAndLoadsNothing)
{
    const std::string damaged = "Sound bank '" + Path().string() + "' is damaged: ";
    // This is 2^64 - 8. Adding the size 16 in 64 bits would wrap to 8, which looks like a valid
    // end inside the 120-byte file, so the check must not trust the plain sum.
    constexpr uint64_t Wrapping = std::numeric_limits<uint64_t>::max() - 7;
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        std::string Message;
    };
    // The sizes follow from the layout: 16 + 1000000 * 48 = 48000016, two entries need 112 while
    // the cut leaves 88, and 64 + 9 = 73 is one past a file of 16 + 48 + 8 = 72.
    const Case cases[] = {
        { "a count far beyond the file", BankHeader(1000000).Zero(184).Bytes(),
          "1000000 index entries need 48000016 bytes, the file has 200" },
        { "a file cut inside the index", BankIndex({ { 1, 112, 0 }, { 2, 112, 0 } }).Prefix(16 + 48 + 24),
          "2 index entries need 112 bytes, the file has 88" },
        { "an entry whose end wraps around", BankIndex({ { 1, 64, 8 }, { 9, Wrapping, 16 } }).Zero(8).Bytes(),
          "entry 1 (handle 9) spans bytes 18446744073709551608..18446744073709551624, the file has 120" },
        { "an entry past the end", BankIndex({ { 4, 64, 9 } }).Zero(8).Bytes(),
          "entry 0 (handle 4) spans bytes 64..73, the file has 72" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LogCapture log;
        ByteBuilder::WriteBytes(Path(), c.Bytes);
        Ref<SoundBank> bank = Ref<SoundBank>::Create(Path());
        EXPECT_FALSE(bank->IsLoaded());
        // Loading is all or nothing: in the wrapping case entry 0 (handle 1) is valid by itself,
        // yet it gets no reader either.
        EXPECT_TRUE(bank->GetIndex().empty());
        EXPECT_FALSE(bank->CreateReader(1));
        EXPECT_NE(log.ConsoleText().find(damaged + c.Message), std::string::npos) << log.ConsoleText();
    }
}

} // namespace

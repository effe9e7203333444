/*
 * Round-trip and refusal tests for the file and memory streams, plus one for the string hash. The
 * file tests put bytes on disk, either through FileStreamWriter or by hand with ByteBuilder, and
 * then open a FileStreamReader on them, so a writer has to be closed or out of scope before its
 * file is read. After a read, the tests check both the value delivered and IsStreamGood, because a
 * refused read is reported through the stream state.
 */
#include <gtest/gtest.h>

#include <random>

#include <zlib.h>

#include "Support/ByteBuilder.h"
#include "Support/TestSupport.h"
#include "Tovin/Core/Hash.h"
#include "Tovin/Serialization/FileStream.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

using namespace Tovin;
using Tovin::Testing::ByteBuilder;

namespace {
    // Copies the bytes out, so a result can be compared as a vector and does not depend on the
    // buffer living on.
    std::vector<uint8_t> BytesOf(const Buffer& buffer) { return { buffer.Data, buffer.Data + buffer.Size }; }

    // Googletest builds a new fixture for each test, so each one gets its own directory and the
    // short file names cannot collide.
    class StreamTest : public testing::Test {
    protected:
        std::filesystem::path File(const char* name) const { return m_Dir.Path() / name; }
        Tovin::Testing::TempDirectory m_Dir;
    };
}

TEST_F(StreamTest, StringRecordsMatchHandBuiltBytes)
{
    {
        FileStreamWriter writer(File("s.bin"));
        writer.WriteString("");
        writer.WriteString("ab");
        ASSERT_TRUE(writer.Close());
    }
    ByteBuilder expected;
    // A string record is an eight-byte length and then the characters, with no terminator: 8 bytes
    // for the empty string and 8 + 2 for "ab".
    expected.U64(0).U64(2).Raw("ab");
    EXPECT_EQ(ByteBuilder::ReadBytes(File("s.bin")), expected.Bytes());

    FileStreamReader reader(File("s.bin"));
    std::string text = "junk";
    reader.ReadString(text);
    EXPECT_EQ(text, "");
    reader.ReadString(text);
    EXPECT_EQ(text, "ab");
    EXPECT_TRUE(reader.IsStreamGood());
}

TEST_F(StreamTest, BufferRecordsWithAndWithoutSize)
{
    uint8_t bytes[] = { 1, 2, 3 };
    {
        FileStreamWriter writer(File("b.bin"));
        writer.WriteBuffer(Buffer(bytes, 3));
        // With false no length goes in front, so these three bytes can only be read back by a
        // caller who knows their number.
        writer.WriteBuffer(Buffer(bytes, 3), false);
        writer.WriteZero(2);
    }
    FileStreamReader reader(File("b.bin"));
    EXPECT_EQ(reader.GetStreamSize(), 8u + 3 + 3 + 2);
    Buffer buffer;
    reader.ReadBuffer(buffer);
    EXPECT_EQ(BytesOf(buffer), std::vector<uint8_t>({ 1, 2, 3 }));
    // Passing a size reads that many bytes directly and expects no stored length.
    reader.ReadBuffer(buffer, 3);
    EXPECT_EQ(BytesOf(buffer), std::vector<uint8_t>({ 1, 2, 3 }));
    reader.ReadBuffer(buffer, 2);
    EXPECT_EQ(BytesOf(buffer), std::vector<uint8_t>({ 0, 0 }));
    EXPECT_TRUE(reader.IsStreamGood());
    buffer.Release();
}

TEST_F(StreamTest, SizeIsWhatIsLeftFromThePosition)
{
    ByteBuilder file;
    for (uint8_t i = 0; i < 100; i++)
        file.U8(i);
    file.WriteTo(File("100.bin"));
    FileStreamReader reader(File("100.bin"));
    EXPECT_EQ(reader.GetStreamSize(), 100u);
    char skip[16];
    reader.ReadData(skip, 16);
    // 100 bytes less the 16 just read: the size is counted from the current position, not from the
    // start of the file.
    EXPECT_EQ(reader.GetStreamSize(), 84u);
    uint8_t next = 0;
    reader.ReadRaw(next);
    EXPECT_EQ(next, 16);
    reader.SetStreamPosition(99);
    reader.ReadRaw(next);
    EXPECT_EQ(next, 99);
    reader.ReadRaw(next);
    EXPECT_FALSE(reader.IsStreamGood()); // past the end

    FileStreamReader missing(File("none.bin"));
    EXPECT_FALSE(missing.IsStreamGood());
}

TEST_F(StreamTest, StoredLengthsBeyondTheStreamAreRefused)
{
    struct Case { const char* Name; ByteBuilder Bytes; };
    std::vector<Case> cases;
    // Eight bytes of length and twelve of text make 20, far fewer than the length asks for.
    // Refusing has to come before allocating, or a small file could demand a terabyte.
    cases.push_back({ "2^40 in 20 bytes", ByteBuilder().U64(uint64_t(1) << 40).Raw("twelve bytes") });
    cases.push_back({ "one byte short", ByteBuilder().U64(5).Raw("abcd") });
    cases.push_back({ "length cut", ByteBuilder().U32(1) });
    // Added to a position, a length this large would wrap to a small number, so it must be
    // compared with what is left.
    cases.push_back({ "all bits", ByteBuilder().U64(~uint64_t(0)) });
    for (Case& c : cases) {
        c.Bytes.WriteTo(File("bad.bin"));
        {
            FileStreamReader reader(File("bad.bin"));
            // Starts non-empty, so the check below proves that a refused read clears the string.
            std::string text = "keep";
            reader.ReadString(text);
            EXPECT_EQ(text, "") << c.Name;
            EXPECT_FALSE(reader.IsStreamGood()) << c.Name;
        }
        FileStreamReader reader(File("bad.bin"));
        Buffer buffer = Buffer::Copy("x", 1);
        reader.ReadBuffer(buffer);
        EXPECT_EQ(buffer.Data, nullptr) << c.Name;
        EXPECT_EQ(buffer.Size, 0u) << c.Name;
        EXPECT_FALSE(reader.IsStreamGood()) << c.Name;
    }
    ByteBuilder().Raw("abc").WriteTo(File("three.bin"));
    FileStreamReader reader(File("three.bin"));
    Buffer buffer;
    // The limit also holds for a size given by the caller: four bytes are asked of a three-byte
    // file.
    reader.ReadBuffer(buffer, 4);
    EXPECT_FALSE(buffer);
    EXPECT_FALSE(reader.IsStreamGood());
}

TEST_F(StreamTest, ReadToString)
{
    ByteBuilder().WriteTo(File("empty.txt"));
    FileStreamReader empty(File("empty.txt"));
    std::string text = "unchanged";
    // Nothing to read is not an error here: the result is 0 and the string keeps its old content.
    EXPECT_EQ(empty.ReadToString(text), 0u);
    EXPECT_EQ(text, "unchanged");

    ByteBuilder().Raw("Scene: A").WriteTo(File("a.txt"));
    FileStreamReader reader(File("a.txt"));
    EXPECT_EQ(reader.ReadToString(text), 8u);
    EXPECT_EQ(text, "Scene: A");

    // The file shrinks after the reader took its size: the read comes up short.
    ByteBuilder().Raw("0123456789").WriteTo(File("shrinks.txt"));
    FileStreamReader shrinking(File("shrinks.txt"));
    std::filesystem::resize_file(File("shrinks.txt"), 4);
    try {
        shrinking.ReadToString(text);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Failed to read from file: " + File("shrinks.txt").string());
    }

    // A directory opens as a stream on Linux but cannot be read.
    FileStreamReader directory(m_Dir.Path());
    // Where a directory does not open, or reports no size, this part is passed over.
    if (directory.IsStreamGood() && directory.GetStreamSize() > 0) {
        try {
            directory.ReadToString(text);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // rfind with position 0 tests for a prefix, so the message may carry more after the
            // path.
            EXPECT_EQ(std::string(e.what()).rfind("Failed to read from file: " + m_Dir.Path().string(), 0), 0u) << e.what();
        }
    }
}

TEST(MemoryStreamWriterTest, RefusesWritesThatDoNotFit)
{
    Buffer buffer;
    {
        MemoryStreamWriter writer(buffer, 16);
        ASSERT_EQ(buffer.Size, 16u);
        uint64_t value = 0x0102030405060708;
        EXPECT_TRUE(writer.WriteRaw(value));
        EXPECT_TRUE(writer.IsStreamGood());
        EXPECT_TRUE(writer.WriteRaw(value));
        // The second write ends exactly at byte 16. It succeeds, yet the stream is no longer good,
        // since good means there is room left.
        EXPECT_FALSE(writer.IsStreamGood());
        EXPECT_FALSE(writer.WriteRaw(value));
        EXPECT_EQ(writer.GetStreamPosition(), 16u);
        // In 64 bits this position plus 8 wraps to 5, which would pass a plain "end <= 16" check.
        writer.SetStreamPosition(~uint64_t(0) - 2);
        EXPECT_FALSE(writer.WriteRaw(value)); // no wrap-around past the end
    }
    // Bytes 8 to 15 still hold the second value, so the refused writes touched nothing.
    EXPECT_EQ(buffer.Read<uint64_t>(8), 0x0102030405060708u);

    MemoryStreamWriter large(buffer, 8); // big enough already: kept as it is
    EXPECT_EQ(buffer.Size, 16u);
    buffer.Release();
}

TEST(HashTest, CRC32MatchesZlib)
{
    // The fixed seed gives the same texts on each run, so a mismatch can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 50; i++) {
        std::string text(size_t(random() % 64) + 1, ' ');
        // Characters run from 1 to 255. A zero would end the C string for CRC32 while zlib, given
        // the size, read on.
        for (char& c : text)
            c = char(1 + random() % 255);
        EXPECT_EQ(Hash::CRC32(text.c_str()), uint32_t(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()))));
    }
}

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "Support/CaptureFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/Renderer/FramePng.h"
#include "Tovin/Renderer/ImageFiles.h"

namespace Tovin::Testing {
namespace {

uint32_t Big32(const uint8_t* bytes) { return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3]; }

// What a strict reader checks and the tests' decoder skips: the signature, every chunk's CRC, the header of an
// 8-bit RGBA image of this size first and the end last, and image data that inflates, checksum and all, to
// exactly one filter byte and `width` pixels a row.
void ExpectStrictPng(const std::filesystem::path& file, uint32_t width, uint32_t height)
{
    const std::string text = ReadTextFile(file);
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(bytes.size(), 8u);
    ASSERT_EQ(std::memcmp(bytes.data(), kSignature, 8), 0);
    std::vector<std::string> types;
    std::vector<uint8_t> idat;
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t size = Big32(&bytes[at]);
        ASSERT_LE(at + 12 + size, bytes.size()) << "chunk " << types.size();
        const uint8_t* type = &bytes[at + 4];
        types.emplace_back(reinterpret_cast<const char*>(type), 4);
        EXPECT_EQ(crc32(0, type, 4 + size), Big32(type + 4 + size)) << types.back() << " chunk " << types.size() - 1;
        if (types.back() == "IHDR") {
            ASSERT_EQ(size, 13u);
            EXPECT_EQ(Big32(type + 4), width);
            EXPECT_EQ(Big32(type + 8), height);
            EXPECT_EQ(std::vector<uint8_t>(type + 12, type + 17), (std::vector<uint8_t> {8, 6, 0, 0, 0}));
        }
        if (types.back() == "IDAT")
            idat.insert(idat.end(), type + 4, type + 4 + size);
        at += 12 + size;
    }
    EXPECT_EQ(at, bytes.size()) << "nothing after the last chunk";
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types.front(), "IHDR");
    EXPECT_EQ(types.back(), "IEND");
    std::vector<uint8_t> rows(size_t(height) * (size_t(width) * 4 + 1) + 1);
    uLongf length = rows.size();
    ASSERT_EQ(uncompress(rows.data(), &length, idat.data(), idat.size()), Z_OK);
    EXPECT_EQ(length, rows.size() - 1);
}

struct Frame {
    const char* Name;
    uint32_t Width;
    uint32_t Height;
    size_t Padding; // bytes after each row
    bool Smooth;    // gradients with a little noise, as a rendered frame; otherwise noise that does not compress
};

// A frame is written as the capture wrote it before (alpha set to 255, then the general writer) decodes: same
// size, same bytes. The noisy frames wrap every filter difference, and the largest needs several bands of rows
// and several image data chunks.
TEST(FramePng, FramesDecodeToWhatTheGeneralWriterWroteForThem)
{
    const Frame frames[] = {
        {"one pixel", 1, 1, 0, false},
        {"padded rows", 5, 3, 12, false},
        {"odd noise", 97, 61, 4, false},
        {"smooth", 640, 360, 0, true},
        {"several bands and chunks", 700, 300, 0, false},
    };
    TempDirectory directory;
    std::mt19937 random(74);
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.Name);
        const size_t pitch = size_t(frame.Width) * 4 + frame.Padding;
        std::vector<uint8_t> pixels(pitch * frame.Height);
        for (size_t i = 0; i < pixels.size(); i++) {
            const size_t x = i % pitch / 4, y = i / pitch;
            pixels[i] = frame.Smooth ? uint8_t((i % 4 == 0 ? x / 3 : i % 4 == 1 ? y / 2 : (x + y) / 5) + (random() & 3)) : uint8_t(random());
        }
        std::vector<uint8_t> opaque(size_t(frame.Width) * 4 * frame.Height);
        for (uint32_t y = 0; y < frame.Height; y++)
            std::memcpy(&opaque[size_t(y) * frame.Width * 4], &pixels[y * pitch], size_t(frame.Width) * 4);
        for (size_t i = 3; i < opaque.size(); i += 4)
            opaque[i] = 255;

        ASSERT_TRUE(WriteFramePng(directory.Path() / "frame.png", frame.Width, frame.Height, pixels.data(), pitch));
        ASSERT_TRUE(ImageFiles::WritePng(directory.Path() / "general.png", frame.Width, frame.Height, opaque.data(), size_t(frame.Width) * 4));
        ExpectStrictPng(directory.Path() / "frame.png", frame.Width, frame.Height);
        const DecodedPng written = DecodePng(directory.Path() / "frame.png");
        const DecodedPng general = DecodePng(directory.Path() / "general.png");
        ASSERT_EQ(written.Width, int(frame.Width));
        ASSERT_EQ(written.Height, int(frame.Height));
        EXPECT_TRUE(written.Rgba == general.Rgba);
        EXPECT_TRUE(written.Rgba == opaque);
    }
}

TEST(FramePng, AFileThatCannotBeMadeIsReported)
{
    TempDirectory directory;
    const uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(WriteFramePng(directory.Path() / "missing" / "frame.png", 1, 1, pixel, 4));
    EXPECT_FALSE(std::filesystem::exists(directory.Path() / "missing"));
}

} // namespace
} // namespace Tovin::Testing

/*
 * Checks what tvpack dumps for packs and project files, and how its commands report input they
 * cannot use. Each test writes small files into a temporary directory, runs the tool through
 * Tvpack and compares exit code and text; the first test also starts the program through the
 * shell. Binary input comes from the fixtures or is built field by field with ByteBuilder, so the
 * offsets and sizes written in a test must agree with the bytes around them.
 */
#include <gtest/gtest.h>


#include "TvpackRun.h"
#include "Support/FileFixtures.h"
#include "Support/SoundFixtures.h"
#include "Support/TestSupport.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

    std::string Golden(const char* name) { return ReadTextFile(std::filesystem::path(TV_TEST_DATA_DIR) / name); }
}

TEST(TvpackTest, DumpsBothGoldens)
{
    TempDirectory dir;
    GoldenPack().WriteTo(dir.Path() / "AssetPack.tap");
    GoldenProject().WriteTo(dir.Path() / "Project.tdat");

    TvpackResult pack = Tvpack({ "dump", (dir.Path() / "AssetPack.tap").string() });
    EXPECT_EQ(pack.Code, 0) << pack.Err;
    EXPECT_EQ(pack.Out, Golden("pack.golden.txt"));
    TvpackResult project = Tvpack({ "dump", (dir.Path() / "Project.tdat").string() });
    EXPECT_EQ(project.Code, 0) << project.Err;
    EXPECT_EQ(project.Out, Golden("project.golden.txt"));

    // The installed program behaves the same.
    std::string command = std::string(TV_TVPACK_PATH) + " dump '" + (dir.Path() / "AssetPack.tap").string() + "' > '"
        + (dir.Path() / "out.txt").string() + "'";
    // The result is 0 only if the shell could start the program and it exited with 0. The quotes
    // in the command keep each file path one shell word.
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadTextFile(dir.Path() / "out.txt"), Golden("pack.golden.txt"));
}

TEST(TvpackTest, ErrorsAndUsage)
{
    TempDirectory dir;
    ByteBuilder damaged = PackHeader(1);
    damaged.U64(0).U64(0).U32(0xFFFFFFFF);
    damaged.WriteTo(dir.Path() / "damaged.tap");
    // The layer count takes bytes 52 to 55, so a cut at 60 leaves four bytes after it. The count
    // can still be read, but its layers do not fit, and the message points at the count.
    ByteBuilder cut = GoldenProject();
    ByteBuilder::WriteBytes(dir.Path() / "cut.tdat", cut.Prefix(60));
    ByteBuilder().Raw("JUNKJUNK").WriteTo(dir.Path() / "junk.bin");
    // Handle 7, offset 64, size 100: the entry would end at 64 + 100 = 164, but the file stops at
    // 64.
    BankIndex({ { 7, 64, 100 } }).WriteTo(dir.Path() / "damaged.tsb");
    BankHeader(0, 2).WriteTo(dir.Path() / "v2.tsb");
    WriteTextFile(dir.Path() / "tones.yaml", "- {File: a.wav, Frequency: 440, Seconds: 1, Rate: 8000, Channels: 1, Format: mp3}\n");
    // 3600 x 192000 x 8 x 2 = 11059200000 bytes. That is above 1 GiB (1073741824) and also too
    // large for 32 bits, so the message is right only if the product is formed in a wider type.
    WriteTextFile(dir.Path() / "huge.yaml", "- {File: a.wav, Frequency: 440, Seconds: 3600, Rate: 192000, Channels: 8, Format: ogg}\n");
    WriteTextFile(dir.Path() / "escape.yaml", "- {File: ../a.wav, Frequency: 440, Seconds: 1, Rate: 8000, Channels: 1, Format: wav16}\n");
    // The expected 1792000000 bytes are 1792 for each frame of this shape; the limit is 256 MiB.
    WriteTextFile(dir.Path() / "motion-huge.yaml", "- {File: m.parquet, Frames: 1000000, Fps: 50, Joints: 29, Bodies: 30, Codec: zstd}\n");
    // This path begins inside the output directory and leaves it only at the second "..", so
    // looking at the first component alone would not catch it.
    WriteTextFile(dir.Path() / "motion-escape.yaml", "- {File: a/../../m.parquet, Frames: 1, Fps: 50, Joints: 1, Bodies: 1, Codec: zstd}\n");
    // The first entry is good, yet nothing is written: the whole description is read first.
    WriteTextFile(dir.Path() / "motion-second.yaml", "- {File: m.parquet, Frames: 1, Fps: 50, Joints: 1, Bodies: 1, Codec: zstd}\n"
                                                     "- {File: n.parquet, Frames: 0, Fps: 50, Joints: 1, Bodies: 1, Codec: lz4}\n");

    // Code 1 goes with input that cannot be used, 2 with a command line that fits no command. Err
    // may be just a part of the expected message.
    struct Case { std::vector<std::string> Args; int Code; std::string Err; };
    const std::vector<Case> cases = {
        { { "dump", (dir.Path() / "damaged.tap").string() }, 1, "Damaged asset pack '" + (dir.Path() / "damaged.tap").string() + "' at byte 32" },
        { { "dump", (dir.Path() / "cut.tdat").string() }, 1, "Damaged project file '" + (dir.Path() / "cut.tdat").string() + "': layer count at byte 52" },
        { { "dump", (dir.Path() / "junk.bin").string() }, 1, "is neither an asset pack" },
        { { "dump", (dir.Path() / "none.tap").string() }, 1, "cannot be read" },
        { { "dump", (dir.Path() / "damaged.tsb").string() }, 1, "Sound bank '" + (dir.Path() / "damaged.tsb").string()
                                                                  + "' is damaged: entry 0 (handle 7) spans bytes 64..164, the file has 64" },
        { { "dump", (dir.Path() / "v2.tsb").string() }, 1, "is a sound bank of version 2, which the engine does not read" },
        { { "tones", (dir.Path() / "tones.yaml").string(), dir.Path().string() }, 1, "entry 0: \"Format\" must be wav16 or ogg" },
        { { "tones", (dir.Path() / "huge.yaml").string(), dir.Path().string() }, 1,
          "entry 0: \"Seconds\" x \"Rate\" x \"Channels\" x 2 bytes is 11059200000 bytes of samples, above the 1 GiB" },
        { { "tones", (dir.Path() / "escape.yaml").string(), dir.Path().string() }, 1, "entry 0: \"File\" must be a path below" },
        { { "tones", (dir.Path() / "none.yaml").string(), dir.Path().string() }, 1, "cannot be read" },
        { { "motion", (dir.Path() / "motion-huge.yaml").string(), dir.Path().string() }, 1,
          "entry 0: 1000000 frames of 30 bodies and 29 joints need 1792000000 bytes, over the limit of 268435456" },
        { { "motion", (dir.Path() / "motion-escape.yaml").string(), dir.Path().string() }, 1, "entry 0: \"File\" must be a path below" },
        { { "motion", (dir.Path() / "motion-second.yaml").string(), dir.Path().string() }, 1,
          "entry 1: \"Frames\" must be a whole number from 1 to 2147483647" },
        { { "motion", (dir.Path() / "none.yaml").string(), dir.Path().string() }, 1, "cannot be read" },
        { { "dump" }, 2, "usage: tvpack dump <file>" },
        { { "list", "x" }, 2, "usage: tvpack dump <file>" },
    };
    for (const Case& c : cases) {
        TvpackResult result = Tvpack(c.Args);
        EXPECT_EQ(result.Code, c.Code) << c.Err;
        // A failed run prints nothing to standard output, even when a dump stops after fields it
        // could already read.
        EXPECT_TRUE(result.Out.empty()) << result.Out;
        EXPECT_NE(result.Err.find(c.Err), std::string::npos) << result.Err;
    }
    // Both motion-huge.yaml and motion-second.yaml name this file, so its absence covers the size
    // limit as well as the bad second entry.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "m.parquet"));
}

// Strings are printed between quotes within one line. Bytes that would end the quotes, look like
// an escape, break the line or not print must therefore appear as \x and two uppercase hex digits.
TEST(TvpackTest, EscapesFileStrings)
{
    TempDirectory dir;
    ByteBuilder bytes;
    bytes.Raw("TDAT").U32(1).U64(1).F64(0.0);
    // 24 bytes from the line above and 28 here bring the file to byte 52, where the layer count
    // starts.
    bytes.F32(1.0f / 60.0f).F32(0.0f).F32(-9.81f).F32(0.0f).U32(2).U32(10).U32(5700);
    // No layers, then one tag with an eight-byte name, its enabled byte 0 and its level 4.
    bytes.U32(0).U32(1).Str(std::string("a\"b\\c\n\x01\xFF", 8)).U8(0).U8(4);
    bytes.WriteTo(dir.Path() / "Project.tdat");
    TvpackResult result = Tvpack({ "dump", (dir.Path() / "Project.tdat").string() });
    EXPECT_EQ(result.Code, 0) << result.Err;
    EXPECT_NE(result.Out.find("tag \"a\\x22b\\x5Cc\\x0A\\x01\\xFF\" enabled 0 level 4\n"), std::string::npos) << result.Out;
}

TEST(TvpackTest, DumpsSoundConfigRecords)
{
    // header and index of one scene with two assets take 130 bytes; the records follow.
    const std::string yaml = "IsLooping: true\nSpatialization:\n  Rollor: 0.25";
    // Str puts an 8-byte length before the text, so the record takes 8 + 46 = 54 bytes and the
    // next one starts at 130 + 54 = 184.
    const uint64_t soundSize = 8 + yaml.size();
    const uint64_t spatialOffset = 130 + soundSize;
    ByteBuilder bytes = PackHeader(7);
    // The file ends at 184 + 54 = 238. An asset entry begins with handle, offset and size; the
    // dump prints the 11 and 12 after them as SoundConfig and SpatializationConfig.
    PackIndex(bytes, spatialOffset + 54, 0,
              { { 5, 0, 0, 0, { { 21, 130, soundSize, 11, 0 }, { 22, spatialOffset, 54, 12, 0 } } } });
    // The index holds offsets from the start of the file, so the records line up only if it ends
    // at exactly 130.
    ASSERT_EQ(bytes.Size(), 130u);
    bytes.Str(yaml);
    // 4 + 9 x 4 bytes here and 2 + 3 x 4 on the next line give the 54 bytes stated in the index.
    bytes.U32(2).F32(0.0f).F32(1.0f).F32(1.0f).F32(1000.0f).F32(6.0f).F32(6.0f).F32(0.0f).F32(1.0f).F32(0.5f);
    bytes.U8(1).U8(0).F32(1.0f).F32(2.0f).F32(3.0f);
    TempDirectory dir;
    bytes.WriteTo(dir.Path() / "Sounds.tap");

    TvpackResult result = Tvpack({ "dump", (dir.Path() / "Sounds.tap").string() });
    EXPECT_EQ(result.Code, 0) << result.Err;
    // The YAML is stored without a final newline; the dump adds one and indents every line by four
    // spaces.
    for (const char* line : { "  asset 21 SoundConfig offset 130", "\n    IsLooping: true\n    Spatialization:\n      Rollor: 0.25\n",
                              "  asset 22 SpatializationConfig offset", "\n    AttenuationMod: Linear\n", "\n    Rolloff: 0.5\n",
                              "\n    SpreadFromSourceSize: false\n", "\n    Focus: 3\n" })
        EXPECT_NE(result.Out.find(line), std::string::npos) << line << "\n" << result.Out;
}

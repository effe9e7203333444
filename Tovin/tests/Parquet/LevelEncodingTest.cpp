/*
 * Runs the Parquet level encoder and the UTF-8 check over tables of small cases. The encoder's
 * whole output is compared byte for byte, which pins both the run headers and the choice between
 * repeating and packing. A mismatch doesn't stop a loop, and its message shows which case failed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tovin/Parquet/LevelEncoding.h"
#include "Tovin/Parquet/Utf8.h"

using namespace Tovin::Parquet;

namespace {
struct LevelCase {
    const char* Name;
    std::vector<uint8_t> Levels;
    uint32_t BitWidth;
    std::vector<uint8_t> Expected;
};
} // namespace

TEST(LevelEncodingTest, HybridRunsMatchTheFormat)
{
    // A repeated run's header is its length times 2, so ten levels give 0x14; a packed run's is
    // its number of eight-level groups times 2 plus 1. Packing starts at the low bit: 1, 0, 1
    // becomes 0x05. In the fourth case seven of the ten zeros complete the group, which leaves a
    // run of three, 0x06.
    const LevelCase cases[] = {
        {"one RLE run", std::vector<uint8_t>(10, 1), 1, {0x14, 0x01}},
        {"alternating levels bit-packed", {0, 1, 0, 1, 0, 1, 0, 1}, 1, {0x03, 0xAA}},
        {"two-bit levels", {0, 1, 2, 3, 3, 2, 1, 0}, 2, {0x03, 0xE4, 0x1B}},
        {"run lends the packed group its padding", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, {0x03, 0x01, 0x06, 0x00}},
        {"short tail padded", {1, 0, 1}, 1, {0x03, 0x05}},
    };
    for (const LevelCase& test : cases) {
        std::vector<uint8_t> out;
        AppendHybridLevels(test.Levels.data(), test.Levels.size(), test.BitWidth, out);
        EXPECT_EQ(out, test.Expected) << test.Name;
    }
}

TEST(LevelEncodingTest, Utf8Validation)
{
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"Default Task", true},
        {"\xC3\xA9", true},               // é
        {"\xE2\x82\xAC", true},           // €
        {"\xF0\x9D\x84\x9E", true},       // U+1D11E
        {"\xFF\xFE", false},
        {"\xC0\xAF", false},              // overlong '/'
        {"\xED\xA0\x80", false},          // surrogate
        {"\xF4\x90\x80\x80", false},      // above U+10FFFF
        {"\xE2\x82", false},              // cut short
        {"a\x80", false},                 // lone continuation byte
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(IsValidUtf8(text), valid) << testing::PrintToString(text);
}

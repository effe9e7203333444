/*
 * Encodes repetition levels with AppendHybridLevels, reads the list starts back with
 * HybridDecoder::DecodeListStarts and compares them with those a plain loop finds in the same
 * levels. The decoder adds row starts and inner list starts to two vectors and reports a level
 * through its last argument. Levels over the maximum and a truncated buffer must be refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tovin/Parquet/LevelDecoding.h"
#include "Tovin/Parquet/LevelEncoding.h"

using namespace Tovin::Parquet;

namespace {
// The repeated pattern, times times: lists of lists of three, lists of varying length, long runs.
std::vector<uint8_t> Repeat(const std::vector<uint8_t>& pattern, size_t times)
{
    std::vector<uint8_t> levels;
    for (size_t i = 0; i < times; ++i)
        levels.insert(levels.end(), pattern.begin(), pattern.end());
    return levels;
}

struct ListCase {
    const char* Name;
    uint32_t MaxLevel; // 1 lists, 2 lists of lists
    std::vector<uint8_t> Levels;
};
} // namespace

// The starts read from the encoded runs are those the plain levels give, across RLE runs, bit-packed runs and
// the words a packed run is read by.
TEST(LevelDecodingTest, ListStartsFollowTheRepetitionLevels)
{
    std::vector<uint8_t> runs = Repeat({0, 2, 2, 1, 2, 2}, 9);
    runs.insert(runs.end(), 20, 1);
    runs.insert(runs.end(), 17, 2);
    runs.insert(runs.end(), 12, 0);
    const ListCase cases[] = {
        {"three bodies of three values, packed over many words", 2, Repeat({0, 2, 2, 1, 2, 2, 1, 2, 2}, 41)},
        {"packed between runs of each level", 2, runs},
        {"lists of 1 to 4 values", 1, Repeat({0, 0, 1, 0, 1, 1, 0, 1, 1, 1}, 23)},
        {"one row of 100 values", 1, [] { std::vector<uint8_t> levels(100, 1); levels[0] = 0; return levels; }()},
        {"a single entry", 2, {0}},
    };
    for (const ListCase& test : cases) {
        std::vector<uint8_t> encoded;
        const uint32_t width = BitWidthOf(test.MaxLevel);
        AppendHybridLevels(test.Levels.data(), test.Levels.size(), width, encoded);
        // The vectors start with an entry, so the decoder has to append and to count the inner
        // starts already there. Levels 0 2 2 1 2 2 0 give rows {7, 1, 3} and inners {9, 100, 103,
        // 106}.
        std::vector<uint64_t> rows = {7}, inners = {9}, expectedRows = {7}, expectedInners = {9};
        const uint64_t first = 100;
        for (size_t i = 0; i < test.Levels.size(); ++i) {
            if (test.MaxLevel == 1 && test.Levels[i] == 0)
                expectedRows.push_back(first + i);
            // With lists of lists a row points at the inner start about to be added, so this comes
            // before the push to expectedInners; swapped, it would be one too high.
            if (test.MaxLevel == 2 && test.Levels[i] == 0)
                expectedRows.push_back(expectedInners.size());
            if (test.MaxLevel == 2 && test.Levels[i] <= 1)
                expectedInners.push_back(first + i);
        }
        HybridDecoder decoder(encoded.data(), encoded.size(), width);
        uint32_t level = 99;
        ASSERT_TRUE(decoder.DecodeListStarts(test.Levels.size(), test.MaxLevel, first, rows, inners, level)) << test.Name;
        EXPECT_EQ(level, test.Levels[0]) << test.Name;
        EXPECT_EQ(rows, expectedRows) << test.Name;
        EXPECT_EQ(inners, expectedInners) << test.Name;
    }
}

TEST(LevelDecodingTest, ListStartsRefuseLevelsOverTheMaximumAndShortRuns)
{
    std::vector<uint8_t> levels = Repeat({0, 2, 2, 1, 2, 2}, 8);
    // 3 fits in the two bits of a level but is over the maximum of 2.
    levels[40] = 3;
    std::vector<uint8_t> encoded;
    AppendHybridLevels(levels.data(), levels.size(), 2, encoded);
    std::vector<uint64_t> rows, inners;
    uint32_t level = 0;
    HybridDecoder over(encoded.data(), encoded.size(), 2);
    EXPECT_FALSE(over.DecodeListStarts(levels.size(), 2, 0, rows, inners, level));
    EXPECT_EQ(level, 3u);
    // The runs themselves are well formed, so Error() stays empty and level holds the refused
    // value.
    EXPECT_EQ(over.Error(), "");

    const std::vector<uint8_t> run = {0x08, 3}; // an RLE run of four 3s
    HybridDecoder overRun(run.data(), run.size(), 2);
    EXPECT_FALSE(overRun.DecodeListStarts(4, 2, 0, rows, inners, level));
    EXPECT_EQ(level, 3u);

    // 48 levels of two bits take 12 bytes when packed, so three bytes run out early. This failure
    // does set Error().
    HybridDecoder cut(encoded.data(), 3, 2);
    EXPECT_FALSE(cut.DecodeListStarts(levels.size(), 2, 0, rows, inners, level));
    EXPECT_NE(cut.Error(), "");
}

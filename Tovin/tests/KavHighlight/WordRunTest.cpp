#include <gtest/gtest.h>

#include <string>

#include "Highlight/Scanners/CharClass.h"

namespace Kav {
namespace {

using namespace Chars;

// The wide scan of a word against the byte table it stands for: every byte value right after a word, at each
// place of a 16-byte block and past it, and words that run to the text's end (where fewer than 16 bytes
// remain, or exactly 16).
TEST(WordRunTest, EndsWhereTheByteTableEndsIt)
{
    for (int byte = 0; byte < 256; ++byte) {
        for (size_t length : { 0, 1, 15, 16, 17, 31, 40 }) {
            const std::string text = "+" + std::string(length, 'a') + char(byte) + std::string(20, '-');
            EXPECT_EQ(skipWord(text, 1), skipClass(text, 1, Word)) << "byte " << byte << ", length " << length;
            EXPECT_EQ(skipWord<true>(text, 1), skipClass(text, 1, uint8_t(Word | Dollar)))
                << "byte " << byte << ", length " << length;
        }
    }
    for (size_t length : { 1, 15, 16, 17, 32 }) {
        const std::string text = "(" + std::string(length, 'Z');
        EXPECT_EQ(skipWord(text, 1), text.size()) << "length " << length;
        EXPECT_EQ(skipWord(text.substr(0, 1 + length / 2), 1), 1 + length / 2) << "length " << length;
    }
    const std::string mixed = "a_Z9$b.";
    EXPECT_EQ(skipWord(mixed, 0), 4u);
    EXPECT_EQ(skipWord<true>(mixed, 0), 6u);
}

} // namespace
} // namespace Kav

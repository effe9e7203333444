/*
 * Runs the same token lists through two paint sinks, a plain one and one that tallies, and
 * compares both buffers with a simple byte-by-byte model. Each sink feeds its own painter over its
 * own buffer, while the colour table is shared. The model also predicts the tally, so a write that
 * is missing, doubled or out of bounds shows up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Core/HighlightColor.h"
#include "Highlight/Colours/PaintSink.h"
#include "Highlight/Colours/PaintTokens.h"

namespace Kav {
namespace {

    HighlightColor Shade(int32_t kind) { return { float(kind), 0.5f, 0.25f, 1.0f }; }

    struct PaintCase {
        const char* name;
        size_t bufferSize;
        size_t offset;
        std::vector<HighlightToken> tokens;
    };

    // Each entry the token's colour at offset + start, later tokens over earlier ones, nothing at or past the
    // buffer's end, the rest untouched; the tally counts the entries written.
    std::vector<HighlightColor> Expected(const PaintCase& c, HighlightColor untouched, size_t& written)
    {
        std::vector<HighlightColor> colors(c.bufferSize, untouched);
        written = 0;
        for (const HighlightToken& token : c.tokens)
            for (size_t i = c.offset + size_t(token.start); i < c.offset + size_t(token.start + token.length); ++i)
                if (i < colors.size()) {
                    // The unsigned cast catches both ends of the range at once: -2 turns into a
                    // huge value and 64 is not below 64, so both expect the colour of kind -1.
                    colors[i] = Shade(uint32_t(token.kind) < 64 ? token.kind : -1);
                    // Overlaps count twice: ten bytes with two of them repainted give 12.
                    ++written;
                }
        return colors;
    }

    TEST(PaintSinkTest, PaintsEachTokenOverItsBytesWithinTheBuffer)
    {
        // Tokens read kind, start, length. In the case cut at the buffer's end, the token at 2 of
        // length 6 covers entries 5 to 10 of a 10-entry buffer, so five are written.
        const PaintCase cases[] = {
            { "lengths 1 to 9 back to back", 45, 0,
              { { 1, 0, 1 }, { 2, 1, 2 }, { 3, 3, 3 }, { 4, 6, 4 }, { 5, 10, 5 }, { 6, 15, 6 }, { 7, 21, 7 },
                { 8, 28, 8 }, { 9, 36, 9 } } },
            { "gaps keep their colour, an empty token paints nothing", 20, 2,
              { { 1, 0, 3 }, { 2, 5, 0 }, { 3, 6, 2 }, { 4, 11, 6 } } },
            { "a later token over an earlier one", 12, 0, { { 1, 0, 10 }, { 2, 3, 2 } } },
            { "cut at the buffer's end", 10, 3, { { 1, 0, 2 }, { 2, 2, 6 }, { 3, 8, 4 }, { 4, 12, 1 } } },
            { "a long token cut at the end", 7, 1, { { 5, 0, 40 } } },
            { "the offset past the buffer", 4, 6, { { 1, 0, 3 } } },
            { "kinds outside the table take the other colour", 8, 0, { { 64, 0, 3 }, { -2, 3, 5 } } },
        };
        const KindColorTable colors([](int32_t kind) { return Shade(kind); });
        const HighlightColor untouched { 0.125f, 0.0f, 0.0f, 0.5f };
        for (const PaintCase& c : cases) {
            SCOPED_TRACE(c.name);
            size_t written = 0;
            const std::vector<HighlightColor> expected = Expected(c, untouched, written);
            std::vector<HighlightColor> lean(c.bufferSize, untouched), tallied(c.bufferSize, untouched);
            TokenPainter leanPainter(lean, c.offset, colors), talliedPainter(tallied, c.offset, colors);
            {
                // The inner block destroys both sinks before the buffers are compared, so work
                // done in their destructors is included.
                ForwardPaintSink leanSink(leanPainter);
                TallyingForwardPaintSink talliedSink(talliedPainter);
                for (const HighlightToken& token : c.tokens) {
                    leanSink.push(token);
                    talliedSink.push(token);
                }
                // Pushed tokens are counted, even empty ones and those beyond the buffer.
                EXPECT_EQ(leanSink.count(), c.tokens.size());
            }
            EXPECT_EQ(lean, expected);
            EXPECT_EQ(tallied, expected);
            EXPECT_EQ(talliedPainter.written(), written);
        }
    }

} // namespace
} // namespace Kav

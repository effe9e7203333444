#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/HighlightColor.h"
#include "Highlight/Tokens/HighlightToken.h"

namespace Kav {

// The colour of every kind, chosen once per pass: the language's choice for the kinds below 64 (every
// language's codes), the text colour's choice for any other.
class KindColorTable {
public:
    template <typename ColorOf>
    explicit KindColorTable(ColorOf colorOf)
    {
        for (int32_t kind = 0; kind < int32_t(m_Colors.size()); ++kind)
            m_Colors[size_t(kind)] = colorOf(kind);
        m_Other = colorOf(-1);
    }
    const HighlightColor& operator()(int32_t kind) const
    {
        return kind >= 0 && kind < int32_t(m_Colors.size()) ? m_Colors[size_t(kind)] : m_Other;
    }

private:
    std::array<HighlightColor, 64> m_Colors;
    HighlightColor m_Other;
};

// Writes each token's colour over its bytes at `offset` + token start, leaving out every index at or past the
// buffer's end; the buffer never grows here. Tokens come in text order, in as many calls as the pass makes;
// the bytes of tokens that follow one another in one colour are written as one run, at the next token of
// another colour or at `finish`. With a gap colour, the bytes no token covers (before the first token too,
// from `offset` on, and after the last up to `gapEnd`) take it, as if the buffer had been filled with it first.
class TokenPainter {
public:
    TokenPainter(std::vector<HighlightColor>& buffer, size_t offset, const KindColorTable& colors)
        : m_Buffer(buffer), m_Colors(colors), m_Offset(offset), m_Covered(offset)
    {
    }
    TokenPainter(std::vector<HighlightColor>& buffer, size_t offset, const KindColorTable& colors, HighlightColor gap,
                 size_t gapEnd)
        : TokenPainter(buffer, offset, colors)
    {
        m_Gap = gap;
        m_GapEnd = gapEnd;
        m_FillGaps = true;
    }
    TokenPainter(const TokenPainter&) = delete;
    TokenPainter& operator=(const TokenPainter&) = delete;

    void paint(std::span<const HighlightToken> tokens)
    {
        const size_t size = m_Buffer.size();
        for (const HighlightToken& token : tokens) {
            if (token.length == 0)
                continue;
            const size_t begin = m_Offset + size_t(token.start);
            if (begin >= size)
                continue;
            const size_t end = std::min(size, begin + size_t(token.length));
            m_Written += end - begin;
            // The colours are compared in the table, where they were written long before.
            const HighlightColor* color = &m_Colors(token.kind);
            if (begin == m_RunEnd && (color == m_RunColor || sameBits(*color, *m_RunColor))) {
                m_RunEnd = end;
                continue;
            }
            flushRun();
            if (m_FillGaps && begin > m_Covered)
                fill(m_Covered, begin, m_Gap);
            m_RunBegin = begin;
            m_RunEnd = end;
            m_RunColor = color;
        }
    }
    // Writes what is pending; returns the number of entries the tokens covered (overlaps counted again).
    size_t finish()
    {
        flushRun();
        if (m_FillGaps && m_GapEnd > m_Covered)
            fill(m_Covered, std::min(m_GapEnd, m_Buffer.size()), m_Gap);
        return m_Written;
    }

private:
    static bool sameBits(const HighlightColor& a, const HighlightColor& b)
    {
        return std::memcmp(&a, &b, sizeof(HighlightColor)) == 0;
    }
    void fill(size_t begin, size_t end, HighlightColor color)
    {
        if (begin < end)
            std::fill(m_Buffer.begin() + std::ptrdiff_t(begin), m_Buffer.begin() + std::ptrdiff_t(end), color);
    }
    void flushRun()
    {
        if (m_RunEnd <= m_RunBegin)
            return;
        fill(m_RunBegin, m_RunEnd, *m_RunColor);
        m_Covered = std::max(m_Covered, m_RunEnd);
        m_RunBegin = m_RunEnd = 0;
    }

    std::vector<HighlightColor>& m_Buffer;
    const KindColorTable& m_Colors;
    size_t m_Offset;
    size_t m_Covered; // every byte before it is painted (tokens or gaps)
    size_t m_RunBegin = 0;
    size_t m_RunEnd = 0;
    const HighlightColor* m_RunColor = &m_Gap; // any colour: no run is open
    size_t m_Written = 0;
    bool m_FillGaps = false;
    HighlightColor m_Gap {};
    size_t m_GapEnd = 0;
};

// A colouring pass's drain: `paint` gets the tokens as the tokenizer hands them over.
template <typename Paint>
class PaintDrain final : public TokenDrain {
public:
    explicit PaintDrain(Paint paint) : m_Paint(std::move(paint)) {}
    void take(std::span<const HighlightToken> tokens) override { m_Paint(tokens); }

private:
    Paint m_Paint;
};

// Tokenizes `text` and paints its tokens in one pass: `paint` gets them in batches while the tokenizer runs, so
// no list of the whole text's tokens is kept (`tokens` is the tokenizer's working storage). Returns the number
// of tokens made.
template <typename Highlight, typename Paint>
size_t tokenizeAndPaint(Highlight& highlight, std::string_view text, TokenList& tokens, Paint paint)
{
    PaintDrain<Paint> drain(std::move(paint));
    highlight.tokenizeInto(text, tokens, &drain);
    drain.finish(tokens);
    return drain.taken();
}

// The text from the start position on; an offset past the end gives nothing.
inline std::string_view textFrom(const std::string& content, int32_t startPos)
{
    const size_t offset = startPos < 0 ? 0 : size_t(startPos);
    return offset >= content.size() ? std::string_view {} : std::string_view(content).substr(offset);
}

} // namespace Kav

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
// language's codes), the text colour's choice for any other. Kinds of one colour share one entry, so two kinds
// have the same colour exactly when their entries are the same.
class KindColorTable {
public:
    template <typename ColorOf>
    explicit KindColorTable(ColorOf colorOf)
    {
        size_t distinct = 0;
        auto entryFor = [&](HighlightColor color) {
            for (size_t i = 0; i < distinct; ++i)
                if (sameBits(m_Distinct[i], color))
                    return &m_Distinct[i];
            m_Distinct[distinct] = color;
            return &m_Distinct[distinct++];
        };
        for (int32_t kind = 0; kind < int32_t(m_Entries.size()); ++kind)
            m_Entries[size_t(kind)] = entryFor(colorOf(kind));
        m_Other = entryFor(colorOf(-1));
    }
    KindColorTable(const KindColorTable&) = delete;
    KindColorTable& operator=(const KindColorTable&) = delete;

    const HighlightColor& operator()(int32_t kind) const { return *entry(kind); }
    // The kind's entry, shared by every kind of the same colour.
    const HighlightColor* entry(int32_t kind) const
    {
        return uint32_t(kind) < m_Entries.size() ? m_Entries[size_t(kind)] : m_Other;
    }

private:
    static bool sameBits(const HighlightColor& a, const HighlightColor& b)
    {
        return std::memcmp(&a, &b, sizeof(HighlightColor)) == 0;
    }

    std::array<HighlightColor, 65> m_Distinct;
    std::array<const HighlightColor*, 64> m_Entries;
    const HighlightColor* m_Other;
};

// Writes each token's colour over its bytes at `offset` + token start, leaving out every index at or past the
// buffer's end; the buffer never grows here. Tokens come in text order, in as many calls as the pass makes;
// the bytes of tokens that follow one another in one colour are written as one run, at the next token of
// another colour or at `finish`. With a gap colour, the bytes no token covers (before the first token too,
// from `offset` on, and after the last up to `gapEnd`) take it, as if the buffer had been filled with it first.
class TokenPainter {
    static void fill(HighlightColor* data, size_t begin, size_t end, HighlightColor color)
    {
        for (size_t i = begin; i < end; ++i)
            data[i] = color;
    }

    // A run of `count` (at least one) entries, most of them a few long: four stores, some of them the same
    // entry, cover up to four without a loop whose end depends on the length; a longer run takes four at a
    // time and four more that end at its end, overlapping the last group.
    static void fillRun(HighlightColor* run, size_t count, HighlightColor color)
    {
        if (count <= 4) {
            run[0] = color;
            run[(count - 1) / 2] = color;
            run[count / 2] = color;
            run[count - 1] = color;
            return;
        }
        for (size_t i = 0; i + 4 < count; i += 4) {
            run[i] = color;
            run[i + 1] = color;
            run[i + 2] = color;
            run[i + 3] = color;
        }
        HighlightColor* last = run + count - 4;
        last[0] = color;
        last[1] = color;
        last[2] = color;
        last[3] = color;
    }

public:
    // Where the painting is: a PaintSink works on a copy in its own locals and hands it back.
    struct State {
        // A run is written once it is this long, and goes on from there: a theme of few colours makes runs as
        // long as the text, and their stores, spread over the pass, take the tokenizer's pauses instead of one
        // fill of the whole buffer at its end.
        static constexpr size_t LongRun = 64;

        HighlightColor* data;
        size_t size;
        const KindColorTable* colors;
        const HighlightColor* gap; // nullptr: the bytes no token covers keep their colour
        size_t offset;
        size_t covered; // every byte before it is painted (tokens or gaps)
        size_t runBegin = 0;
        size_t runEnd = 0;
        const HighlightColor* runColor = nullptr; // no run is open
        size_t written = 0;

        // One token: extends the open run or opens the next.
        [[gnu::always_inline]] void add(int32_t kind, size_t start, size_t length)
        {
            const size_t begin = offset + start;
            if (length == 0 || begin >= size)
                return;
            const size_t end = std::min(size, begin + length);
            const HighlightColor* color = colors->entry(kind);
            if (begin == runEnd && color == runColor) {
                runEnd = end;
                if (runEnd - runBegin >= LongRun) [[unlikely]] {
                    flushRun();
                    runBegin = runEnd;
                }
                return;
            }
            flushRun();
            if (gap && begin > covered)
                fill(data, covered, begin, *gap);
            runBegin = begin;
            runEnd = end;
            runColor = color;
        }
        // One token painted at once, without a run (BasicPaintSink with `Runs` false). A pass paints all its
        // tokens this way or all by runs.
        [[gnu::always_inline]] void paintNow(int32_t kind, size_t start, size_t length)
        {
            const size_t begin = offset + start;
            if (length == 0 || begin >= size)
                return;
            const size_t end = std::min(size, begin + length);
            if (gap && begin > covered)
                fill(data, covered, begin, *gap);
            written += end - begin;
            fillRun(data + begin, end - begin, *colors->entry(kind));
            covered = std::max(covered, end);
        }
        void flushRun()
        {
            if (runEnd <= runBegin)
                return;
            // A run's tokens follow one another without overlapping: its length is what they cover.
            written += runEnd - runBegin;
            fillRun(data + runBegin, runEnd - runBegin, *runColor);
            covered = std::max(covered, runEnd);
        }
    };

    TokenPainter(std::vector<HighlightColor>& buffer, size_t offset, const KindColorTable& colors)
        : m_State { buffer.data(), buffer.size(), &colors, nullptr, offset, offset }
    {
    }
    TokenPainter(std::vector<HighlightColor>& buffer, size_t offset, const KindColorTable& colors, HighlightColor gap,
                 size_t gapEnd)
        : TokenPainter(buffer, offset, colors)
    {
        m_Gap = gap;
        m_GapEnd = gapEnd;
        m_State.gap = &m_Gap;
    }
    TokenPainter(const TokenPainter&) = delete;
    TokenPainter& operator=(const TokenPainter&) = delete;

    void paint(std::span<const HighlightToken> tokens)
    {
        // The open run lives in locals while the batch is painted.
        State state = m_State;
        for (const HighlightToken& token : tokens)
            state.add(token.kind, size_t(token.start), size_t(token.length));
        m_State = state;
    }
    // Writes what is pending; returns the number of entries the tokens covered (overlaps counted again).
    size_t finish()
    {
        m_State.flushRun();
        m_State.runBegin = m_State.runEnd = 0;
        if (m_State.gap && m_GapEnd > m_State.covered)
            fill(m_State.data, m_State.covered, std::min(m_GapEnd, m_State.size), m_Gap);
        return m_State.written;
    }

    State state() const { return m_State; }
    void resume(const State& state) { m_State = state; }

private:
    State m_State;
    HighlightColor m_Gap {};
    size_t m_GapEnd = 0;
};

// The text from the start position on; an offset past the end gives nothing.
inline std::string_view textFrom(const std::string& content, int32_t startPos)
{
    const size_t offset = startPos < 0 ? 0 : size_t(startPos);
    return offset >= content.size() ? std::string_view {} : std::string_view(content).substr(offset);
}

} // namespace Kav

#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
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
        for (int32_t kind = 0; kind < 64; ++kind)
            m_ByKind[size_t(kind)] = colorOf(kind);
        m_ByKind[64] = colorOf(-1);
    }
    KindColorTable(const KindColorTable&) = delete;
    KindColorTable& operator=(const KindColorTable&) = delete;

    const HighlightColor& operator()(int32_t kind) const { return m_ByKind[index(kind)]; }
    // The colours by kind: entry `index(kind)` is the kind's colour.
    const HighlightColor* byKind() const { return m_ByKind.data(); }
    static size_t index(int32_t kind) { return uint32_t(kind) < 64 ? size_t(kind) : 64; }

private:
    std::array<HighlightColor, 65> m_ByKind;
};

// Writes each token's colour over its bytes at `offset` + token start, leaving out every index at or past the
// buffer's end; the buffer never grows here, and the bytes no token covers keep their colour. Tokens come in
// text order, in as many calls as the pass makes; each is written as it comes, each byte once.
class TokenPainter {
    // `count` (at least one) entries, most tokens a byte or two long: two stores, the same entry for one byte,
    // cover up to two; four, some of them the same entry, up to four, without a loop whose end depends on the
    // length; a longer token takes four at a time and four more that end at its end, overlapping the last group.
    [[gnu::always_inline]] static void fill(HighlightColor* entries, size_t count, HighlightColor color)
    {
        if (count <= 2) {
            entries[0] = color;
            entries[count - 1] = color;
            return;
        }
        if (count <= 4) [[likely]] {
            entries[0] = color;
            entries[(count - 1) / 2] = color;
            entries[count / 2] = color;
            entries[count - 1] = color;
            return;
        }
        for (size_t i = 0; i + 4 < count; i += 4) {
            entries[i] = color;
            entries[i + 1] = color;
            entries[i + 2] = color;
            entries[i + 3] = color;
        }
        HighlightColor* last = entries + count - 4;
        last[0] = color;
        last[1] = color;
        last[2] = color;
        last[3] = color;
    }

public:
    // Where the painting is: a PaintSink works on a copy in its own locals and hands it back. The first three
    // never change during a pass. The tally (`written`) is kept only by the passes that ask for it
    // (`add<true>`): a tally in a register through a tokenizer's loop costs the others up to a tenth of their time.
    struct State {
        HighlightColor* base; // the entry of text byte 0 (the buffer's end when the offset is past it)
        size_t limit; // the entries from `base` to the buffer's end
        const HighlightColor* colors; // by kind (KindColorTable::byKind)
        size_t written = 0; // tallied: the entries written (overlaps counted again)

        template <bool Tally>
        [[gnu::always_inline]] void add(int32_t kind, size_t start, size_t length)
        {
            size_t count = length;
            if (start + length > limit || length == 0) [[unlikely]] {
                if (start >= limit || length == 0)
                    return;
                count = limit - start;
            }
            fill(base + start, count, colors[KindColorTable::index(kind)]);
            if constexpr (Tally)
                written += count;
        }
    };

    TokenPainter(std::vector<HighlightColor>& buffer, size_t offset, const KindColorTable& colors)
        : m_State { buffer.data() + std::min(offset, buffer.size()), buffer.size() - std::min(offset, buffer.size()),
                    colors.byKind() }
    {
    }
    TokenPainter(const TokenPainter&) = delete;
    TokenPainter& operator=(const TokenPainter&) = delete;

    // The entries written so far, counted by the tallying sinks only (BasicPaintSink with `Tally` true).
    size_t written() const { return m_State.written; }

    State state() const { return m_State; }
    void resume(const State& state) { m_State = state; }

private:
    State m_State;
};

// The text from the start position on; an offset past the end gives nothing.
inline std::string_view textFrom(const std::string& content, int32_t startPos)
{
    const size_t offset = startPos < 0 ? 0 : size_t(startPos);
    return offset >= content.size() ? std::string_view {} : std::string_view(content).substr(offset);
}

} // namespace Kav

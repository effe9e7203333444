#pragma once

#include <cstddef>
#include <cstdint>

#include "Highlight/Colours/PaintTokens.h"
#include "Highlight/Tokens/HighlightToken.h"
#include "Highlight/Tokens/TokenSink.h"

namespace Kav {

// The colouring passes' sink: each token is painted as the tokenizer pushes it, so the pass keeps no token
// list at all. The painting state lives in this object, a local of the tokenizer, and goes back to the
// painter when the sink ends.
class PaintSink {
public:
    explicit PaintSink(TokenPainter& painter) : m_Painter(painter), m_State(painter.state()) {}
    ~PaintSink() { m_Painter.resume(m_State); }
    PaintSink(const PaintSink&) = delete;
    PaintSink& operator=(const PaintSink&) = delete;

    [[gnu::always_inline]] void push(int32_t kind, size_t start, size_t length)
    {
        m_State.add(kind, start, length);
        m_Previous.note(kind, start, length);
        ++m_Count;
    }
    void push(const HighlightToken& token) { push(token.kind, size_t(token.start), size_t(token.length)); }
    // `count` one-byte tokens of `kind` from `start` on (a tokenizer's one token per blank): painted as one
    // token over their bytes, which colours exactly as they do one by one.
    void pushEach(int32_t kind, size_t start, size_t count)
    {
        if (count == 0)
            return;
        m_State.add(kind, start, count);
        m_Previous.note(kind, start + count - 1, 1);
        m_Count += count;
    }
    const HighlightToken* previous() const { return m_Previous.get(); }
    size_t count() const { return m_Count; }

private:
    TokenPainter& m_Painter;
    TokenPainter::State m_State;
    PreviousToken m_Previous;
    size_t m_Count = 0;
};

} // namespace Kav

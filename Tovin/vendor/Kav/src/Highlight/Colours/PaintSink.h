#pragma once

#include <cstddef>
#include <cstdint>

#include "Highlight/Colours/PaintTokens.h"
#include "Highlight/Tokens/HighlightToken.h"
#include "Highlight/Tokens/TokenSink.h"

namespace Kav {

// The colouring passes' sink: each token is painted as the tokenizer pushes it, so the pass keeps no token
// list at all. The painting state lives in this object, a local of the tokenizer, and goes back to the
// painter when the sink ends. A tokenizer that never looks back (`LookBack` false) has no previous token to
// keep, which spares it a test and a store at every token. A sink counts the tokens it takes when `Count`
// asks for it: a pass whose sink is not a local of its loop (JSX, TSX) would store the count at every token,
// and nothing reads their count. A sink keeps no tally of the entries it paints unless `Tally` asks for one
// (TokenPainter::written).
template <bool LookBack, bool Count = true, bool Tally = false>
class BasicPaintSink {
public:
    explicit BasicPaintSink(TokenPainter& painter) : m_Painter(painter), m_State(painter.state()) {}
    ~BasicPaintSink() { m_Painter.resume(m_State); }
    BasicPaintSink(const BasicPaintSink&) = delete;
    BasicPaintSink& operator=(const BasicPaintSink&) = delete;

    [[gnu::always_inline]] void push(int32_t kind, size_t start, size_t length)
    {
        m_State.template add<Tally>(kind, start, length);
        if constexpr (LookBack)
            m_Previous.note(kind, start, length);
        if constexpr (Count)
            ++m_Count;
    }
    // A token a scanner returned: its fields are read one at a time, as the scanner stored them. Read together
    // (the compiler joins the start and the length into one wide load to copy them into the previous token),
    // the load cannot take its value from the scanner's pending stores and waits for them to finish.
    [[gnu::always_inline]] void push(const HighlightToken& token)
    {
        const int32_t kind = token.kind;
        size_t start = size_t(token.start);
        asm("" : "+r"(start)); // the start is a value of its own from here on, never half of a wide load
        const size_t length = size_t(token.length);
        push(kind, start, length);
    }
    // `count` one-byte tokens of `kind` from `start` on (a tokenizer's one token per blank): painted as one
    // token over their bytes, which colours exactly as they do one by one.
    void pushEach(int32_t kind, size_t start, size_t count)
    {
        if (count == 0)
            return;
        m_State.template add<Tally>(kind, start, count);
        if constexpr (LookBack)
            m_Previous.note(kind, start + count - 1, 1);
        if constexpr (Count)
            m_Count += count;
    }
    const HighlightToken* previous() const
        requires LookBack
    {
        return m_Previous.get();
    }
    size_t count() const
        requires Count
    {
        return m_Count;
    }

private:
    TokenPainter& m_Painter;
    TokenPainter::State m_State;
    PreviousToken m_Previous;
    size_t m_Count = 0;
};

using PaintSink = BasicPaintSink<true>;
// The sink of the passes that never look back.
using ForwardPaintSink = BasicPaintSink<false>;
// The same with the tally, for the C++ trace's count of the entries written.
using TallyingForwardPaintSink = BasicPaintSink<false, true, true>;
// The sink of the passes that never look back and count nothing.
using UncountedPaintSink = BasicPaintSink<false, false>;

} // namespace Kav

#pragma once

#include <cstddef>
#include <cstdint>

#include "Highlight/Tokens/HighlightToken.h"

namespace Kav {

// The last significant token a tokenizer made (kind not 0: whitespace in every language but JSX), which is
// all a tokenizer looks back at. A sink keeps it as the tokens go by, so that looking back reads no list.
class PreviousToken {
public:
    void note(int32_t kind, size_t start, size_t length)
    {
        if (kind != 0)
            m_Token = { kind, start, length };
    }
    // nullptr before the first significant token.
    const HighlightToken* get() const { return m_Token.kind != 0 ? &m_Token : nullptr; }

private:
    HighlightToken m_Token;
};

// Where a tokenizer's tokens go: each is pushed in text order as it is lexed. This sink appends them to a
// token list (`tokenize`); the colouring passes paint them instead (Colours/PaintSink.h). The tokenizers are
// written once over any sink, so the list and the colours come from the same code.
class TokenListSink {
public:
    // `tokens` is cleared; its storage is kept and grown ahead, about one token per two bytes of `textSize`.
    TokenListSink(TokenList& tokens, size_t textSize) : m_Tokens(tokens)
    {
        m_Tokens.clear();
        m_Tokens.reserve(textSize / 2 + 16);
    }

    void push(int32_t kind, size_t start, size_t length)
    {
        m_Tokens.push_back({ kind, start, length });
        m_Previous.note(kind, start, length);
    }
    void push(const HighlightToken& token) { push(token.kind, size_t(token.start), size_t(token.length)); }
    // `count` one-byte tokens of `kind` from `start` on, as that many pushes make them.
    void pushEach(int32_t kind, size_t start, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            push(kind, start + i, 1);
    }
    const HighlightToken* previous() const { return m_Previous.get(); }
    size_t count() const { return m_Tokens.size(); }

private:
    TokenList& m_Tokens;
    PreviousToken m_Previous;
};

} // namespace Kav

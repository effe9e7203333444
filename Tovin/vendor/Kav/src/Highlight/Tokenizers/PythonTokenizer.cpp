#include <array>

#include "Highlight/Colours/PaintSink.h"
#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/PythonHighlight.h"
#include "Highlight/Tokens/TokenSink.h"

namespace Kav {

using namespace Chars;
using namespace PythonTokenKind;

namespace {

    // The kind of a one-byte punctuation token, 0 for the other bytes.
    constexpr std::array<uint8_t, 256> PunctuationKinds = [] {
        std::array<uint8_t, 256> kinds {};
        kinds[size_t('(')] = kinds[size_t(')')] = Paren;
        kinds[size_t('[')] = kinds[size_t(']')] = Bracket;
        kinds[size_t('{')] = kinds[size_t('}')] = Brace;
        kinds[size_t(',')] = Comma;
        kinds[size_t('.')] = Dot;
        kinds[size_t(':')] = Colon;
        return kinds;
    }();

    // The identifier routine, inlined into the tokenizer loop. A name that is no keyword, builtin or "self"
    // looks past the blanks after it; where they end goes to `blanksEnd` (else the word's end).
    [[gnu::always_inline]] inline HighlightToken lexWord(const PythonHighlight& highlight, std::string_view text,
                                                         size_t& pos, size_t& blanksEnd)
    {
        const size_t start = pos;
        pos = skipWord(text, pos);
        blanksEnd = pos;
        const std::string_view word = text.substr(start, pos - start);
        if (start > 0 && text[start - 1] == '@')
            return { Decorator, start, pos - start };
        const uint8_t sets = highlight.wordKinds.of(text, start, pos - start);
        if (sets & 1)
            return { word == "class" ? ClassKeyword : Keyword, start, pos - start };
        if (sets & 2)
            return { Builtin, start, pos - start };
        if (word == "self")
            return { Self, start, pos - start };
        blanksEnd = skipClass(text, pos, Blank);
        return { at(text, blanksEnd) == '(' ? Function : Identifier, start, pos - start };
    }

} // namespace

HighlightToken PythonHighlight::lexIdentifier(std::string_view text, size_t& pos) const
{
    size_t blanksEnd = 0;
    return lexWord(*this, text, pos, blanksEnd);
}

// Inlined into both callers, so that the sink, a local of the caller, lives in registers through the loop.
template <typename Sink>
void PythonHighlight::scan(std::string_view text, Sink& sink) const
{
    const char* data = text.data();
    const size_t size = text.size();
    auto emit = [&](int32_t kind, size_t start, size_t end, size_t& pos) {
        sink.push(kind, start, end - start);
        pos = end;
    };
    // Blanks, words and punctuation are decided by the byte's class and lexed here; the step is inlined into
    // the loop.
    auto step = [&](size_t& pos) __attribute__((always_inline)) {
        const size_t start = pos;
        const char c = data[pos];
        const uint8_t byteClass = ByteClasses[uint8_t(c)];
        if (byteClass & Blank) {
            // A token per blank, the run in one step.
            size_t end = pos + 1;
            while (end < size && isBlank(data[end]))
                ++end;
            sink.pushEach(Whitespace, start, end - start);
            pos = end;
            return;
        }
        if (byteClass & WordStart) {
            // The blanks the word looked past are the next tokens: pushed here, not scanned again.
            size_t blanksEnd = 0;
            const HighlightToken token = lexWord(*this, text, pos, blanksEnd);
            sink.push(token);
            sink.pushEach(Whitespace, pos, blanksEnd - pos);
            pos = blanksEnd;
            return;
        }
        if (const uint8_t punctuation = PunctuationKinds[uint8_t(c)])
            return emit(punctuation, start, pos + 1, pos);
        if (byteClass & Digit) {
            size_t end = pos;
            while (end < size && (isDigit(data[end]) || data[end] == '.'))
                ++end;
            return emit(Number, start, end, pos);
        }
        if (c == '#')
            return emit(Comment, start, lineEnd(text, pos), pos);
        if (c == '"' || c == '\'')
            return emit(String, start, clampEnd(text, skipQuoted(text, pos)), pos);
        if (oneByteOperators[uint8_t(c)])
            return emit(Operator, start, pos + 1, pos);
        // A byte that is no operator on its own, before a word, a blank or the end (a decorator's '@'): the
        // operator scanner's run ends after it, and it is no entry.
        if (pos + 1 == size || (ByteClasses[uint8_t(data[pos + 1])] & (Word | Blank)))
            return emit(Other, start, pos + 1, pos);
        // Else a two-byte entry ("!=") is the shortest match there.
        if (pos + 2 <= size && operators.findIn(text, start, 2))
            return emit(Operator, start, pos + 2, pos);
        // The operator scanner, out of line, moves a copy of the position, so that the loop's stays in a
        // register.
        size_t end = pos;
        const HighlightToken token = lexOperator(text, end);
        sink.push(token);
        pos = end;
    };
    runInlineScanLoop(size, "🔴 Tokenizer exceeded maximum iterations.", "🔴 Exception in tokenize: ",
                      "🔴 Unknown exception in tokenize", step,
                      [](size_t& pos) __attribute__((always_inline)) { ++pos; });
}

void PythonHighlight::tokenizeInto(std::string_view text, TokenList& tokens) const
{
    TokenListSink sink(tokens, text.size());
    scan(text, sink);
}

size_t PythonHighlight::paintTokens(std::string_view text, TokenPainter& painter) const
{
    ForwardPaintSink sink(painter);
    scan(text, sink);
    return sink.count();
}

} // namespace Kav

#include <cstring>
#include <iostream>

#include "Highlight/Colours/PaintSink.h"
#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/CppHighlight.h"
#include "Highlight/Tokens/TokenSink.h"

namespace Kav {

using namespace Chars;
using namespace CppTokenKind;

namespace {

    // A directive to the line feed that ends it; a backslash right before a line feed carries it over.
    size_t directiveEnd(std::string_view text, size_t pos)
    {
        const char* data = text.data();
        size_t i = pos + 1;
        while (i < text.size()) {
            const void* feed = std::memchr(data + i, '\n', text.size() - i);
            if (!feed)
                break;
            i = size_t(static_cast<const char*>(feed) - data);
            if (data[i - 1] != '\\')
                return i;
            ++i;
        }
        return text.size();
    }

    // The kind of a one-byte punctuation token, 0 for the other bytes.
    constexpr std::array<uint8_t, 256> PunctuationKinds = [] {
        std::array<uint8_t, 256> kinds {};
        kinds[size_t('(')] = kinds[size_t(')')] = Paren;
        kinds[size_t('[')] = kinds[size_t(']')] = Bracket;
        kinds[size_t('{')] = kinds[size_t('}')] = Brace;
        kinds[size_t(';')] = Semicolon;
        kinds[size_t(',')] = Comma;
        kinds[size_t('.')] = Dot;
        return kinds;
    }();

} // namespace

HighlightToken CppHighlight::lexIdentifier(std::string_view text, size_t& pos) const
{
    const size_t start = pos;
    pos = skipClass(text, pos, Word);
    if (keywordColored.contains(text.substr(start, pos - start)))
        return { Keyword, start, pos - start };
    return { nextNonBlank(text, pos, isBlank) == '(' ? Function : Identifier, start, pos - start };
}

// Inlined into both callers, so that the sink, a local of the caller, lives in registers through the loop.
template <typename Sink>
void CppHighlight::scan(std::string_view text, Sink& sink) const
{
    const char* data = text.data();
    const size_t size = text.size();
    auto emit = [&](int32_t kind, size_t start, size_t end, size_t& pos) {
        sink.push(kind, start, end - start);
        pos = end;
    };
    // The common bytes (blanks, words, punctuation) are decided by their class and lexed here, the rest by
    // the scanners; the step is inlined into the loop.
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
            size_t end = skipClass(text, pos + 1, Word);
            if (keywordColored.findIn(text, start, end - start))
                return emit(Keyword, start, end, pos);
            // The blanks the kind looks past are the next tokens: pushed here, not scanned again.
            size_t after = end;
            while (after < size && isBlank(data[after]))
                ++after;
            sink.push(after < size && data[after] == '(' ? Function : Identifier, start, end - start);
            sink.pushEach(Whitespace, end, after - end);
            pos = after;
            return;
        }
        if (const uint8_t punctuation = PunctuationKinds[uint8_t(c)])
            return emit(punctuation, start, pos + 1, pos);
        // The scanners out of line move a copy of the position, so that the loop's stays in a register.
        if (byteClass & Digit) {
            size_t end = pos;
            sink.push(lexNumber(text, end));
            pos = end;
            return;
        }
        const char next = pos + 1 < size ? data[pos + 1] : '\0';
        if (c == '#')
            return emit(Preprocessor, start, directiveEnd(text, pos), pos);
        if (c == '/' && next == '/')
            return emit(Comment, start, lineEnd(text, pos), pos);
        if (c == '/' && next == '*')
            return emit(Comment, start, skipPast(text, pos + 2, "*/"), pos);
        if (c == '"' || c == '\'')
            return emit(String, start, clampEnd(text, skipQuoted(text, pos)), pos);
        if (c == ':' && next == ':')
            return emit(ScopeResolution, start, pos + 2, pos);
        if (oneByteOperators[uint8_t(c)])
            return emit(Operator, start, pos + 1, pos);
        // A byte that is no operator on its own, before a word, a blank or the end ('?', a lone ':'): the
        // operator scanner's run ends after it, and it is no entry.
        if (pos + 1 == size || (ByteClasses[uint8_t(next)] & (Word | Blank)))
            return emit(Other, start, pos + 1, pos);
        size_t end = pos;
        const HighlightToken token = lexOperator(text, end);
        sink.push(token);
        pos = end;
    };
    const bool trace = traceWritten();
    if (trace) {
        std::cout << "Inside C++ tokenizer.." << std::endl;
        std::cout << "Starting C++ tokenization loop" << std::endl;
    }
    const bool finished = runInlineScanLoop(
        size, "C++ Tokenizer exceeded maximum iterations. Possible infinite loop.", "🔴 Exception in C++ tokenize: ",
        "🔴 Unknown exception in C++ tokenize", step, [](size_t& pos) __attribute__((always_inline)) { ++pos; });
    if (trace && finished)
        std::cout << "Finished C++ tokenization loop" << std::endl;
    if (trace)
        std::cout << "Exiting C++ tokenizer, tokens size: " << sink.count() << std::endl;
}

void CppHighlight::tokenizeInto(std::string_view text, TokenList& tokens) const
{
    TokenListSink sink(tokens, text.size());
    scan(text, sink);
}

size_t CppHighlight::paintTokens(std::string_view text, TokenPainter& painter) const
{
    // The trace line counts the entries written, which only a tallying sink does.
    auto pass = [&](auto&& sink) {
        scan(text, sink);
        return sink.count();
    };
    return traceWritten() ? pass(TallyingForwardPaintSink(painter)) : pass(ForwardPaintSink(painter));
}

} // namespace Kav

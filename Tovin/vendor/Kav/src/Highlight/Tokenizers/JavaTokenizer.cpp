#include <array>

#include "Highlight/Colours/PaintSink.h"
#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Scanners/WordGroups.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/JavaHighlight.h"
#include "Highlight/Tokens/TokenSink.h"

namespace Kav {

using namespace Chars;
using namespace JavaTokenKind;

namespace {

    // What the identifier routine keeps between words: the table bits of the last keyword it made (its
    // group among them), and where the blanks after the last word end when its kind looked past them (else the
    // word's end).
    struct WordScan {
        uint8_t keywordBits = 0;
        size_t blanksEnd = 0;
    };

    // The identifier routine, inlined into the tokenizer loop. `previous` is the last significant token; when it
    // is a keyword, `scan.keywordBits` are its table bits.
    [[gnu::always_inline]] inline HighlightToken lexWord(const JavaHighlight& highlight, std::string_view text,
                                                         size_t& pos, const HighlightToken* previous, WordScan& scan)
    {
        const size_t start = pos;
        pos = skipWord<true>(text, pos);
        scan.blanksEnd = pos;
        // Every word of the tables starts with a lower-case letter: a capital word is none of them.
        const bool capital = isUpper(at(text, start));
        if (!capital) {
            const uint8_t sets = highlight.directKinds.of(text, start, pos - start);
            if (sets & (JavaHighlight::KeywordBit | JavaHighlight::TypeBit | JavaHighlight::LiteralBit)) {
                if (sets & JavaHighlight::KeywordBit || !(sets & JavaHighlight::TypeBit)) {
                    scan.keywordBits = sets;
                    return { Keyword, start, pos - start };
                }
                return { PrimitiveType, start, pos - start };
            }
        }
        const size_t after = skipClass(text, pos, BlankOrFeed);
        scan.blanksEnd = after;
        const char next = after < text.size() ? text[after] : '\0';
        if (previous && previous->kind == Keyword && (scan.keywordBits & JavaHighlight::NamesClassBit))
            return { ClassName, start, pos - start };
        if (previous && previous->kind == Dot) {
            if (next == '(')
                return { Function, start, pos - start };
            if (capital)
                return { ClassName, start, pos - start };
        }
        if (next == '\0')
            return { Identifier, start, pos - start };
        if (next == '(')
            return { Function, start, pos - start };
        return { capital ? ClassName : Identifier, start, pos - start };
    }

} // namespace

HighlightToken JavaHighlight::lexIdentifier(std::string_view text, size_t& pos, const HighlightToken* previous) const
{
    WordScan scan { keywordGroups(text, previous, Keyword, wordKinds) };
    return lexWord(*this, text, pos, previous, scan);
}

namespace {

    // The kind of a one-byte punctuation token no operator starts with, 0 for the other bytes.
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

// Inlined into both callers, so that the sink, a local of the caller, lives in registers through the loop.
template <typename Sink>
void JavaHighlight::scan(std::string_view text, Sink& sink) const
{
    const char* data = text.data();
    const size_t size = text.size();
    auto emit = [&](int32_t kind, size_t start, size_t end, size_t& pos) __attribute__((always_inline)) {
        sink.push(kind, start, end - start);
        pos = end;
    };
    // The previous significant token, read where the sink keeps it. A copy of the record would read it with a
    // wide load, which cannot take its fields from the sink's pending stores and waits for them (at every word).
    auto previous = [&]() { return sink.previous(); };
    // A scanner out of line moves a copy of the position, so that the loop's own stays in a register.
    auto scanned = [&](size_t& pos, HighlightToken (JavaHighlight::*scanner)(std::string_view, size_t&) const)
                       __attribute__((always_inline)) {
        size_t moved = pos;
        const HighlightToken token = (this->*scanner)(text, moved);
        sink.push(token);
        pos = moved;
    };
    WordScan words;
    // After a blank run, words and punctuation are decided by the byte's class and lexed here; the step is
    // inlined into the loop.
    auto step = [&](size_t& pos) __attribute__((always_inline)) {
        if (ByteClasses[uint8_t(data[pos])] & BlankOrFeed) {
            emit(Whitespace, pos, skipClass(text, pos + 1, BlankOrFeed), pos);
            if (pos >= size)
                return;
        }
        const size_t start = pos;
        const char c = data[pos];
        const uint8_t byteClass = ByteClasses[uint8_t(c)];
        const char next = pos + 1 < size ? data[pos + 1] : '\0';
        if (byteClass & (WordStart | Dollar)) {
            // The blanks the kind looked past are the next token, pushed here rather than scanned again.
            const HighlightToken token = lexWord(*this, text, pos, previous(), words);
            sink.push(token);
            if (words.blanksEnd > pos)
                emit(Whitespace, pos, words.blanksEnd, pos);
            return;
        }
        if (const uint8_t punctuation = PunctuationKinds[uint8_t(c)]) {
            if (c != '.' || !isDigit(next))
                return emit(punctuation, start, pos + 1, pos);
        }
        if (c == '"')
            return emit(String, start, clampEnd(text, skipQuotedLine(text, pos)), pos);
        if (c == '\'') {
            size_t i = pos + 1;
            if (i < size)
                i += data[i] == '\\' ? 2 : data[i] == '\'' ? 0 : 1;
            if (at(text, i) == '\'')
                ++i;
            return emit(CharLiteral, start, clampEnd(text, i), pos);
        }
        if (c == '.' || (byteClass & Digit)) {
            return scanned(pos, &JavaHighlight::lexNumber);
        }
        if (c == '/' && next == '/')
            return emit(Comment, start, lineEnd(text, pos), pos);
        if (c == '/' && next == '*')
            return emit(Comment, start, skipPast(text, pos + 2, "*/"), pos);
        if (c == '@') {
            size_t end = pos + 1;
            if (isLetter(next) || next == '$' || next == '_')
                while (end < size && (isWordChar(data[end]) || data[end] == '$' || data[end] == '.'))
                    ++end;
            return emit(Annotation, start, end, pos);
        }
        if (const int32_t* kind = operators.alone(c, next))
            return emit(*kind, start, pos + 1, pos);
        // A byte no operator starts with is its one-byte token, without the operator scanner's lookups.
        if (!operators.startsAny(c))
            return emit(Other, start, pos + 1, pos);
        scanned(pos, &JavaHighlight::lexOperator);
    };
    runInlineScanLoop(size, "🔴 Java Tokenizer exceeded maximum iterations.", "🔴 Exception in Java tokenize: ",
                      "🔴 Unknown exception in Java tokenize", step,
                      [&](size_t& pos) __attribute__((always_inline)) { emit(Other, pos, pos + 1, pos); });
}

void JavaHighlight::tokenizeInto(std::string_view text, TokenList& tokens) const
{
    TokenListSink sink(tokens, text.size());
    scan(text, sink);
}

size_t JavaHighlight::paintTokens(std::string_view text, TokenPainter& painter) const
{
    PaintSink sink(painter);
    scan(text, sink);
    return sink.count();
}

} // namespace Kav

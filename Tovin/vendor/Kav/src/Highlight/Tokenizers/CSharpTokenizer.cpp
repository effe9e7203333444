#include <array>
#include <bit>

#include "Highlight/Colours/PaintSink.h"
#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Scanners/WordGroups.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/TokenSink.h"

namespace Kav {

using namespace Chars;
using namespace CSharpTokenKind;

namespace {

    // The first '"', '[' or ']' at or after `i`, or the end of the text: 16 bytes at a time where 16 remain.
    size_t nextAttributeStop(std::string_view text, size_t i)
    {
        const char* data = text.data();
        const size_t size = text.size();
#if defined(__SSE2__)
        for (; i + 16 <= size; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                               _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('[')),
                                                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8(']'))));
            if (const uint32_t found = uint32_t(_mm_movemask_epi8(stops)))
                return i + size_t(std::countr_zero(found));
        }
#endif
        while (i < size && data[i] != '"' && data[i] != '[' && data[i] != ']')
            ++i;
        return i;
    }

    // An attribute block from the '[' at `pos` to the ']' that closes it, double-quoted strings skipped.
    size_t attributeEnd(std::string_view text, size_t pos)
    {
        int depth = 1;
        size_t i = pos + 1;
        while ((i = nextAttributeStop(text, i)) < text.size()) {
            const char c = text[i];
            if (c == '"') {
                i = clampEnd(text, skipQuotedLine(text, i));
                if (i < text.size() && text[i] == '\n')
                    ++i;
                continue;
            }
            ++i;
            if (c == '[')
                ++depth;
            else if (c == ']' && --depth == 0)
                return i;
        }
        return text.size();
    }

    // After the opening quote: a backslash takes one more byte, a second quote nothing, then the closing quote.
    size_t charLiteralEnd(std::string_view text, size_t pos)
    {
        size_t i = pos + 1;
        if (i < text.size()) {
            if (text[i] == '\\')
                i += 2;
            else if (text[i] != '\'')
                i += 1;
        }
        if (at(text, i) == '\'')
            ++i;
        return clampEnd(text, i);
    }

    size_t verbatimEnd(std::string_view text, size_t pos)
    {
        size_t i = pos + 2;
        while (i < text.size()) {
            if (text[i] == '"') {
                if (at(text, i + 1) == '"') {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return text.size();
    }

    size_t preprocessorEnd(std::string_view text, size_t pos)
    {
        size_t i = pos + 1;
        while (i < text.size() && text[i] != '\n' && !(text[i] == '/' && at(text, i + 1) == '/'))
            ++i;
        return i;
    }

    // The kind of a one-byte punctuation token no operator starts with, 0 for the other bytes.
    constexpr std::array<uint8_t, 256> PunctuationKinds = [] {
        std::array<uint8_t, 256> kinds {};
        kinds[size_t('(')] = kinds[size_t(')')] = Paren;
        kinds[size_t(']')] = Bracket;
        kinds[size_t('{')] = kinds[size_t('}')] = Brace;
        kinds[size_t(';')] = Semicolon;
        kinds[size_t(',')] = Comma;
        kinds[size_t('.')] = Dot;
        return kinds;
    }();

    // What a byte starts after the blanks: the step takes one jump on it instead of a chain of tests.
    enum class CSharpByte : uint8_t {
        Other, Word, Punctuation, Dot, Digit, Hash, OpenBracket, Quote, Dollar, Apostrophe, Slash, At, Colon,
    };

    constexpr std::array<CSharpByte, 256> CSharpBytes = [] {
        std::array<CSharpByte, 256> bytes {};
        for (size_t c = 0; c < bytes.size(); ++c) {
            const uint8_t classes = ByteClasses[c];
            bytes[c] = classes & WordStart ? CSharpByte::Word
                : PunctuationKinds[c]      ? CSharpByte::Punctuation
                : classes & Digit          ? CSharpByte::Digit
                                           : CSharpByte::Other;
        }
        bytes[size_t('.')] = CSharpByte::Dot;
        bytes[size_t('#')] = CSharpByte::Hash;
        bytes[size_t('[')] = CSharpByte::OpenBracket;
        bytes[size_t('"')] = CSharpByte::Quote;
        bytes[size_t('$')] = CSharpByte::Dollar;
        bytes[size_t('\'')] = CSharpByte::Apostrophe;
        bytes[size_t('/')] = CSharpByte::Slash;
        bytes[size_t('@')] = CSharpByte::At;
        bytes[size_t(':')] = CSharpByte::Colon;
        return bytes;
    }();

    // What the identifier routine keeps between words: the table bits of the last keyword it made (its
    // groups among them, WordGroupBits), and where the blanks after the last word end when its kind looked
    // past them (else the word's end).
    struct WordScan {
        uint8_t keywordBits = 0;
        size_t blanksEnd = 0;
    };

    // The identifier routine, inlined into the tokenizer loop. `previous` is the last significant token; when it
    // is a keyword, `scan.keywordBits` are its table bits.
    [[gnu::always_inline]] inline HighlightToken lexWord(const CSharpHighlight& highlight, std::string_view text,
                                                         size_t& pos, const HighlightToken* previous, WordScan& scan)
    {
        const size_t start = pos;
        const bool verbatim = text[pos] == '@';
        const size_t wordStart = verbatim ? pos + 1 : pos;
        pos = skipWord(text, wordStart);
        scan.blanksEnd = pos;
        // Every word of the tables starts with a lower-case letter: a capital word is none of them.
        const bool capital = isUpper(at(text, wordStart));
        if (!verbatim && !capital) {
            const uint8_t sets = highlight.directKinds.of(text, wordStart, pos - wordStart);
            if (sets & (CSharpHighlight::KeywordBit | CSharpHighlight::TypeBit | CSharpHighlight::LiteralBit)) {
                if (sets & CSharpHighlight::KeywordBit || !(sets & CSharpHighlight::TypeBit)) {
                    scan.keywordBits = sets;
                    return { Keyword, start, pos - start };
                }
                return { PrimitiveType, start, pos - start };
            }
        }
        const size_t after = skipClass(text, pos, BlankOrFeed);
        scan.blanksEnd = after;
        const char next = after < text.size() ? text[after] : '\0';
        const uint8_t groups = previous && previous->kind == Keyword ? scan.keywordBits : 0;
        if (groups & CSharpHighlight::NamesClassBit)
            return { ClassName, start, pos - start };
        if ((groups & CSharpHighlight::NamesNamespaceBit) && next != '\0' && next != ';' && next != '=')
            return { capital ? ClassName : NamespaceName, start, pos - start };
        if (previous
            && (previous->kind == Dot || (previous->kind == Operator && tokenText(text, *previous) == "::"))) {
            if (next == '(')
                return { Function, start, pos - start };
            if (capital)
                return { ClassName, start, pos - start };
        }
        if (previous && previous->kind == Bracket && tokenText(text, *previous).starts_with('['))
            return { Attribute, start, pos - start };
        if (next == '(' || next == '<')
            return { Function, start, pos - start };
        return { capital ? ClassName : Identifier, start, pos - start };
    }

} // namespace

HighlightToken CSharpHighlight::lexIdentifier(std::string_view text, size_t& pos, const HighlightToken* previous) const
{
    WordScan scan { keywordGroups(text, previous, Keyword, wordKinds) };
    return lexWord(*this, text, pos, previous, scan);
}


// Inlined into both callers, so that the sink, a local of the caller, lives in registers through the loop.
template <typename Sink>
void CSharpHighlight::scan(std::string_view text, Sink& sink) const
{
    const char* data = text.data();
    const size_t size = text.size();
    // The previous significant token, kept here rather than in the sink: its address is taken only where a
    // word's kind is decided, which is inlined, so its fields stay in registers and no token is stored for it.
    HighlightToken last;
    auto emit = [&](int32_t kind, size_t start, size_t end, size_t& pos) __attribute__((always_inline)) {
        if (kind != Whitespace)
            last = { kind, start, end - start };
        sink.push(kind, start, end - start);
        pos = end;
    };
    // A token a scanner returned: its fields are read one at a time, as the scanner stored them (one wide load
    // could not take them from the scanner's pending stores and would wait for them).
    auto push = [&](const HighlightToken& token) __attribute__((always_inline)) {
        const int32_t kind = token.kind;
        size_t start = size_t(token.start);
        asm("" : "+r"(start));
        const size_t length = size_t(token.length);
        if (kind != Whitespace)
            last = { kind, start, length };
        sink.push(kind, start, length);
    };
    // A scanner out of line moves a copy of the position, so that the loop's own stays in a register.
    auto scanned = [&](size_t& pos, HighlightToken (CSharpHighlight::*scanner)(std::string_view, size_t&) const)
                       __attribute__((always_inline)) {
        size_t moved = pos;
        push((this->*scanner)(text, moved));
        pos = moved;
    };
    auto previous = [&]() -> const HighlightToken* { return last.kind != Whitespace ? &last : nullptr; };
    WordScan words;
    // A word; the blanks its kind looked past are the next token, pushed here rather than scanned again.
    auto word = [&](size_t& pos) __attribute__((always_inline)) {
        push(lexWord(*this, text, pos, previous(), words));
        if (words.blanksEnd > pos)
            emit(Whitespace, pos, words.blanksEnd, pos);
    };
    // After a blank run, words and punctuation are decided by the byte's class and lexed here; the step is
    // inlined into the loop.
    auto step = [&](size_t& pos) __attribute__((always_inline)) {
        if (ByteClasses[uint8_t(data[pos])] & BlankOrFeed) {
            emit(Whitespace, pos, skipClass(text, pos + 1, BlankOrFeed), pos);
            if (pos >= size)
                return;
        }
        const size_t at0 = pos;
        const char c = data[pos];
        const CSharpByte what = CSharpBytes[uint8_t(c)];
        // Words, most of the tokens after the blanks, by a branch of their own before the jump.
        if (what == CSharpByte::Word) [[likely]]
            return word(pos);
        const char next = pos + 1 < size ? data[pos + 1] : '\0';
        switch (what) {
        case CSharpByte::Word:
            return word(pos);
        case CSharpByte::Punctuation:
            return emit(PunctuationKinds[uint8_t(c)], at0, pos + 1, pos);
        case CSharpByte::Dot:
            if (!isDigit(next))
                return emit(Dot, at0, pos + 1, pos);
            return scanned(pos, &CSharpHighlight::lexNumber);
        case CSharpByte::Digit:
            return scanned(pos, &CSharpHighlight::lexNumber);
        case CSharpByte::Hash:
            if (pos == 0 || data[pos - 1] == '\n')
                return emit(Preprocessor, at0, preprocessorEnd(text, pos), pos);
            break;
        case CSharpByte::OpenBracket:
            if (const HighlightToken before = last; isAttributeStart(text, pos, previous() ? &before : nullptr))
                return emit(Attribute, at0, attributeEnd(text, pos), pos);
            // No operator starts with '['.
            return emit(Bracket, at0, pos + 1, pos);
        case CSharpByte::Colon:
            // ':' is no operator on its own, "::" is.
            if (next != ':')
                return emit(Colon, at0, pos + 1, pos);
            return scanned(pos, &CSharpHighlight::lexOperator);
        case CSharpByte::Quote:
            return emit(String, at0, clampEnd(text, skipQuotedLine(text, pos)), pos);
        case CSharpByte::Dollar:
            if (next == '"' || (next == '@' && at(text, pos + 2) == '"'))
                return scanned(pos, &CSharpHighlight::lexInterpolatedString);
            return scanned(pos, &CSharpHighlight::lexOperator);
        case CSharpByte::Apostrophe:
            return emit(CharLiteral, at0, charLiteralEnd(text, pos), pos);
        case CSharpByte::Slash:
            if (next == '/' && at(text, pos + 2) == '/')
                return emit(DocComment, at0, lineEnd(text, pos), pos);
            if (next == '/')
                return emit(Comment, at0, lineEnd(text, pos), pos);
            if (next == '*')
                return emit(Comment, at0, skipPast(text, pos + 2, "*/"), pos);
            return scanned(pos, &CSharpHighlight::lexOperator);
        case CSharpByte::At:
            if (next == '"')
                return emit(VerbatimString, at0, verbatimEnd(text, pos), pos);
            if (next == '$' && at(text, pos + 2) == '"')
                return scanned(pos, &CSharpHighlight::lexInterpolatedString);
            if (isLetter(next) || next == '_')
                return word(pos);
            return scanned(pos, &CSharpHighlight::lexOperator);
        case CSharpByte::Other:
            break;
        }
        if (const int32_t* kind = operators.alone(c, next))
            return emit(*kind, at0, pos + 1, pos);
        // A byte no operator starts with is its one-byte token, without the operator scanner's lookups.
        if (!operators.startsAny(c))
            return emit(Other, at0, pos + 1, pos);
        scanned(pos, &CSharpHighlight::lexOperator);
    };
    // A step that does not move gives a one-byte Other token, noted as well.
    runInlineScanLoop(size, "🔴 CSharp Tokenizer exceeded maximum iterations.", "🔴 Exception in CSharp tokenize: ",
                      "🔴 Unknown exception in CSharp tokenize", step,
                      [&](size_t& pos) __attribute__((always_inline)) { emit(Other, pos, pos + 1, pos); });
}

void CSharpHighlight::tokenizeInto(std::string_view text, TokenList& tokens) const
{
    TokenListSink sink(tokens, text.size());
    scan(text, sink);
}

size_t CSharpHighlight::paintTokens(std::string_view text, TokenPainter& painter) const
{
    // The scan keeps the previous token itself: the sink needs none.
    ForwardPaintSink sink(painter);
    scan(text, sink);
    return sink.count();
}

} // namespace Kav

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <iostream>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Highlight/Colours/PaintSink.h"
#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Scanners/TsxIdentifier.h"
#include "Highlight/Scanners/WordGroups.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/TokenSink.h"
#include "Highlight/Tokens/TsxHighlight.h"

namespace Kav {

using namespace Chars;
using namespace TsxTokenKind;

namespace {

    bool oneOf(std::string_view word, std::initializer_list<std::string_view> words)
    {
        for (std::string_view candidate : words)
            if (word == candidate)
                return true;
        return false;
    }

    // Whether a '<' after the last significant token opens markup rather than being an operator.
    bool opensMarkup(std::string_view text, const HighlightToken* previousToken)
    {
        if (!previousToken)
            return true;
        const HighlightToken& previous = *previousToken;
        const std::string_view slice = tokenText(text, previous);
        const char first = slice.empty() ? '\0' : slice[0];
        switch (previous.kind) {
        case Keyword: return oneOf(slice, { "return", "yield", "case", "default", "throw", "export" });
        case Operator: return slice != "++" && slice != "--";
        case Paren: return first == '(';
        case Bracket: return first == '[';
        case Brace: return first == '{';
        case Semicolon: case Comma: case Colon: return true;
        default: return false;
        }
    }

    // Whether `bytes` (two or three) are at `pos`: compared byte by byte, without a call.
    bool bytesAt(std::string_view text, size_t pos, std::string_view bytes)
    {
        if (pos > text.size() || text.size() - pos < bytes.size())
            return false;
        for (size_t i = 0; i < bytes.size(); ++i)
            if (text[pos + i] != bytes[i])
                return false;
        return true;
    }

    // A regular-expression literal from the '/' at `pos`: to its closing '/' outside a class, or before a line
    // feed, then its flag letters.
    size_t regexEnd(std::string_view text, size_t pos)
    {
        size_t i = pos + 1;
        bool inClass = false;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '\\') {
                i += 2;
                continue;
            }
            if (c == '\n')
                break;
            ++i;
            if (c == '[')
                inClass = true;
            else if (c == ']')
                inClass = false;
            else if (c == '/' && !inClass)
                break;
        }
        i = clampEnd(text, i);
        while (i < text.size() && isLetter(text[i]))
            ++i;
        return i;
    }

    // The first '<' or '{' at or after `pos`, or the end: where the text between markup ends. Sixteen bytes at a
    // time where sixteen remain, the text running about twenty bytes at a time.
    size_t markupTextEnd(std::string_view text, size_t pos)
    {
        const char* data = text.data();
        const size_t size = text.size();
#if defined(__SSE2__)
        while (pos + 16 <= size) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
            const __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')),
                                               _mm_cmpeq_epi8(bytes, _mm_set1_epi8('{')));
            const uint32_t found = uint32_t(_mm_movemask_epi8(stops));
            if (found != 0)
                return pos + size_t(std::countr_zero(found));
            pos += 16;
        }
#endif
        while (pos < size && data[pos] != '<' && data[pos] != '{')
            ++pos;
        return pos;
    }

    // What the code state does at a byte, which the byte alone decides: one jump instead of a chain of tests.
    enum class CodeByte : uint8_t {
        Operator, Blank, Quote, Word, Dot, Slash, At, CloseBrace, Less, Digit, Backtick, Punctuation,
    };

    // The kinds of the punctuation bytes that start no operator (Words/JsxTsxWords.cpp): lexOperator would give
    // them these one-byte tokens after finding no entry.
    constexpr std::array<int32_t, 256> PunctuationKinds = [] {
        std::array<int32_t, 256> kinds {};
        kinds[size_t('(')] = kinds[size_t(')')] = Paren;
        kinds[size_t('[')] = kinds[size_t(']')] = Bracket;
        kinds[size_t('{')] = Brace;
        kinds[size_t(';')] = Semicolon;
        kinds[size_t(',')] = Comma;
        kinds[size_t(':')] = Colon;
        return kinds;
    }();

    // The one-byte operators and the bytes that continue some operator entry past its first
    // (Words/JsxTsxWords.cpp): an operator byte that none of those follows is the one-byte token lexOperator
    // would give.
    constexpr std::array<bool, 256> OneByteOperators = [] {
        std::array<bool, 256> operators {};
        for (char c : std::string_view("+-*/%=<>!&|^~?"))
            operators[uint8_t(c)] = true;
        return operators;
    }();
    constexpr std::array<bool, 256> OperatorTails = [] {
        std::array<bool, 256> tails {};
        for (char c : std::string_view("=<>&|?.+-*"))
            tails[uint8_t(c)] = true;
        return tails;
    }();

    constexpr std::array<CodeByte, 256> CodeBytes = [] {
        std::array<CodeByte, 256> bytes {};
        bytes.fill(CodeByte::Operator);
        for (size_t c = 0; c < bytes.size(); ++c) {
            const uint8_t classes = Chars::ByteClasses[c];
            if (classes & Chars::Blank)
                bytes[c] = CodeByte::Blank;
            else if (classes & Chars::Letter)
                bytes[c] = CodeByte::Word;
            else if (classes & Chars::Digit)
                bytes[c] = CodeByte::Digit;
        }
        bytes[size_t('$')] = bytes[size_t('_')] = CodeByte::Word;
        bytes[size_t('"')] = bytes[size_t('\'')] = CodeByte::Quote;
        bytes[size_t('.')] = CodeByte::Dot;
        bytes[size_t('/')] = CodeByte::Slash;
        bytes[size_t('@')] = CodeByte::At;
        bytes[size_t('}')] = CodeByte::CloseBrace;
        bytes[size_t('<')] = CodeByte::Less;
        bytes[size_t('`')] = CodeByte::Backtick;
        for (size_t c = 0; c < bytes.size(); ++c)
            if (PunctuationKinds[c] != 0)
                bytes[c] = CodeByte::Punctuation;
        return bytes;
    }();

} // namespace

template <typename Sink>
void TsxHighlight::scan(std::string_view text, Sink& sink)
{
    stateStack.clear();
    lexerState = TsxLexState::Code;
    catchTokenizerFailure("🔴 Exception in TSX tokenize: ", "🔴 Unknown exception in TSX tokenize",
                          [&] { scanStates(text, sink); });
}

// The loop itself, one function whose state is all in locals: the position, the markup state and the last
// significant token. Each step leaves the kind of its token and its end, and one push at the end of the step
// makes it (only the two-token steps of markup push their first themselves), so that the sink's code is there
// once. The scanners of the rarer tokens are calls over a copy of the position that return their token; nothing
// outside the loop takes the address of a local, so they stay in registers. The member gets each new markup
// state as it changes.
template <typename Sink>
void TsxHighlight::scanStates(std::string_view text, Sink& sink)
{
    const char* const data = text.data();
    const size_t size = text.size();
    std::vector<int32_t>& stack = stateStack;
    int32_t state = TsxLexState::Code;
    // The last significant token (kind not 0); kind 0 before the first.
    int32_t lastKind = 0;
    size_t lastStart = 0;
    size_t lastLength = 0;
    // The last keyword a word became and its table bits, for the word after it.
    size_t keywordStart = SIZE_MAX;
    uint8_t keywordSets = 0;
    auto enter = [&](int32_t next) {
        state = next;
        lexerState = next;
    };
    auto popState = [&](int32_t whenEmpty) {
        if (stack.empty()) {
            enter(whenEmpty);
            return;
        }
        enter(stack.back());
        stack.pop_back();
    };
    auto push = [&](int32_t kind, size_t start, size_t length) {
        sink.push(kind, start, length);
        if (kind != Whitespace) {
            lastKind = kind;
            lastStart = start;
            lastLength = length;
        }
    };
    // The last significant token as a record in `record`, for the routines that look back at it; nullptr before
    // the first.
    auto previousIn = [&](HighlightToken& record) __attribute__((always_inline)) -> const HighlightToken* {
        record = { lastKind, lastStart, lastLength };
        return lastKind != 0 ? &record : nullptr;
    };
    // Most words are in no table: screened first.
    const ScreenedWordKinds words { directKinds() };
    size_t pos = 0;
    while (pos < size) {
        size_t start = pos;
        int32_t kind = Whitespace;
        // A scanner's token (which starts at `start` and ends where it leaves the position), over a copy of the
        // position.
        auto scanned = [&](auto scanner) __attribute__((always_inline)) {
            size_t moved = pos;
            kind = scanner(moved).kind;
            pos = moved;
        };
        if (state == TsxLexState::Code) [[likely]] {
            const uint8_t c = uint8_t(data[pos]);
            const CodeByte what = CodeBytes[c];
            // Blanks, punctuation, words and one-byte operators, most of the code's tokens, first.
            if (what == CodeByte::Blank) {
                pos = skipClass(text, pos, Blank);
            } else if (what == CodeByte::Punctuation) {
                kind = PunctuationKinds[c];
                ++pos;
            } else if (what == CodeByte::Word) {
                HighlightToken last;
                const HighlightToken* previous = previousIn(last);
                uint8_t sets = 0;
                size_t end = pos;
                kind = lexTsxWord(
                           words, text, end, previous,
                           [&] {
                               return lastStart == keywordStart ? keywordSets
                                                                : keywordGroups(text, previous, Keyword, wordKinds);
                           },
                           sets)
                           .kind;
                pos = end;
                if (kind == Keyword) {
                    keywordStart = start;
                    keywordSets = sets;
                }
            } else {
                const char next = pos + 1 < size ? data[pos + 1] : '\0';
                HighlightToken last;
                if (what == CodeByte::Operator && OneByteOperators[c] && !OperatorTails[uint8_t(next)]) {
                    kind = Operator;
                    ++pos;
                } else if (what == CodeByte::Dot && !isDigit(next)) {
                    kind = Dot;
                    ++pos;
                } else if (what == CodeByte::Quote) {
                    kind = String;
                    pos = clampEnd(text, skipQuoted(text, pos));
                } else if (what == CodeByte::Slash && (next == '/' || next == '*')) {
                    kind = Comment;
                    pos = next == '/' ? lineEnd(text, pos) : skipPast(text, pos + 2, "*/");
                } else if (what == CodeByte::Slash && pos + 1 < size && isRegexAllowed(text, pos, previousIn(last))) {
                    kind = RegexLiteral;
                    pos = regexEnd(text, pos);
                } else if (what == CodeByte::Slash && !OperatorTails[uint8_t(next)]) {
                    kind = Operator; // a division, as lexOperator would make it
                    ++pos;
                } else if (what == CodeByte::At) {
                    scanned([&](size_t& at) { return lexDecorator(text, at); });
                } else if (what == CodeByte::CloseBrace) {
                    kind = Brace;
                    ++pos;
                    if (!stack.empty())
                        popState(TsxLexState::Code);
                } else if (what == CodeByte::Less && bytesAt(text, pos + 1, "!--")) {
                    scanned([&](size_t& at) { return lexHtmlComment(text, at); });
                } else if (what == CodeByte::Less && (isLetter(next) || next == '/' || next == '>')
                           && opensMarkup(text, previousIn(last))) {
                    kind = JsxTag;
                    ++pos;
                    enter(TsxLexState::Tag);
                    if (next == '>' || next == '/') {
                        push(JsxTag, start, 1);
                        start = pos++;
                        if (next == '>')
                            enter(TsxLexState::Children);
                    }
                } else if (what == CodeByte::Digit || what == CodeByte::Dot) {
                    scanned([&](size_t& at) { return lexNumber(text, at); });
                } else if (what == CodeByte::Backtick) {
                    scanned([&](size_t& at) { return lexTemplateLiteral(text, at); });
                } else {
                    scanned([&](size_t& at) { return lexOperator(text, at); });
                }
            }
        } else if (state == TsxLexState::Tag) {
            const char c = data[pos];
            if (isBlank(c)) {
                pos = skipClass(text, pos, Blank);
            } else if (isLetter(c) || c == '_') {
                while (pos < size && (isWordChar(data[pos]) || data[pos] == '-' || data[pos] == ':' || data[pos] == '.'))
                    ++pos;
                const bool tagName = lastKind == JsxTag && (data[lastStart] == '<' || data[lastStart] == '/');
                kind = tagName ? JsxTagName : JsxAttribute;
            } else if (c == '"' || c == '\'') {
                kind = String;
                pos = clampEnd(text, skipQuoted(text, pos));
            } else if (c == '/' && at(text, pos + 1) == '>') {
                kind = JsxTag;
                pos += 2;
                popState(TsxLexState::Code);
            } else if (c == '=') {
                kind = JsxTag;
                ++pos;
            } else if (c == '{') {
                kind = Brace;
                ++pos;
                stack.push_back(TsxLexState::Tag);
                enter(TsxLexState::Code);
            } else if (c == '>') {
                kind = JsxTag;
                ++pos;
                enter(TsxLexState::Children);
            } else {
                kind = Other;
                ++pos;
            }
        } else {
            const char c = data[pos];
            if (c == '<' && bytesAt(text, pos + 1, "/>")) {
                kind = JsxTag;
                pos += 3;
                popState(TsxLexState::Code);
            } else if (c == '<' && bytesAt(text, pos + 1, "!--")) {
                scanned([&](size_t& at) { return lexHtmlComment(text, at); });
            } else if (c == '<') {
                // A closing tag pushes as an opening one does and its '>' enters the children state: after an
                // outermost element the tokenizer stays in children until a '{' or a pop brings it back.
                stack.push_back(TsxLexState::Children);
                kind = JsxTag;
                ++pos;
                enter(TsxLexState::Tag);
                if (at(text, pos) == '/') {
                    push(JsxTag, start, 1);
                    start = pos++;
                }
            } else if (c == '{' && bytesAt(text, pos + 1, "/*")) {
                kind = MarkupComment;
                pos = skipPast(text, pos + 3, "*/}");
            } else if (c == '{') {
                kind = Brace;
                ++pos;
                stack.push_back(TsxLexState::Children);
                enter(TsxLexState::Code);
            } else {
                // Blanks only up to the next '<' or '{' (or the end) are whitespace, anything else there is text.
                const size_t blanks = skipClass(text, pos, Blank);
                pos = markupTextEnd(text, blanks);
                kind = pos == blanks ? Whitespace : JsxText;
            }
        }
        // Every step moves on but the scanners', which do too; one that did not would loop (a one-byte Other
        // follows it), and one that moved back is the fault the cap of four steps per byte guards against.
        if (pos <= start) [[unlikely]] {
            if (pos < start) {
                std::cerr << "🔴 TSX Tokenizer exceeded maximum iterations. Possible infinite loop." << std::endl;
                return;
            }
            push(kind, start, 0);
            kind = Other;
            ++pos;
        }
        push(kind, start, pos - start);
    }
}

void TsxHighlight::tokenizeInto(std::string_view text, TokenList& tokens)
{
    TokenListSink sink(tokens, text.size());
    scan(text, sink);
}

void TsxHighlight::paintTokens(std::string_view text, TokenPainter& painter)
{
    // The loop keeps the last significant token itself: the sink need not. Each token is painted as it comes:
    // its few stores go out between the tokenizer's own work, where runs of one colour (with the built-in
    // colours every token's) left them to bursts of a long run each. The sink, reached through a reference in
    // the loop, counts nothing: a count would be one more store at every token.
    UncountedPaintSink sink(painter);
    scan(text, sink);
}

} // namespace Kav

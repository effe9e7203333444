#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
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

// The loop itself, whose state is all in locals of its own: nothing outside it takes their address, so they
// stay in registers. The member gets each new markup state as it changes.
template <typename Sink>
void TsxHighlight::scanStates(std::string_view text, Sink& sink)
{
    int32_t state = TsxLexState::Code;
    auto enter = [&](int32_t next) {
        state = next;
        lexerState = next;
    };
    std::vector<int32_t>& stack = stateStack;
    // The last keyword a word became and its table bits, for the word after it.
    size_t keywordStart = SIZE_MAX;
    uint8_t keywordSets = 0;
    auto emit = [&](int32_t kind, size_t start, size_t end, size_t& pos) {
        sink.push(kind, start, end - start);
        pos = end;
    };
    auto popState = [&](int32_t whenEmpty) {
        if (stack.empty()) {
            enter(whenEmpty);
            return;
        }
        enter(stack.back());
        stack.pop_back();
    };
    auto whitespaceRun = [&](size_t& pos) {
        emit(Whitespace, pos, skipClass(text, pos, Blank), pos);
    };
    // `c` is the byte at `pos`, `what` its entry in CodeBytes, both already in hand: the jump waits for no load.
    auto codeStep = [&, text](size_t& pos, char c, CodeByte what) {
        const size_t start = pos;
        switch (what) {
        case CodeByte::Blank:
            return whitespaceRun(pos);
        case CodeByte::Quote:
            return emit(String, start, clampEnd(text, skipQuoted(text, pos)), pos);
        case CodeByte::Word: {
            const HighlightToken* previous = sink.previous();
            uint8_t sets = 0;
            const HighlightToken token = lexTsxWord(
                wordKinds, text, pos, previous,
                [&] {
                    return previous->start == keywordStart ? keywordSets
                                                           : keywordGroups(text, previous, Keyword, wordKinds);
                },
                sets);
            if (token.kind == Keyword) {
                keywordStart = token.start;
                keywordSets = sets;
            }
            return sink.push(token);
        }
        case CodeByte::Dot:
            return sink.push(isDigit(at(text, pos + 1)) ? lexNumber(text, pos) : lexOperator(text, pos));
        case CodeByte::Slash: {
            const char next = at(text, pos + 1);
            if (next == '/')
                return emit(Comment, start, lineEnd(text, pos), pos);
            if (next == '*')
                return emit(Comment, start, skipPast(text, pos + 2, "*/"), pos);
            if (pos + 1 < text.size() && isRegexAllowed(text, pos, sink.previous()))
                return emit(RegexLiteral, start, regexEnd(text, pos), pos);
            return sink.push(lexOperator(text, pos));
        }
        case CodeByte::At:
            return sink.push(lexDecorator(text, pos));
        case CodeByte::CloseBrace:
            emit(Brace, start, pos + 1, pos);
            if (!stack.empty())
                popState(TsxLexState::Code);
            return;
        case CodeByte::Less: {
            const char next = at(text, pos + 1);
            const bool comment = bytesAt(text, pos + 1, "!--");
            if (!isLetter(next) && next != '/' && next != '>' && !comment)
                return sink.push(lexOperator(text, pos));
            if (comment)
                return sink.push(lexHtmlComment(text, pos));
            if (!opensMarkup(text, sink.previous()))
                return sink.push(lexOperator(text, pos));
            emit(JsxTag, start, pos + 1, pos);
            enter(TsxLexState::Tag);
            if (next == '>') {
                emit(JsxTag, pos, pos + 1, pos);
                enter(TsxLexState::Children);
            } else if (next == '/') {
                emit(JsxTag, pos, pos + 1, pos);
            }
            return;
        }
        case CodeByte::Digit:
            return sink.push(lexNumber(text, pos));
        case CodeByte::Backtick:
            return sink.push(lexTemplateLiteral(text, pos));
        case CodeByte::Punctuation:
            return emit(PunctuationKinds[uint8_t(c)], start, pos + 1, pos);
        case CodeByte::Operator:
            break;
        }
        sink.push(lexOperator(text, pos));
    };
    auto tagStep = [&, text](size_t& pos) {
        const size_t start = pos;
        const char c = text[pos];
        if (isBlank(c))
            return whitespaceRun(pos);
        if (c == '"' || c == '\'')
            return emit(String, start, clampEnd(text, skipQuoted(text, pos)), pos);
        if (c == '/') {
            if (at(text, pos + 1) != '>')
                return emit(Other, start, pos + 1, pos);
            emit(JsxTag, start, pos + 2, pos);
            return popState(TsxLexState::Code);
        }
        if (c == '=')
            return emit(JsxTag, start, pos + 1, pos);
        if (isLetter(c) || c == '_') {
            size_t end = pos;
            while (end < text.size()
                   && (isWordChar(text[end]) || text[end] == '-' || text[end] == ':' || text[end] == '.'))
                ++end;
            const HighlightToken* previous = sink.previous();
            const bool tagName = previous && previous->kind == JsxTag
                && (text[previous->start] == '<' || text[previous->start] == '/');
            return emit(tagName ? JsxTagName : JsxAttribute, start, end, pos);
        }
        if (c == '{') {
            emit(Brace, start, pos + 1, pos);
            stack.push_back(TsxLexState::Tag);
            enter(TsxLexState::Code);
            return;
        }
        if (c == '>') {
            emit(JsxTag, start, pos + 1, pos);
            enter(TsxLexState::Children);
            return;
        }
        emit(Other, start, pos + 1, pos);
    };
    auto childrenStep = [&, text](size_t& pos) {
        const size_t start = pos;
        const char c = text[pos];
        if (c == '<' && bytesAt(text, pos + 1, "/>")) {
            emit(JsxTag, start, pos + 3, pos);
            return popState(TsxLexState::Code);
        }
        if (c == '<' && bytesAt(text, pos + 1, "!--"))
            return sink.push(lexHtmlComment(text, pos));
        if (c == '<') {
            // A closing tag pushes as an opening one does and its '>' enters the children state: after an
            // outermost element the tokenizer stays in children until a '{' or a pop brings it back.
            stack.push_back(TsxLexState::Children);
            emit(JsxTag, start, pos + 1, pos);
            enter(TsxLexState::Tag);
            if (at(text, pos) == '/')
                emit(JsxTag, pos, pos + 1, pos);
            return;
        }
        if (c == '{' && bytesAt(text, pos + 1, "/*"))
            return emit(MarkupComment, start, skipPast(text, pos + 3, "*/}"), pos);
        if (c == '{') {
            emit(Brace, start, pos + 1, pos);
            stack.push_back(TsxLexState::Children);
            enter(TsxLexState::Code);
            return;
        }
        // Blanks only up to the next '<' or '{' (or the end) are whitespace, anything else there is text.
        const size_t blanks = skipClass(text, pos, Blank);
        const size_t end = markupTextEnd(text, blanks);
        emit(end == blanks ? Whitespace : JsxText, start, end, pos);
    };
    // The state steps, each over a copy of the position that it returns moved on: the loop's own position has
    // no address taken, so it stays in a register while the steps that are calls work on theirs.
    auto codeStepFrom = [&](size_t from, char c, CodeByte what) {
        codeStep(from, c, what);
        return from;
    };
    auto tagStepFrom = [&](size_t from) {
        tagStep(from);
        return from;
    };
    auto childrenStepFrom = [&](size_t from) {
        childrenStep(from);
        return from;
    };
    auto step = [&](size_t& pos) {
        if (state == TsxLexState::Code) [[likely]] {
            // Blanks, punctuation and one-byte operators, more than half of the code's tokens, without the call to
            // the code step.
            const uint8_t c = uint8_t(text[pos]);
            if (CodeBytes[c] == CodeByte::Blank)
                return whitespaceRun(pos);
            if (CodeBytes[c] == CodeByte::Punctuation)
                return emit(PunctuationKinds[c], pos, pos + 1, pos);
            const char next = at(text, pos + 1);
            if (CodeBytes[c] == CodeByte::Operator && OneByteOperators[c] && !OperatorTails[uint8_t(next)])
                return emit(Operator, pos, pos + 1, pos);
            if (CodeBytes[c] == CodeByte::Dot && !isDigit(next))
                return emit(Dot, pos, pos + 1, pos);
            pos = codeStepFrom(pos, char(c), CodeBytes[c]);
        } else if (state == TsxLexState::Tag)
            pos = tagStepFrom(pos);
        else
            pos = childrenStepFrom(pos);
    };
    // Every step moves on (an empty one is followed by a one-byte Other), so the steps never pass the bytes and
    // the cap of four per byte needs no counting.
    runForwardScanLoop(text, sink, "🔴 TSX Tokenizer exceeded maximum iterations. Possible infinite loop.", Other,
                       step);
}

void TsxHighlight::tokenizeInto(std::string_view text, TokenList& tokens)
{
    TokenListSink sink(tokens, text.size());
    scan(text, sink);
}

size_t TsxHighlight::paintTokens(std::string_view text, TokenPainter& painter)
{
    PaintSink sink(painter);
    scan(text, sink);
    return sink.count();
}

} // namespace Kav

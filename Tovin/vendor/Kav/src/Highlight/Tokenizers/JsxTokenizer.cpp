#include <array>
#include <cstring>
#include <iostream>
#include <string_view>

#include "Highlight/Colours/PaintSink.h"
#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Scanners/JsxIdentifier.h"
#include "Highlight/Tokens/JsxHighlight.h"
#include "Highlight/Tokens/TokenSink.h"

namespace Kav {

using namespace Chars;
using namespace JsxTokenKind;

namespace {

    // The kinds of the punctuation bytes that start no operator (Words/JsxTsxWords.cpp): lexCode would give them
    // these one-byte tokens after the operator scanner found no entry.
    constexpr std::array<int32_t, 256> PunctuationKinds = [] {
        std::array<int32_t, 256> kinds {};
        kinds[size_t('(')] = kinds[size_t(')')] = Paren;
        kinds[size_t('[')] = kinds[size_t(']')] = Bracket;
        kinds[size_t('{')] = Brace;
        kinds[size_t(',')] = Comma;
        kinds[size_t(':')] = Colon;
        return kinds;
    }();

    // The one-byte operators (and '.', a Dot when no "..." follows) and the bytes that continue some operator
    // entry past its first (Words/JsxTsxWords.cpp): an operator byte that none of those follows is the one-byte
    // token lexOperator would give.
    constexpr std::array<int32_t, 256> OneByteOperatorKinds = [] {
        std::array<int32_t, 256> kinds {};
        for (char c : std::string_view("=+-*/%<>!?&|^~;"))
            kinds[uint8_t(c)] = Operator;
        kinds[size_t('.')] = Dot;
        return kinds;
    }();
    constexpr std::array<bool, 256> OperatorTails = [] {
        std::array<bool, 256> tails {};
        for (char c : std::string_view("=<>&|.+-?"))
            tails[uint8_t(c)] = true;
        return tails;
    }();

} // namespace

// No handler of its own: an exception reaches applyHighlighting, which swallows it. Every step moves on by at
// least one byte, but for the empty return block, whose state is popped for the next step at the same place:
// the steps are fewer than twice the bytes, so the loop counts none (the cap of five steps per byte is never
// reached). A step that moved back would be the fault the cap guards against: it ends the loop at once, with
// the cap's line and one Other token over the rest of the text.
template <typename Sink>
void JsxHighlight::scan(std::string_view text, Sink& sink) const
{
    if (text.empty())
        return;
    StateStack states { JsxLexState::Code };
    // The top of the stack, read again after each routine that may push or pop.
    int32_t state = JsxLexState::Code;
    const size_t size = text.size();
    // Most words are in no table: screened first.
    const ScreenedWordKinds words { directKinds() };
    size_t pos = 0;
    auto oneByteOther = [&](const HighlightToken& token) {
        if (token.kind == Other && token.length == 0 && pos < size) {
            sink.push(Other, pos, 1);
            ++pos;
            return true;
        }
        return false;
    };
    // The blanks after a word or a punctuation byte, taken at once as the next step would take them: the
    // test after each kind of token is a branch of its own, which the kind before it predicts well.
    auto blanksAfter = [&] __attribute__((always_inline)) {
        if (pos < size && isBlank(text[pos])) {
            const size_t end = skipClass(text, pos, Blank);
            sink.pushEach(Whitespace, pos, end - pos);
            pos = end;
        }
    };
    while (pos < size) {
        const size_t start = pos;
        const char c = text[pos];
        if (isBlank(c)) {
            // One token per blank, pushed together without going back to the state dispatch.
            const size_t end = skipClass(text, pos, Blank);
            sink.pushEach(Whitespace, pos, end - pos);
            pos = end;
            continue;
        }
        const char next = at(text, pos + 1);
        if (c == '/' && (next == '/' || next == '*')) {
            pos = next == '/' ? lineEnd(text, pos) : skipPast(text, pos + 2, "*/");
            sink.push(Comment, start, pos - start);
            continue;
        }
        if (state == JsxLexState::Code) {
            // Words and punctuation, the most of the code's tokens, without the code routine's tests; neither is
            // ever empty.
            const bool word = ByteClasses[uint8_t(c)] & (Letter | Underscore | Dollar);
            const int32_t punctuation = word ? 0
                : PunctuationKinds[uint8_t(c)] ? PunctuationKinds[uint8_t(c)]
                : OperatorTails[uint8_t(next)] ? 0
                : OneByteOperatorKinds[uint8_t(c)];
            if (punctuation) {
                sink.push(punctuation, pos, 1);
                ++pos;
                blanksAfter();
                continue;
            }
            if (word) {
                const HighlightToken token = lexJsxWord(words, text, pos);
                sink.push(token);
                // The word's six bytes lie inside the text: compared in place, without a call.
                if (token.kind == Keyword && token.length == 6
                    && std::memcmp(text.data() + token.start, "return", 6) == 0) {
                    size_t open = pos;
                    while (open < size && isBlank(text[open]))
                        ++open;
                    const char opening = at(text, open);
                    if (opening == '(' || opening == '{' || opening == '<') {
                        if (open > pos)
                            sink.push(Whitespace, pos, open - pos);
                        pos = open;
                        states.push_back(JsxLexState::ReturnBlock);
                        state = JsxLexState::ReturnBlock;
                        continue;
                    }
                }
                blanksAfter();
                continue;
            }
            const HighlightToken token = lexCode(text, pos, states);
            state = states.back();
            if (!oneByteOther(token))
                sink.push(token);
        } else if (state == JsxLexState::ReturnBlock) {
            const HighlightToken token = lexReturnBlock(text, pos, states);
            state = states.back();
            if (token.length > 0)
                sink.push(token);
            // An empty block is no step: its state is popped, and the next step lexes here again.
            if (pos == start)
                continue;
        } else if (state == JsxLexState::TemplateLiteral) {
            const HighlightToken token = lexTemplate(text, pos, states);
            state = states.back();
            if (!oneByteOther(token))
                sink.push(token);
        } else {
            std::cerr << "Error: Unknown lexer state! State: " << state << std::endl;
            sink.push(Other, pos, 1);
            ++pos;
        }
        if (pos <= start) [[unlikely]] {
            if (pos < start) {
                std::cerr << "Error: JSX Tokenizer exceeded maximum iterations." << std::endl;
                sink.push(Other, start, size - start);
                break;
            }
            // Every state routine moves at least one byte inside the text; a step that did not would loop.
            sink.push(Other, pos, 1);
            ++pos;
        }
    }
}

void JsxHighlight::tokenizeInto(std::string_view text, TokenList& tokens) const
{
    TokenListSink sink(tokens, text.size());
    scan(text, sink);
}

void JsxHighlight::paintTokens(std::string_view text, TokenPainter& painter) const
{
    // The JSX steps never look back at a token. Its punctuation takes another colour than the words and blanks
    // around it, so runs are a token or two long: each token is painted as it comes, without a run to extend.
    // The sink, reached through a reference in the loop, counts nothing: a count would be one more store at
    // every token.
    UncountedPaintSink sink(painter);
    scan(text, sink);
}

} // namespace Kav

#include <array>
#include <cstdint>

#include "Highlight/Colours/PaintSink.h"
#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Scanners/CssLexers.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/CssHighlight.h"
#include "Highlight/Tokens/TokenSink.h"

namespace Kav {

using namespace Chars;
using namespace CssLexers;
using namespace CssTokenKind;

namespace {

    // What a byte starts, outside a declaration block (the selectors) and inside one (the declarations): the
    // loop takes one jump on it instead of a chain of tests. The scanners of Scanners/CssScanners.cpp make the
    // same tokens.
    enum class CssByte : uint8_t {
        Other, Blank, Slash, Name, Minus, Hash, Dot, Colon, Semicolon, OpenBrace, CloseBrace, At, OpenBracket,
        Bang, Quote, Digit, ValuePunctuation,
    };

    constexpr std::array<CssByte, 256> CssBytes = [] {
        std::array<CssByte, 256> bytes {};
        for (size_t c = 0; c < bytes.size(); ++c) {
            const uint8_t classes = ByteClasses[c];
            bytes[c] = classes & BlankOrFeed ? CssByte::Blank
                : classes & (Letter | Underscore) ? CssByte::Name
                : classes & Digit ? CssByte::Digit
                : isValuePunctuation(char(c)) ? CssByte::ValuePunctuation
                : CssByte::Other;
        }
        bytes[size_t('/')] = CssByte::Slash;
        bytes[size_t('-')] = CssByte::Minus;
        bytes[size_t('#')] = CssByte::Hash;
        bytes[size_t('.')] = CssByte::Dot;
        bytes[size_t(':')] = CssByte::Colon;
        bytes[size_t(';')] = CssByte::Semicolon;
        bytes[size_t('{')] = CssByte::OpenBrace;
        bytes[size_t('}')] = CssByte::CloseBrace;
        bytes[size_t('@')] = CssByte::At;
        bytes[size_t('[')] = CssByte::OpenBracket;
        bytes[size_t('!')] = CssByte::Bang;
        bytes[size_t('"')] = bytes[size_t('\'')] = CssByte::Quote;
        return bytes;
    }();

    size_t atRuleEnd(std::string_view text, size_t pos)
    {
        size_t end = pos + 1;
        while (end < text.size() && (isWordChar(text[end]) || text[end] == '-'))
            ++end;
        return end;
    }

} // namespace

template <typename MakeSink>
size_t CssHighlight::scan(std::string_view text, MakeSink makeSink)
{
    blockState = 0;
    size_t count = 0;
    catchTokenizerFailure("🔴 Exception in CSS tokenize: ", "🔴 Unknown exception in CSS tokenize",
                          [&] { scanBlocks(text, makeSink, count); });
    return count;
}

// The loop itself, whose state is all in locals of its own, the sink's too: nothing outside it takes their
// address, so they stay in registers. The member gets each new block state as it changes.
template <typename MakeSink>
void CssHighlight::scanBlocks(std::string_view text, MakeSink makeSink, size_t& count)
{
    using Sink = decltype(makeSink());
    Sink sink = makeSink();
    // The count goes out however the loop ends (an exception too, before the sink hands its state back).
    struct CountOut {
        const Sink& counted;
        size_t& out;
        ~CountOut() { out = counted.count(); }
    } countOut { sink, count };
    int32_t state = 0;
    auto enter = [&](int32_t block) {
        state = block;
        blockState = block;
    };
    // Whether the last significant token is a '{' or ';' (or there is none yet): a name there starts a
    // property. Every push but whitespace sets it.
    bool propertyNext = true;
    auto emit = [&](int32_t kind, size_t start, size_t end, size_t& pos) __attribute__((always_inline)) {
        sink.push(kind, start, end - start);
        propertyNext = false;
        pos = end;
    };
    auto punctuation = [&](size_t& pos) __attribute__((always_inline)) {
        const char c = text[pos];
        sink.push(Punctuation, pos, 1);
        propertyNext = c == '{' || c == ';';
        ++pos;
    };
    auto blanks = [&](size_t& pos) __attribute__((always_inline)) {
        const size_t end = blanksEnd(text, pos);
        sink.push(Whitespace, pos, end - pos);
        pos = end;
    };
    // Most tokens are followed by blanks: lexed at once, the test after each kind of token is a branch of
    // its own, which the kind before it predicts well.
    auto blanksAfter = [&](size_t& pos) __attribute__((always_inline)) {
        if (pos < text.size() && isBlankOrFeed(text[pos]))
            blanks(pos);
    };
    auto selectorStep = [&](size_t& pos) __attribute__((always_inline)) {
        const size_t start = pos;
        switch (CssBytes[uint8_t(text[pos])]) {
        case CssByte::Blank: return blanks(pos);
        case CssByte::Slash:
            if (at(text, pos + 1) == '*')
                return emit(Comment, start, skipPast(text, pos + 2, "*/"), pos);
            return punctuation(pos);
        case CssByte::At: return emit(AtRule, start, atRuleEnd(text, pos), pos);
        case CssByte::OpenBrace:
            enter(1);
            punctuation(pos);
            return blanksAfter(pos);
        case CssByte::Hash: return emit(IdSelector, start, nameEnd(text, pos + 1), pos);
        case CssByte::Dot: return emit(ClassSelector, start, nameEnd(text, pos + 1), pos);
        case CssByte::Colon: return emit(PseudoSelector, start, pseudoEnd(text, pos), pos);
        case CssByte::OpenBracket: return emit(AttributeSelector, start, skipPast(text, pos + 1, "]"), pos);
        case CssByte::Name:
        case CssByte::Minus:
            emit(TagSelector, start, nameEnd(text, pos), pos);
            return blanksAfter(pos);
        default:
            punctuation(pos);
            return blanksAfter(pos);
        }
    };
    auto declarationStep = [&](size_t& pos) __attribute__((always_inline)) {
        const size_t start = pos;
        const CssByte kind = CssBytes[uint8_t(text[pos])];
        switch (kind) {
        case CssByte::Blank: return blanks(pos);
        case CssByte::Colon:
        case CssByte::Semicolon:
            punctuation(pos);
            return blanksAfter(pos);
        case CssByte::Name:
        case CssByte::Minus:
            if (propertyNext) {
                emit(Property, start, propertyEnd(text, pos), pos);
                if (pos < text.size() && text[pos] == ':') {
                    punctuation(pos);
                    blanksAfter(pos);
                }
                return;
            }
            if (kind == CssByte::Minus && startsNumber(text, pos))
                return emit(Number, start, numberEnd(text, pos), pos);
            {
                int32_t wordKind = ValueKeyword;
                const size_t end = valueWordEnd(text, pos, wordKind);
                emit(wordKind, start, end, pos);
                return blanksAfter(pos);
            }
        case CssByte::Digit:
            emit(Number, start, numberEnd(text, pos), pos);
            return blanksAfter(pos);
        case CssByte::CloseBrace:
            enter(0);
            punctuation(pos);
            return blanksAfter(pos);
        case CssByte::Quote: return emit(String, start, clampEnd(text, skipQuotedLine(text, pos)), pos);
        case CssByte::Hash: {
            const size_t end = hashEnd(text, pos);
            return emit(hashKind(start, end), start, end, pos);
        }
        case CssByte::Slash:
            if (at(text, pos + 1) == '*')
                return emit(Comment, start, skipPast(text, pos + 2, "*/"), pos);
            return punctuation(pos);
        case CssByte::Bang:
            if (text.substr(pos, 10) == "!important")
                return emit(ValueKeyword, start, pos + 10, pos);
            return emit(Other, start, pos + 1, pos);
        case CssByte::Dot:
            if (isDigit(at(text, pos + 1)))
                return emit(Number, start, numberEnd(text, pos), pos);
            return emit(Other, start, pos + 1, pos);
        case CssByte::ValuePunctuation: return punctuation(pos);
        default: return emit(Other, start, pos + 1, pos);
        }
    };
    auto step = [&](size_t& pos) __attribute__((always_inline)) {
        if (state == 0)
            selectorStep(pos);
        else
            declarationStep(pos);
    };
    // Every step moves on (each of its tokens ends past the byte it started at), so the loop counts no
    // iterations: a step that moved back is the fault the cap line reports.
    runInlineScanLoop(text.size(), "🔴 CSS Tokenizer exceeded maximum iterations.", "🔴 Exception in CSS tokenize: ",
                      "🔴 Unknown exception in CSS tokenize", step, [&](size_t& pos) {
                          sink.push(Other, pos, 1);
                          ++pos;
                      });
}

void CssHighlight::tokenizeInto(std::string_view text, TokenList& tokens)
{
    scan(text, [&] { return TokenListSink(tokens, text.size()); });
}

size_t CssHighlight::paintTokens(std::string_view text, TokenPainter& painter)
{
    return scan(text, [&] { return ForwardPaintSink(painter); });
}

} // namespace Kav

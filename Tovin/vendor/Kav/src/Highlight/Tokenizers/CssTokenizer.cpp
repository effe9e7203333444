#include "Highlight/Colours/PaintSink.h"
#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/CssHighlight.h"
#include "Highlight/Tokens/TokenSink.h"

namespace Kav {

using namespace Chars;
using namespace CssTokenKind;

template <typename Sink>
void CssHighlight::scan(std::string_view text, Sink& sink)
{
    // The block state lives in a local while the loop runs; the member gets its last value.
    int32_t state = 0;
    auto emit = [&](int32_t kind, size_t start, size_t end, size_t& pos) {
        sink.push(kind, start, end - start);
        pos = end;
    };
    // A name after a '{' or ';' (or before any significant token) is a property.
    auto startsProperty = [&] {
        const HighlightToken* previous = sink.previous();
        if (!previous)
            return true;
        return previous->kind == Punctuation && previous->length > 0 && previous->start < text.size()
            && (text[previous->start] == '{' || text[previous->start] == ';');
    };
    auto step = [&](size_t& pos) {
        const size_t start = pos;
        const char c = text[pos];
        if (isBlankOrFeed(c)) {
            return emit(Whitespace, start, skipClass(text, pos, BlankOrFeed), pos);
        }
        if (c == '/' && at(text, pos + 1) == '*')
            return emit(Comment, start, skipPast(text, pos + 2, "*/"), pos);
        if (state == 0) {
            if (c == '@') {
                size_t end = pos + 1;
                while (end < text.size() && (isWordChar(text[end]) || text[end] == '-'))
                    ++end;
                return emit(AtRule, start, end, pos);
            }
            if (c == '{') {
                state = 1;
                return emit(Punctuation, start, pos + 1, pos);
            }
            if (c == '}')
                return emit(Punctuation, start, pos + 1, pos);
            return sink.push(lexSelector(text, pos));
        }
        if (c == '!' && text.substr(pos, 10) == "!important")
            return emit(ValueKeyword, start, pos + 10, pos);
        if (c == ':' || c == ';')
            return emit(Punctuation, start, pos + 1, pos);
        if (c == '}') {
            state = 0;
            return emit(Punctuation, start, pos + 1, pos);
        }
        if ((isLetter(c) || c == '_' || c == '-') && startsProperty())
            return sink.push(lexProperty(text, pos));
        sink.push(lexValue(text, pos));
    };
    catchTokenizerFailure("🔴 Exception in CSS tokenize: ", "🔴 Unknown exception in CSS tokenize", [&] {
        runScanLoop(text, sink, 2, "🔴 CSS Tokenizer exceeded maximum iterations.", Other, step);
    });
    blockState = state;
}

void CssHighlight::tokenizeInto(std::string_view text, TokenList& tokens)
{
    TokenListSink sink(tokens, text.size());
    scan(text, sink);
}

size_t CssHighlight::paintTokens(std::string_view text, TokenPainter& painter)
{
    PaintSink sink(painter);
    scan(text, sink);
    return sink.count();
}

} // namespace Kav

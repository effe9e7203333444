#include "Highlight/Colours/PaintSink.h"
#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/JavaHighlight.h"
#include "Highlight/Tokens/TokenSink.h"

namespace Kav {

using namespace Chars;
using namespace JavaTokenKind;

template <typename Sink>
void JavaHighlight::scan(std::string_view text, Sink& sink) const
{
    auto emit = [&](int32_t kind, size_t start, size_t end, size_t& pos) {
        sink.push(kind, start, end - start);
        pos = end;
    };
    auto step = [&](size_t& pos) {
        const size_t start = pos;
        const char c = text[pos];
        const char next = at(text, pos + 1);
        if (isBlankOrFeed(c)) {
            return emit(Whitespace, start, skipClass(text, pos, BlankOrFeed), pos);
        }
        if (c == '"')
            return emit(String, start, clampEnd(text, skipQuotedLine(text, pos)), pos);
        if (c == '$' || isLetter(c) || c == '_') {
            sink.push(lexIdentifier(text, pos, sink.previous()));
            return;
        }
        if (c == '\'') {
            size_t i = pos + 1;
            if (i < text.size())
                i += text[i] == '\\' ? 2 : text[i] == '\'' ? 0 : 1;
            if (at(text, i) == '\'')
                ++i;
            return emit(CharLiteral, start, clampEnd(text, i), pos);
        }
        if (c == '.' && isDigit(next)) {
            sink.push(lexNumber(text, pos));
            return;
        }
        if (c == '/' && next == '/')
            return emit(Comment, start, lineEnd(text, pos), pos);
        if (c == '/' && next == '*')
            return emit(Comment, start, skipPast(text, pos + 2, "*/"), pos);
        if (c == '@') {
            size_t end = pos + 1;
            if (isLetter(next) || next == '$' || next == '_')
                while (end < text.size() && (isWordChar(text[end]) || text[end] == '$' || text[end] == '.'))
                    ++end;
            return emit(Annotation, start, end, pos);
        }
        if (isDigit(c)) {
            sink.push(lexNumber(text, pos));
            return;
        }
        sink.push(lexOperator(text, pos));
    };
    catchTokenizerFailure("🔴 Exception in Java tokenize: ", "🔴 Unknown exception in Java tokenize", [&] {
        runScanLoop(text, sink, 2, "🔴 Java Tokenizer exceeded maximum iterations.", Other, step);
    });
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

#include "Highlight/Colours/PaintSink.h"
#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/TokenSink.h"

namespace Kav {

using namespace Chars;
using namespace CSharpTokenKind;

namespace {

    // An attribute block from the '[' at `pos` to the ']' that closes it, double-quoted strings skipped.
    size_t attributeEnd(std::string_view text, size_t pos)
    {
        int depth = 1;
        size_t i = pos + 1;
        while (i < text.size()) {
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

} // namespace

template <typename Sink>
void CSharpHighlight::scan(std::string_view text, Sink& sink) const
{
    auto emit = [&](int32_t kind, size_t start, size_t end, size_t& pos) {
        sink.push(kind, start, end - start);
        pos = end;
    };
    auto step = [&](size_t& pos) {
        const size_t start = pos;
        if (isBlankOrFeed(text[pos])) {
            emit(Whitespace, start, skipClass(text, pos, BlankOrFeed), pos);
            if (pos >= text.size())
                return;
        }
        const size_t at0 = pos;
        const char c = text[pos];
        const char next = at(text, pos + 1);
        const bool lineStart = pos == 0 || text[pos - 1] == '\n';
        if (c == '#' && lineStart)
            return emit(Preprocessor, at0, preprocessorEnd(text, pos), pos);
        if (c == '[') {
            if (isAttributeStart(text, pos, sink.previous()))
                return emit(Attribute, at0, attributeEnd(text, pos), pos);
            sink.push(lexOperator(text, pos));
            return;
        }
        if (c == '"')
            return emit(String, at0, clampEnd(text, skipQuotedLine(text, pos)), pos);
        if (c == '$') {
            if (next == '"' || (next == '@' && at(text, pos + 2) == '"'))
                sink.push(lexInterpolatedString(text, pos));
            else
                sink.push(lexOperator(text, pos));
            return;
        }
        if (c == '\'')
            return emit(CharLiteral, at0, charLiteralEnd(text, pos), pos);
        if (c == '/') {
            if (next == '/' && at(text, pos + 2) == '/')
                return emit(DocComment, at0, lineEnd(text, pos), pos);
            if (next == '/')
                return emit(Comment, at0, lineEnd(text, pos), pos);
            if (next == '*')
                return emit(Comment, at0, skipPast(text, pos + 2, "*/"), pos);
            sink.push(lexOperator(text, pos));
            return;
        }
        if (c == '@') {
            if (next == '"')
                return emit(VerbatimString, at0, verbatimEnd(text, pos), pos);
            if (next == '$' && at(text, pos + 2) == '"')
                sink.push(lexInterpolatedString(text, pos));
            else if (isLetter(next) || next == '_')
                sink.push(lexIdentifier(text, pos, sink.previous()));
            else
                sink.push(lexOperator(text, pos));
            return;
        }
        if (isLetter(c) || c == '_') {
            sink.push(lexIdentifier(text, pos, sink.previous()));
            return;
        }
        if (isDigit(c) || (c == '.' && isDigit(next))) {
            sink.push(lexNumber(text, pos));
            return;
        }
        sink.push(lexOperator(text, pos));
    };
    catchTokenizerFailure("🔴 Exception in CSharp tokenize: ", "🔴 Unknown exception in CSharp tokenize", [&] {
        runScanLoop(text, sink, 2, "🔴 CSharp Tokenizer exceeded maximum iterations.", Other, step);
    });
}

void CSharpHighlight::tokenizeInto(std::string_view text, TokenList& tokens) const
{
    TokenListSink sink(tokens, text.size());
    scan(text, sink);
}

size_t CSharpHighlight::paintTokens(std::string_view text, TokenPainter& painter) const
{
    PaintSink sink(painter);
    scan(text, sink);
    return sink.count();
}

} // namespace Kav

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/CSharpHighlight.h"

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

void CSharpHighlight::tokenizeInto(std::string_view text, TokenList& tokens, TokenDrain* drain) const
{
    tokens.clear();
    auto emit = [&](int32_t kind, size_t start, size_t end, size_t& pos) {
        tokens.push_back({ kind, start, end - start });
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
            if (isAttributeStart(text, pos, tokens))
                return emit(Attribute, at0, attributeEnd(text, pos), pos);
            appendScanned(tokens, lexOperator(text, pos));
            return;
        }
        if (c == '"')
            return emit(String, at0, clampEnd(text, skipQuotedLine(text, pos)), pos);
        if (c == '$') {
            if (next == '"' || (next == '@' && at(text, pos + 2) == '"'))
                appendScanned(tokens, lexInterpolatedString(text, pos));
            else
                appendScanned(tokens, lexOperator(text, pos));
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
            appendScanned(tokens, lexOperator(text, pos));
            return;
        }
        if (c == '@') {
            if (next == '"')
                return emit(VerbatimString, at0, verbatimEnd(text, pos), pos);
            if (next == '$' && at(text, pos + 2) == '"')
                appendScanned(tokens, lexInterpolatedString(text, pos));
            else if (isLetter(next) || next == '_')
                appendScanned(tokens, lexIdentifier(text, pos, tokens));
            else
                appendScanned(tokens, lexOperator(text, pos));
            return;
        }
        if (isLetter(c) || c == '_') {
            appendScanned(tokens, lexIdentifier(text, pos, tokens));
            return;
        }
        if (isDigit(c) || (c == '.' && isDigit(next))) {
            appendScanned(tokens, lexNumber(text, pos));
            return;
        }
        appendScanned(tokens, lexOperator(text, pos));
    };
    catchTokenizerFailure("🔴 Exception in CSharp tokenize: ", "🔴 Unknown exception in CSharp tokenize", [&] {
        runTokenizerLoop(text, tokens, drain, 2, "🔴 CSharp Tokenizer exceeded maximum iterations.", Other, step);
    });
}

} // namespace Kav

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/CssHighlight.h"

namespace Kav {

using namespace Chars;
using namespace CssTokenKind;

void CssHighlight::tokenizeInto(std::string_view text, TokenList& tokens, TokenDrain* drain)
{
    tokens.clear();
    blockState = 0;
    auto emit = [&](int32_t kind, size_t start, size_t end, size_t& pos) {
        tokens.push_back({ kind, start, end - start });
        pos = end;
    };
    auto startsProperty = [&] {
        const int32_t index = lastNonWhitespaceToken(tokens);
        if (index < 0)
            return true;
        const HighlightToken& previous = tokens[size_t(index)];
        const std::string_view slice = tokenText(text, previous);
        return previous.kind == Punctuation && !slice.empty() && (slice[0] == '{' || slice[0] == ';');
    };
    auto step = [&](size_t& pos) {
        const size_t start = pos;
        const char c = text[pos];
        if (isBlankOrFeed(c)) {
            return emit(Whitespace, start, skipClass(text, pos, BlankOrFeed), pos);
        }
        if (c == '/' && at(text, pos + 1) == '*')
            return emit(Comment, start, skipPast(text, pos + 2, "*/"), pos);
        if (blockState == 0) {
            if (c == '@') {
                size_t end = pos + 1;
                while (end < text.size() && (isWordChar(text[end]) || text[end] == '-'))
                    ++end;
                return emit(AtRule, start, end, pos);
            }
            if (c == '{') {
                blockState = 1;
                return emit(Punctuation, start, pos + 1, pos);
            }
            if (c == '}')
                return emit(Punctuation, start, pos + 1, pos);
            appendScanned(tokens, lexSelector(text, pos));
            return;
        }
        if (c == '!' && text.substr(pos, 10) == "!important")
            return emit(ValueKeyword, start, pos + 10, pos);
        if (c == ':' || c == ';')
            return emit(Punctuation, start, pos + 1, pos);
        if (c == '}') {
            blockState = 0;
            return emit(Punctuation, start, pos + 1, pos);
        }
        if ((isLetter(c) || c == '_' || c == '-') && startsProperty()) {
            appendScanned(tokens, lexProperty(text, pos));
            return;
        }
        appendScanned(tokens, lexValue(text, pos));
    };
    catchTokenizerFailure("🔴 Exception in CSS tokenize: ", "🔴 Unknown exception in CSS tokenize", [&] {
        runTokenizerLoop(text, tokens, drain, 2, "🔴 CSS Tokenizer exceeded maximum iterations.", Other, step);
    });
}

} // namespace Kav

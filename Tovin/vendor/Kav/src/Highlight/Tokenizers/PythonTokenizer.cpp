#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/PythonHighlight.h"

namespace Kav {

using namespace Chars;
using namespace PythonTokenKind;

void PythonHighlight::tokenizeInto(std::string_view text, TokenList& tokens, TokenDrain* drain) const
{
    tokens.clear();
    auto emit = [&](int32_t kind, size_t start, size_t end, size_t& pos) {
        tokens.push_back({ kind, start, end - start });
        pos = end;
    };
    auto step = [&](size_t& pos) {
        const size_t start = pos;
        const char c = text[pos];
        if (isBlank(c))
            return emit(Whitespace, start, pos + 1, pos);
        if (isLetter(c) || c == '_') {
            appendScanned(tokens, lexIdentifier(text, pos));
            return;
        }
        if (isDigit(c)) {
            size_t end = pos;
            while (end < text.size() && (isDigit(text[end]) || text[end] == '.'))
                ++end;
            return emit(Number, start, end, pos);
        }
        if (c == '#')
            return emit(Comment, start, lineEnd(text, pos), pos);
        if (c == '"' || c == '\'')
            return emit(String, start, clampEnd(text, skipQuoted(text, pos)), pos);
        appendScanned(tokens, lexOperator(text, pos));
    };
    catchTokenizerFailure("🔴 Exception in tokenize: ", "🔴 Unknown exception in tokenize", [&] {
        runTokenizerLoop(text, tokens, drain, 2, "🔴 Tokenizer exceeded maximum iterations.", -1, step);
    });
}

} // namespace Kav

#include <iostream>

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/CppHighlight.h"

namespace Kav {

using namespace Chars;
using namespace CppTokenKind;

namespace {

    // A directive to the line feed that ends it; a backslash right before a line feed carries it over.
    size_t directiveEnd(std::string_view text, size_t pos)
    {
        size_t i = pos + 1;
        while (i < text.size()) {
            if (text[i] == '\n' && text[i - 1] != '\\')
                return i;
            ++i;
        }
        return text.size();
    }

} // namespace

void CppHighlight::tokenizeInto(std::string_view text, TokenList& tokens, TokenDrain* drain) const
{
    tokens.clear();
    auto emit = [&](int32_t kind, size_t start, size_t end, size_t& pos) {
        tokens.push_back({ kind, start, end - start });
        pos = end;
    };
    auto step = [&](size_t& pos) {
        const size_t start = pos;
        const char c = text[pos];
        const char next = at(text, pos + 1);
        if (isBlank(c))
            return emit(Whitespace, start, pos + 1, pos);
        if (c == '#')
            return emit(Preprocessor, start, directiveEnd(text, pos), pos);
        if (isLetter(c) || c == '_') {
            appendScanned(tokens, lexIdentifier(text, pos));
            return;
        }
        if (isDigit(c)) {
            appendScanned(tokens, lexNumber(text, pos));
            return;
        }
        if (c == '/' && next == '/')
            return emit(Comment, start, lineEnd(text, pos), pos);
        if (c == '/' && next == '*')
            return emit(Comment, start, skipPast(text, pos + 2, "*/"), pos);
        if (c == '"' || c == '\'')
            return emit(String, start, clampEnd(text, skipQuoted(text, pos)), pos);
        appendScanned(tokens, lexOperator(text, pos));
    };
    std::cout << "Inside C++ tokenizer.." << std::endl;
    catchTokenizerFailure("🔴 Exception in C++ tokenize: ", "🔴 Unknown exception in C++ tokenize", [&] {
        std::cout << "Starting C++ tokenization loop" << std::endl;
        runTokenizerLoop(text, tokens, drain, 2, "C++ Tokenizer exceeded maximum iterations. Possible infinite loop.", -1, step);
        std::cout << "Finished C++ tokenization loop" << std::endl;
    });
    std::cout << "Exiting C++ tokenizer, tokens size: " << (drain ? drain->count(tokens) : tokens.size()) << std::endl;
}

} // namespace Kav

#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Kav {

// One token of a hand-written tokenizer: a kind numbered per language (the *TokenKind enumerations) and a
// byte range of the lexed text. Tokenizers return them in text order; a length may be 0.
struct HighlightToken {
    int32_t kind = 0;
    uint64_t start = 0;
    uint64_t length = 0;

    bool operator==(const HighlightToken&) const = default;
};

using TokenList = std::vector<HighlightToken>;

// The index of the last token whose kind is not 0 (whitespace in every language but JSX), or -1.
int32_t lastNonWhitespaceToken(const TokenList& tokens);

// The text a token covers.
inline std::string_view tokenText(std::string_view text, const HighlightToken& token)
{
    if (token.start >= text.size())
        return {};
    return text.substr(size_t(token.start), size_t(token.length));
}

} // namespace Kav

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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

// Appends a token a scanner returned, its start moved by `shift`. The scanner stored the fields one at a time;
// copying the record whole reads them with one wide load, which cannot take their values from the pending
// stores and waits for the stores to finish (at every token). Field by field, each load takes its store's value.
inline void appendScanned(TokenList& tokens, const HighlightToken& token, uint64_t shift = 0)
{
    const int32_t kind = token.kind;
    const uint64_t start = token.start;
    const uint64_t length = token.length;
    tokens.push_back({ kind, shift + start, length });
}

// The index of the last token whose kind is not 0 (whitespace in every language but JSX), or -1.
int32_t lastNonWhitespaceToken(const TokenList& tokens);

// Where a colouring pass sends the tokens while the tokenizer runs, so that the pass keeps no list of the
// whole text: once the tokenizer's list holds `Batch` tokens it hands them over, keeping only its last
// significant token (all a tokenizer looks back at) as the list's first entry, already handed over.
class TokenDrain {
public:
    static constexpr size_t Batch = 512;
    virtual ~TokenDrain() = default;
    // The next tokens in text order.
    virtual void take(std::span<const HighlightToken> tokens) = 0;

    // Called by a tokenizer between its steps.
    static void between(TokenList& tokens, TokenDrain* drain)
    {
        if (drain && tokens.size() >= Batch)
            drain->handOver(tokens);
    }
    // The tokens left at the end of the pass.
    void finish(const TokenList& tokens);
    // How many tokens the pass made so far, with those in `tokens`.
    size_t count(const TokenList& tokens) const { return m_Taken + tokens.size() - m_Kept; }
    // How many tokens were handed over.
    size_t taken() const { return m_Taken; }

private:
    void handOver(TokenList& tokens);

    size_t m_Kept = 0; // 1 while the list's first token was handed over already
    size_t m_Taken = 0;
};

// The text a token covers.
inline std::string_view tokenText(std::string_view text, const HighlightToken& token)
{
    if (token.start >= text.size())
        return {};
    return text.substr(size_t(token.start), size_t(token.length));
}

} // namespace Kav

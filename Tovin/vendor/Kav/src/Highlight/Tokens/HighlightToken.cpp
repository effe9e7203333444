/*
 * Hands a tokenizer's tokens to a colouring pass in batches and then the remainder, counting them
 * and keeping the last significant token at the front for looking back.
 */
#include "Highlight/Tokens/HighlightToken.h"

namespace Kav {

int32_t lastNonWhitespaceToken(const TokenList& tokens)
{
    for (size_t i = tokens.size(); i > 0; --i)
        if (tokens[i - 1].kind != 0)
            return int32_t(i - 1);
    return -1;
}

void TokenDrain::handOver(TokenList& tokens)
{
    const int32_t last = lastNonWhitespaceToken(tokens);
    // The entry kept from the batch before is skipped: 512 tokens with m_Kept 1 hand over 511.
    const std::span<const HighlightToken> fresh = std::span<const HighlightToken>(tokens).subspan(m_Kept);
    m_Taken += fresh.size();
    take(fresh);
    if (last < 0) {
        tokens.clear();
        m_Kept = 0;
        return;
    }
    tokens[0] = tokens[size_t(last)];
    tokens.resize(1);
    m_Kept = 1;
}

void TokenDrain::finish(const TokenList& tokens)
{
    if (tokens.size() > m_Kept) {
        const std::span<const HighlightToken> fresh = std::span<const HighlightToken>(tokens).subspan(m_Kept);
        m_Taken += fresh.size();
        take(fresh);
    }
    m_Kept = 0;
}

} // namespace Kav

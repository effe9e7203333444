/*
 * Shared helpers that reduce tokens to kind and text pairs, build a one-theme settings document,
 * and check the layout of a token list with a message naming the token that broke it.
 */
#include <gtest/gtest.h>

#include "HighlightFixtures.h"

namespace Kav::Testing {

std::vector<KindAndText> Significant(std::string_view text, const TokenList& tokens, int32_t skipKind)
{
    std::vector<KindAndText> out;
    for (const HighlightToken& token : tokens)
        if (token.kind != skipKind && token.length > 0)
            out.emplace_back(token.kind, std::string(tokenText(text, token)));
    return out;
}

Settings ThemedSettings(const nlohmann::json& theme, const std::string& name)
{
    Settings settings;
    // The name is both the current theme and the key it is looked up by, so the two cannot differ.
    settings.document = { { "theme", name }, { "themes", { { name, theme } } } };
    return settings;
}

::testing::AssertionResult TokensWellFormed(std::string_view text, const TokenList& tokens)
{
    uint64_t end = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const HighlightToken& token = tokens[i];
        // Gaps and touching tokens pass; tokens covering 0 to 3 and then 2 to 4 fail, because 2 <
        // 3.
        if (token.start < end)
            return ::testing::AssertionFailure() << "token " << i << " starts at " << token.start << " before " << end;
        if (token.start + token.length > text.size())
            return ::testing::AssertionFailure() << "token " << i << " ends at " << token.start + token.length
                                                 << " past " << text.size();
        end = token.start + token.length;
    }
    return ::testing::AssertionSuccess();
}

} // namespace Kav::Testing

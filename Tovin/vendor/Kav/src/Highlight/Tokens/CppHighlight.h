#pragma once

#include <array>
#include <set>
#include <utility>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "Core/HighlightColor.h"
#include "Highlight/Tokens/HighlightToken.h"
#include "Highlight/Tokens/TokenKinds.h"
#include "Highlight/Words/WordSet.h"

namespace Kav {

class Settings;
class TokenPainter;

// C and C++ (".cpp", ".h", ".hpp"). Tokens: CppTokenKind. One colouring at a time (the pipeline's rule); the tables are fixed
// after construction and may be read from any thread.
class CppHighlight {
public:
    explicit CppHighlight(Settings* settings);

    enum Slot {
        KeywordColor, StringColor, NumberColor, CommentColor, TextColor, FunctionColor,
        SlotCount,
    };

    Settings* settings;
    WordSet keywords;
    // The keywords and the built-in type names, both coloured as keywords: one lookup per word.
    WordSet keywordColored;
    OperatorMap operators;
    // The bytes that are an operator on their own: the shortest match, decided by one load.
    std::array<bool, 256> oneByteOperators {};
    std::array<HighlightColor, SlotCount> colors;
    std::atomic<bool> themeColorsStale { true };
    // Theme keys already reported missing or malformed, per theme.
    std::set<std::pair<std::string, std::string>> reportedColors;

    TokenList tokenize(std::string_view text) const
    {
        TokenList tokens;
        tokenizeInto(text, tokens);
        return tokens;
    }
    // The same into `tokens` (cleared first; its storage is kept).
    void tokenizeInto(std::string_view text, TokenList& tokens) const;
    // A colouring pass: tokenizes `text` and paints each token as it is made, keeping no list; returns the
    // number of tokens.
    size_t paintTokens(std::string_view text, TokenPainter& painter) const;
    // The tokenizer, over a sink (Tokens/TokenSink.h) that takes each token in text order.
    template <typename Sink>
    void scan(std::string_view text, Sink& sink) const;
    void updateThemeColors();
    void applyHighlighting(const std::string& content, std::vector<HighlightColor>& buffer, int32_t startPos);
    HighlightColor colorOf(int32_t kind) const;

    HighlightToken lexIdentifier(std::string_view text, size_t& pos) const;
    HighlightToken lexNumber(std::string_view text, size_t& pos) const;
    // The single-punctuation path leaves `pos` where it was; the tokenizer moves on by one.
    HighlightToken lexOperator(std::string_view text, size_t& pos) const;
};

} // namespace Kav

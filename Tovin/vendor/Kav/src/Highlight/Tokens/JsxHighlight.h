#pragma once

#include <array>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "Core/HighlightColor.h"
#include "Highlight/Tokens/HighlightToken.h"
#include "Highlight/Tokens/TokenKinds.h"
#include "Highlight/Words/DirectWordKinds.h"
#include "Highlight/Words/WordSet.h"

namespace Kav {

class Settings;
class TokenPainter;

// JavaScript with JSX (".js", ".jsx"). Tokens: JsxTokenKind; the lexer states live on the call's stack. One colouring at a time (the pipeline's rule); the tables are fixed
// after construction and may be read from any thread.
class JsxHighlight {
public:
    explicit JsxHighlight(Settings* settings);

    enum Slot {
        KeywordColor, StringColor, NumberColor, CommentColor, TextColor, FunctionColor, ClassNameColor, ReactHookColor, OperatorColor, MarkupColor,
        SlotCount,
    };

    Settings* settings;
    WordSet keywords;
    WordSet reactHooks;
    // The two sets above as bits of one table (1 keywords, 2 hooks): one lookup per word.
    WordKinds wordKinds;
    // The same table with one probe and no loop (the tokenizer's): built once, at first use, from the same lists.
    static const DirectWordKinds& directKinds();
    WordSet operators;
    std::array<HighlightColor, SlotCount> colors;
    std::atomic<bool> themeColorsStale { true };
    TokenList tokenize(std::string_view text) const
    {
        TokenList tokens;
        tokenizeInto(text, tokens);
        return tokens;
    }
    // The same into `tokens` (cleared first; its storage is kept).
    void tokenizeInto(std::string_view text, TokenList& tokens) const;
    // A colouring pass: tokenizes `text` and paints each token as it is made, keeping no list and no count.
    void paintTokens(std::string_view text, TokenPainter& painter) const;
    // The tokenizer, over a sink (Tokens/TokenSink.h) that takes each token in text order.
    template <typename Sink>
    void scan(std::string_view text, Sink& sink) const;
    void updateThemeColors();
    void applyHighlighting(const std::string& content, std::vector<HighlightColor>& buffer, int32_t startPos);
    HighlightColor colorOf(int32_t kind) const;

    using StateStack = std::vector<int32_t>;
    HighlightToken lexCode(std::string_view text, size_t& pos, StateStack& states) const;
    HighlightToken lexTemplate(std::string_view text, size_t& pos, StateStack& states) const;
    HighlightToken lexReturnBlock(std::string_view text, size_t& pos, StateStack& states) const;
    HighlightToken lexIdentifier(std::string_view text, size_t& pos) const;
    HighlightToken lexNumber(std::string_view text, size_t& pos) const;
    HighlightToken lexOperator(std::string_view text, size_t& pos) const;
};

} // namespace Kav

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

// HTML (".html", ".cshtml"). Tokens: HtmlTokenKind; script and style blocks are re-lexed when coloured. One colouring at a time (the pipeline's rule); the tables are fixed
// after construction and may be read from any thread.
class HtmlHighlight {
public:
    explicit HtmlHighlight(Settings* settings);

    enum Slot { TextColor, TagColor, AttributeColor, ValueColor, StringColor, CommentColor, ScriptKeywordColor, ScriptNumberColor, StyleKeywordColor, StyleNumberColor, StyleFunctionColor, SlotCount };

    Settings* settings;
    WordSet tags;
    WordSet attributes;
    std::array<HighlightColor, SlotCount> colors;
    std::atomic<bool> themeColorsStale { true };
    // Theme keys already reported missing or malformed, per theme.
    std::set<std::pair<std::string, std::string>> reportedColors;
    WordSet scriptKeywords;
    WordSet styleProperties;

    TokenList tokenize(std::string_view text) const
    {
        TokenList tokens;
        tokenizeInto(text, tokens);
        return tokens;
    }
    // The same into `tokens` (cleared first; its storage is kept).
    void tokenizeInto(std::string_view text, TokenList& tokens) const;
    // A colouring pass: tokenizes `text` and paints each token as it is made, a script or style block's own
    // tokens in place of the block's, keeping no list; returns the number of tokens painted.
    size_t paintTokens(std::string_view text, TokenPainter& painter) const;
    // The tokenizer, over a sink (Tokens/TokenSink.h) that takes each token in text order.
    template <typename Sink>
    void scan(std::string_view text, Sink& sink) const;
    void updateThemeColors();
    void applyHighlighting(const std::string& content, std::vector<HighlightColor>& buffer, int32_t startPos);
    HighlightColor colorOf(int32_t kind) const;

    static bool isScriptTag(std::string_view text, const HighlightToken& token);
    static bool isStyleTag(std::string_view text, const HighlightToken& token);
    HighlightToken lexEmbeddedScript(std::string_view block, size_t& pos) const;
    HighlightToken lexEmbeddedStyle(std::string_view block, size_t& pos) const;
    // Paints the tokens of a ScriptBlock or StyleBlock token of `text`, at their places in the text; returns
    // their number.
    size_t paintEmbeddedBlock(std::string_view text, const HighlightToken& block, TokenPainter& painter) const;

private:
    template <typename Sink>
    size_t scanMarkup(std::string_view text, size_t pos, Sink& sink, int32_t& block) const;
    static HighlightToken blockAt(std::string_view text, size_t pos, int32_t block);
};

} // namespace Kav

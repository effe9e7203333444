#pragma once

#include <array>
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

// CSS (".css"). Tokens: CssTokenKind. `blockState` is the tokenizer's: 1 inside a declaration block. One colouring at a time (the pipeline's rule); the tables are fixed
// after construction and may be read from any thread.
class CssHighlight {
public:
    explicit CssHighlight(Settings* settings);

    enum Slot {
        KeywordColor, StringColor, NumberColor, CommentColor, TextColor, FunctionColor, TypeColor, ClassNameColor,
        SlotCount,
    };

    Settings* settings;
    WordSet properties;
    WordSet values;
    std::array<HighlightColor, SlotCount> colors;
    std::atomic<bool> themeColorsStale { true };
    int32_t blockState = 0;

    TokenList tokenize(std::string_view text)
    {
        TokenList tokens;
        tokenizeInto(text, tokens);
        return tokens;
    }
    // The same into `tokens` (cleared first; its storage is kept).
    void tokenizeInto(std::string_view text, TokenList& tokens);
    // A colouring pass: tokenizes `text` and paints each token as it is made, keeping no list; returns the
    // number of tokens.
    size_t paintTokens(std::string_view text, TokenPainter& painter);
    // The tokenizer, over a sink (Tokens/TokenSink.h) that takes each token in text order: `makeSink()` makes
    // it, a local of the tokenizer's loop, so that what the sink keeps stays in registers. Returns the sink's
    // count of tokens.
    template <typename MakeSink>
    size_t scan(std::string_view text, MakeSink makeSink);
    // The loop of `scan`, inside its failure handler; `count` gets the sink's count when it ends.
    template <typename MakeSink>
    void scanBlocks(std::string_view text, MakeSink makeSink, size_t& count);
    void updateThemeColors();
    void applyHighlighting(const std::string& content, std::vector<HighlightColor>& buffer, int32_t startPos);
    HighlightColor colorOf(int32_t kind) const;

    HighlightToken lexSelector(std::string_view text, size_t& pos) const;
    HighlightToken lexProperty(std::string_view text, size_t& pos) const;
    HighlightToken lexValue(std::string_view text, size_t& pos) const;
};

} // namespace Kav

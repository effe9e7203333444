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

// Java (".java"). Tokens: JavaTokenKind. One colouring at a time (the pipeline's rule); the tables are fixed
// after construction and may be read from any thread.
class JavaHighlight {
public:
    explicit JavaHighlight(Settings* settings);

    enum Slot {
        KeywordColor, PrimitiveTypeColor, StringColor, NumberColor, CommentColor, TextColor, FunctionColor, ClassNameColor, DecoratorColor, OperatorColor,
        SlotCount,
    };

    Settings* settings;
    WordSet keywords;
    WordSet types;
    WordSet literals;
    // The three sets above as bits of one table, one lookup per word, with the keywords after which a name is
    // a class ("class", "new", ...).
    enum WordBit : uint8_t {
        KeywordBit = 1, TypeBit = 2, LiteralBit = 4, NamesClassBit = 8,
    };
    WordKinds wordKinds;
    // The same answers in one probe, for the tokenizer's words.
    DirectWordKinds directKinds;
    OperatorMap operators;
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
    // A colouring pass: tokenizes `text` and paints each token as it is made, keeping no list; returns the
    // number of tokens.
    size_t paintTokens(std::string_view text, TokenPainter& painter) const;
    // The tokenizer, over a sink (Tokens/TokenSink.h) that takes each token in text order.
    template <typename Sink>
    void scan(std::string_view text, Sink& sink) const;
    void updateThemeColors();
    void applyHighlighting(const std::string& content, std::vector<HighlightColor>& buffer, int32_t startPos);
    HighlightColor colorOf(int32_t kind) const;

    // `previous` is the last significant token before `pos` (nullptr when there is none).
    HighlightToken lexIdentifier(std::string_view text, size_t& pos, const HighlightToken* previous) const;
    HighlightToken lexNumber(std::string_view text, size_t& pos) const;
    HighlightToken lexOperator(std::string_view text, size_t& pos) const;
};

} // namespace Kav

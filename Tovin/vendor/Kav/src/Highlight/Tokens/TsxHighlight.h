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

// TypeScript with JSX (".ts", ".tsx"). Tokens: TsxTokenKind; `lexerState` and `stateStack` are the
// tokenizer's markup state, reset by every call. One colouring at a time (the pipeline's rule); the tables are fixed
// after construction and may be read from any thread.
// The bits of TsxHighlight::wordKinds: the keywords and types tables, and the keywords after which a name is a
// class, a type, a function, a function when a call or type arguments follow, or a supertype; and the keywords
// that are keywords only when a name follows them.
namespace TsxWords {
    enum Bit : uint8_t {
        Keyword = 1, Type = 2, NamesClass = 4, NamesType = 8, NamesFunction = 16, NamesCalled = 32,
        NamesSupertype = 64, KeywordBeforeName = 128,
    };
}

class TsxHighlight {
public:
    explicit TsxHighlight(Settings* settings);

    enum Slot {
        TextColor, KeywordColor, TypeColor, StringColor, NumberColor, CommentColor, FunctionColor, ClassNameColor, DecoratorColor, JsxTagColor, JsxAttributeColor, JsxTextColor, OperatorColor, TemplateLiteralColor, RegexLiteralColor,
        SlotCount,
    };

    Settings* settings;
    WordSet keywords;
    WordSet types;
    // The two sets above and the keyword groups an identifier's kind depends on, as bits of one table
    // (TsxWords): one lookup per word.
    WordKinds wordKinds;
    // The same answers in one probe, for the tokenizer's words: one table for every TsxHighlight, as the lists
    // are fixed, built at its first use.
    static const DirectWordKinds& directKinds();
    OperatorMap operators;
    std::array<HighlightColor, SlotCount> colors;
    std::atomic<bool> themeColorsStale { true };
    int32_t lexerState = 0;
    std::vector<int32_t> stateStack;

    TokenList tokenize(std::string_view text)
    {
        TokenList tokens;
        tokenizeInto(text, tokens);
        return tokens;
    }
    // The same into `tokens` (cleared first; its storage is kept).
    void tokenizeInto(std::string_view text, TokenList& tokens);
    // A colouring pass: tokenizes `text` and paints each token as it is made, keeping no list and no count.
    void paintTokens(std::string_view text, TokenPainter& painter);
    // The tokenizer, over a sink (Tokens/TokenSink.h) that takes each token in text order.
    template <typename Sink>
    void scan(std::string_view text, Sink& sink);
    // The loop of `scan`, inside its failure handler.
    template <typename Sink>
    void scanStates(std::string_view text, Sink& sink);
    void updateThemeColors();
    void applyHighlighting(const std::string& content, std::vector<HighlightColor>& buffer, int32_t startPos);
    HighlightColor colorOf(int32_t kind) const;

    // `previous`: the last significant token (kind not 0), nullptr before the first.
    bool isRegexAllowed(std::string_view text, size_t pos, const HighlightToken* previous) const;
    HighlightToken lexIdentifier(std::string_view text, size_t& pos, const HighlightToken* previous) const;
    HighlightToken lexNumber(std::string_view text, size_t& pos) const;
    HighlightToken lexOperator(std::string_view text, size_t& pos) const;
    HighlightToken lexDecorator(std::string_view text, size_t& pos) const;
    HighlightToken lexTemplateLiteral(std::string_view text, size_t& pos) const;
    HighlightToken lexHtmlComment(std::string_view text, size_t& pos) const;
};

} // namespace Kav

// The script and style elements of HTML: which tags open them, and the sub-lexers the HTML driver re-lexes
// their content with.
#include "Highlight/Colours/PaintSink.h"
#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokens/HtmlHighlight.h"

namespace Kav {

using namespace Chars;
using namespace HtmlTokenKind;

namespace {

    bool isTagNamed(std::string_view text, const HighlightToken& token, std::string_view name)
    {
        const std::string_view slice = tokenText(text, token);
        return token.kind == TagName && slice.size() == name.size() + 1 && slice.substr(1) == name;
    }

    HighlightToken token(int32_t kind, size_t start, size_t& pos, size_t end)
    {
        pos = end;
        return { kind, start, end - start };
    }

    // Up to and including the next ')' anywhere in the block, or its end.
    size_t functionEnd(std::string_view block, size_t pos) { return skipPast(block, pos, ")"); }

} // namespace

bool HtmlHighlight::isScriptTag(std::string_view text, const HighlightToken& token)
{
    return isTagNamed(text, token, "script");
}

bool HtmlHighlight::isStyleTag(std::string_view text, const HighlightToken& token)
{
    return isTagNamed(text, token, "style");
}

// The two lexers, inlined into the loop of lexEmbeddedBlock.
[[gnu::always_inline]] static inline HighlightToken lexStyle(const WordSet& styleProperties, std::string_view block,
                                                             size_t& pos)
{
    const size_t start = pos;
    const char c = block[pos];
    const char next = at(block, pos + 1);
    if (isBlank(c))
        return token(Whitespace, start, pos, pos + 1);
    // Words first, the most common tokens: of the rules before them, only the colour and url functions start
    // with a word byte, and they are tried first here.
    if (isLetter(c) || c == '_' || c == '-') {
        // rgb, hsl (with at least four bytes left) and "url(".
        if (block.size() - pos >= 4
            && ((c == 'r' && next == 'g' && block[pos + 2] == 'b')
                || (c == 'h' && next == 's' && block[pos + 2] == 'l')
                || (c == 'u' && next == 'r' && block[pos + 2] == 'l' && block[pos + 3] == '(')))
            return token(StyleFunction, start, pos, functionEnd(block, pos));
        size_t end = pos;
        while (end < block.size() && (isWordChar(block[end]) || block[end] == '-'))
            ++end;
        const bool property = styleProperties.findIn(block, start, end - start) || block.substr(start, 2) == "--";
        return token(property ? StyleProperty : StyleValue, start, pos, end);
    }
    if (c == '/' && next == '*')
        return token(StyleComment, start, pos, skipPast(block, pos + 2, "*/"));
    if (c == '/' && next == '/')
        return token(StyleComment, start, pos, lineEnd(block, pos));
    if (c == '#') {
        size_t end = pos + 1;
        while (end < block.size() && isHex(block[end]))
            ++end;
        return token(StyleHexColor, start, pos, end);
    }
    if (isDigit(c) || (c == '.' && isDigit(next))) {
        size_t end = pos;
        while (end < block.size() && (isDigit(block[end]) || block[end] == '.'))
            ++end;
        while (end < block.size() && isLetter(block[end]))
            ++end;
        return token(StyleNumber, start, pos, end);
    }
    switch (c) {
    case '!': return token(StyleBang, start, pos, pos + 1);
    case ':': return token(StyleColon, start, pos, pos + 1);
    case ';': return token(StyleSemicolon, start, pos, pos + 1);
    case '@': return token(StyleAt, start, pos, pos + 1);
    case '{': case '}': return token(StyleBrace, start, pos, pos + 1);
    default: return token(StyleValue, start, pos, pos + 1);
    }
}

[[gnu::always_inline]] static inline HighlightToken lexScript(const WordSet& scriptKeywords, std::string_view block,
                                                              size_t& pos)
{
    const size_t start = pos;
    const char c = block[pos];
    const char next = at(block, pos + 1);
    if (isBlank(c))
        return token(Whitespace, start, pos, pos + 1);
    // Words first, the most common tokens (no quote starts one).
    if (isLetter(c) || c == '_' || c == '$') {
        size_t end = pos;
        while (end < block.size() && (isWordChar(block[end]) || block[end] == '$' || block[end] == '-'))
            ++end;
        if (scriptKeywords.findIn(block, start, end - start))
            return token(ScriptKeyword, start, pos, end);
        return token(nextNonBlank(block, end, isBlank) == '(' ? ScriptFunction : ScriptIdentifier, start, pos, end);
    }
    if (c == '"' || c == '\'' || c == '`')
        return token(ScriptString, start, pos, clampEnd(block, skipQuoted(block, pos)));
    if (isDigit(c) || (c == '.' && isDigit(next))) {
        size_t end = pos;
        while (end < block.size() && (isDigit(block[end]) || block[end] == '.'))
            ++end;
        return token(ScriptNumber, start, pos, end);
    }
    if (c == '/' && next == '/')
        return token(ScriptComment, start, pos, lineEnd(block, pos));
    if (c == '/' && next == '*')
        return token(ScriptComment, start, pos, skipPast(block, pos + 2, "*/"));
    if (c == '{' || c == '}')
        return token(ScriptBrace, start, pos, pos + 1);
    return token(ScriptPunctuation, start, pos, pos + 1);
}

HighlightToken HtmlHighlight::lexEmbeddedStyle(std::string_view block, size_t& pos) const
{
    return lexStyle(styleProperties, block, pos);
}

HighlightToken HtmlHighlight::lexEmbeddedScript(std::string_view block, size_t& pos) const
{
    return lexScript(scriptKeywords, block, pos);
}

// The sink is a local of this function, so that its painting state stays in registers through the loop.
size_t HtmlHighlight::paintEmbeddedBlock(std::string_view text, const HighlightToken& block, TokenPainter& painter) const
{
    const std::string_view content = tokenText(text, block);
    const size_t shift = size_t(block.start);
    ForwardPaintSink sink(painter);
    // One loop per language, so that its lexer is inlined into it.
    auto lexAll = [&](auto lex) {
        for (size_t pos = 0; pos < content.size();) {
            if (isBlank(content[pos])) {
                // Both lexers make one token per blank; a run of them at once.
                const size_t end = skipClass(content, pos, Blank);
                sink.pushEach(Whitespace, shift + pos, end - pos);
                pos = end;
                continue;
            }
            const HighlightToken token = lex(pos);
            sink.push(token.kind, shift + size_t(token.start), size_t(token.length));
        }
    };
    if (block.kind == ScriptBlock)
        lexAll([&](size_t& pos) { return lexScript(scriptKeywords, content, pos); });
    else
        lexAll([&](size_t& pos) { return lexStyle(styleProperties, content, pos); });
    return sink.count();
}

} // namespace Kav

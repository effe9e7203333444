// CSS selectors, property names and values; the kinds depend on the text alone.
#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Scanners/CssLexers.h"
#include "Highlight/Tokens/CssHighlight.h"

namespace Kav {

using namespace Chars;
using namespace CssLexers;
using namespace CssTokenKind;

namespace {

    // `start` is a copy while `pos` is a reference, so a caller may pass its position as both: the
    // token keeps the old value after `pos` moves to `end`.
    HighlightToken token(int32_t kind, size_t start, size_t& pos, size_t end)
    {
        pos = end;
        return { kind, start, end - start };
    }

} // namespace

// `pos` must be inside the text. On a byte that cannot be in a name the token is empty and `pos`
// stays put, so a loop would not advance.
HighlightToken CssHighlight::lexProperty(std::string_view text, size_t& pos) const
{
    return token(Property, pos, pos, propertyEnd(text, pos));
}

HighlightToken CssHighlight::lexValue(std::string_view text, size_t& pos) const
{
    const size_t start = pos;
    const char c = text[pos];
    if (c == '"' || c == '\'')
        return token(String, start, pos, clampEnd(text, skipQuotedLine(text, pos)));
    if (c == '#') {
        const size_t end = hashEnd(text, pos);
        return token(hashKind(start, end), start, pos, end);
    }
    // Tried before words because '-' starts both: "-5px" is a number, "-moz-x" falls through to
    // the word branch.
    if (startsNumber(text, pos))
        return token(Number, start, pos, numberEnd(text, pos));
    if (isLetter(c) || c == '_' || c == '-') {
        int32_t kind = ValueKeyword;
        // A separate statement, since `kind` must be set before it is copied into the call below.
        const size_t end = valueWordEnd(text, pos, kind);
        return token(kind, start, pos, end);
    }
    return token(isValuePunctuation(c) ? Punctuation : Other, start, pos, pos + 1);
}

HighlightToken CssHighlight::lexSelector(std::string_view text, size_t& pos) const
{
    const size_t start = pos;
    const char c = text[pos];
    if (c == '#')
        return token(IdSelector, start, pos, nameEnd(text, pos + 1));
    if (c == '.')
        return token(ClassSelector, start, pos, nameEnd(text, pos + 1));
    if (c == ':')
        return token(PseudoSelector, start, pos, pseudoEnd(text, pos));
    // The first ']' ends it, even one inside quotes.
    if (c == '[')
        return token(AttributeSelector, start, pos, skipPast(text, pos + 1, "]"));
    if (isLetter(c) || c == '_' || c == '-')
        return token(TagSelector, start, pos, nameEnd(text, pos));
    // Any other byte, blanks included, is taken singly, so `pos` always advances.
    return token(Punctuation, start, pos, pos + 1);
}

} // namespace Kav

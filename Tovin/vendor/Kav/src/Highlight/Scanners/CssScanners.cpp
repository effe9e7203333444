// CSS selectors, property names and values; the kinds depend on the text alone.
#include <string>

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokens/CssHighlight.h"

namespace Kav {

using namespace Chars;
using namespace CssTokenKind;

namespace {

    bool isNameChar(char c) { return isAlnum(c) || c == '_' || c == '-'; }

    size_t nameEnd(std::string_view text, size_t pos)
    {
        while (pos < text.size() && isNameChar(text[pos]))
            ++pos;
        return pos;
    }

    // From the '(' at `pos` to after the ')' that balances it, or the end; quotes have no effect.
    size_t balancedEnd(std::string_view text, size_t pos)
    {
        int depth = 0;
        for (size_t i = pos; i < text.size(); ++i) {
            depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
            if (depth == 0)
                return i + 1;
        }
        return text.size();
    }

    bool startsWithColorFunction(std::string_view word)
    {
        std::string lowered(word.substr(0, 5));
        for (char& c : lowered)
            c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        std::string_view view = lowered;
        return view.starts_with("rgb(") || view.starts_with("rgba(") || view.starts_with("hsl(")
            || view.starts_with("hsla(");
    }

    HighlightToken token(int32_t kind, size_t start, size_t& pos, size_t end)
    {
        pos = end;
        return { kind, start, end - start };
    }

} // namespace

HighlightToken CssHighlight::lexProperty(std::string_view text, size_t& pos) const
{
    const size_t start = pos;
    return token(Property, start, pos, nameEnd(text, text[pos] == '-' ? pos + 1 : pos));
}

HighlightToken CssHighlight::lexValue(std::string_view text, size_t& pos) const
{
    const size_t start = pos;
    const char c = text[pos];
    const char next = at(text, pos + 1);
    if (c == '"' || c == '\'')
        return token(String, start, pos, clampEnd(text, skipQuotedLine(text, pos)));
    if (c == '#') {
        size_t end = pos + 1;
        while (end < text.size() && isHex(text[end]))
            ++end;
        const size_t length = end - start;
        return token(length == 4 || length == 7 || length == 9 ? Color : Other, start, pos, end);
    }
    if (isDigit(c) || (c == '.' && isDigit(next)) || (c == '-' && (isDigit(next) || next == '.'))) {
        size_t end = c == '-' ? pos + 1 : pos;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        if (at(text, end) == '.') {
            ++end;
            while (end < text.size() && isDigit(text[end]))
                ++end;
        }
        while (end < text.size() && isLetter(text[end]))
            ++end;
        if (at(text, end) == '%')
            ++end;
        return token(Number, start, pos, end);
    }
    if (isLetter(c) || c == '_' || c == '-') {
        const size_t wordEnd = nameEnd(text, pos);
        if (at(text, wordEnd) != '(')
            return token(ValueKeyword, start, pos, wordEnd);
        const size_t end = balancedEnd(text, wordEnd);
        return token(startsWithColorFunction(text.substr(start, end - start)) ? Color : Function, start, pos, end);
    }
    const bool punctuation = c == '(' || c == ')' || c == '*' || c == ',' || c == '/';
    return token(punctuation ? Punctuation : Other, start, pos, pos + 1);
}

HighlightToken CssHighlight::lexSelector(std::string_view text, size_t& pos) const
{
    const size_t start = pos;
    const char c = text[pos];
    if (c == '#')
        return token(IdSelector, start, pos, nameEnd(text, pos + 1));
    if (c == '.')
        return token(ClassSelector, start, pos, nameEnd(text, pos + 1));
    if (c == ':') {
        size_t end = at(text, pos + 1) == ':' ? pos + 2 : pos + 1;
        end = nameEnd(text, end);
        if (at(text, end) == '(')
            end = balancedEnd(text, end);
        return token(PseudoSelector, start, pos, end);
    }
    if (c == '[')
        return token(AttributeSelector, start, pos, skipPast(text, pos + 1, "]"));
    if (isLetter(c) || c == '_' || c == '-')
        return token(TagSelector, start, pos, nameEnd(text, pos));
    return token(Punctuation, start, pos, pos + 1);
}

} // namespace Kav

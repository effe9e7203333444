// Numeric literals: each language's own approximation of its literal syntax, which decides where a number
// token ends and the next token begins.
#include <array>
#include <cstdint>
#include <string_view>

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/CppHighlight.h"
#include "Highlight/Tokens/JavaHighlight.h"
#include "Highlight/Tokens/JsxHighlight.h"
#include "Highlight/Tokens/TsxHighlight.h"

namespace Kav {

using namespace Chars;

namespace {

    template <typename Accept>
    size_t skipWhile(std::string_view text, size_t pos, Accept accept)
    {
        while (pos < text.size() && accept(text[pos]))
            ++pos;
        return pos;
    }

    bool isDigitOrUnderscore(char c) { return isDigit(c) || c == '_'; }
    bool isHexOrUnderscore(char c) { return isHex(c) || c == '_'; }
    bool isBinaryOrUnderscore(char c) { return c == '0' || c == '1' || c == '_'; }
    char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

    // `pos` must lie inside the text, since text[pos] is read unchecked; the 0 may be the last
    // byte, so the one after it goes through at().
    bool hasPrefix(std::string_view text, size_t pos, char lowerLetter)
    {
        return text[pos] == '0' && lower(at(text, pos + 1)) == lowerLetter;
    }

    // Digits (and, where allowed, _), a fraction when a digit follows the '.', and an exponent when a digit
    // follows the 'e' and its sign. Sets `floating` when either was taken.
    size_t decimal(std::string_view text, size_t pos, bool underscores, bool& floating)
    {
        auto digits = [&](size_t from) {
            return underscores ? skipWhile(text, from, isDigitOrUnderscore) : skipWhile(text, from, isDigit);
        };
        // A start on '.' takes no digits here and goes on to the fraction: .5 gives an empty run,
        // then the '.' and the 5.
        pos = digits(pos);
        if (at(text, pos) == '.' && isDigit(at(text, pos + 1))) {
            pos = digits(pos + 1);
            floating = true;
        }
        if (lower(at(text, pos)) == 'e') {
            // `digit` looks ahead while `pos` stays put, so a failed exponent takes nothing: 2e+x
            // ends after the 2 and leaves the e to the next token.
            size_t digit = pos + 1;
            if (at(text, digit) == '+' || at(text, digit) == '-')
                ++digit;
            if (isDigit(at(text, digit))) {
                pos = digits(digit);
                floating = true;
            }
        }
        return pos;
    }

    // `end` arrives by value, so a scan from `pos` written in the argument list is finished before
    // `pos` moves. It must not lie before `start`, or the unsigned length wraps.
    HighlightToken number(int32_t kind, size_t start, size_t& pos, size_t end)
    {
        pos = end;
        return { kind, start, end - start };
    }

} // namespace

HighlightToken CSharpHighlight::lexNumber(std::string_view text, size_t& pos) const
{
    const size_t start = pos;
    size_t end;
    if (hasPrefix(text, pos, 'x')) {
        // d and f count as hex digits, so the F of 0x1F is taken here and does not reach the
        // suffix test below, while 0xFFu stops at the u. A bare 0x is a two-byte token.
        end = skipWhile(text, pos + 2, isHexOrUnderscore);
    } else if (hasPrefix(text, pos, 'b')) {
        end = skipWhile(text, pos + 2, isBinaryOrUnderscore);
    } else {
        bool floating = false;
        end = decimal(text, pos, true, floating);
    }
    const char suffix = lower(at(text, end));
    if (suffix == 'd' || suffix == 'f' || suffix == 'm') {
        ++end;
    } else if (suffix == 'l' || suffix == 'u') {
        ++end;
        // The second letter must be the other one of the pair: 10UL and 10lu take both, 10ll takes
        // one l.
        if (lower(at(text, end)) == (suffix == 'l' ? 'u' : 'l'))
            ++end;
    }
    return number(CSharpTokenKind::Number, start, pos, end);
}

HighlightToken JavaHighlight::lexNumber(std::string_view text, size_t& pos) const
{
    const size_t start = pos;
    size_t end;
    bool floating = false;
    // These literals return before the float suffixes are tried, so only an l can follow the
    // digits: 0x1FL is one token, and 0b1f ends before the f.
    if (hasPrefix(text, pos, 'x') || hasPrefix(text, pos, 'b')) {
        end = hasPrefix(text, pos, 'x') ? skipWhile(text, pos + 2, isHexOrUnderscore)
                                        : skipWhile(text, pos + 2, isBinaryOrUnderscore);
        if (lower(at(text, end)) == 'l')
            ++end;
        return number(JavaTokenKind::Number, start, pos, end);
    }
    end = decimal(text, pos, true, floating);
    const char suffix = lower(at(text, end));
    // `floating` bars the l after a fraction or exponent: 10L is one token, 1.5L ends before the
    // L.
    if (suffix == 'f' || suffix == 'd' || (suffix == 'l' && !floating))
        ++end;
    return number(JavaTokenKind::Number, start, pos, end);
}

HighlightToken TsxHighlight::lexNumber(std::string_view text, size_t& pos) const
{
    const size_t start = pos;
    if (hasPrefix(text, pos, 'x'))
        return number(TsxTokenKind::Number, start, pos, skipWhile(text, pos + 2, isHex));
    if (hasPrefix(text, pos, 'o'))
        return number(TsxTokenKind::Number, start, pos,
                      skipWhile(text, pos + 2, [](char c) { return c >= '0' && c <= '7'; }));
    if (hasPrefix(text, pos, 'b'))
        return number(TsxTokenKind::Number, start, pos,
                      skipWhile(text, pos + 2, [](char c) { return c == '0' || c == '1'; }));
    bool floating = false;
    size_t end = decimal(text, pos, false, floating);
    // The n is taken in lower case only, and not after a fraction or exponent: 10n is one token,
    // 1.5n ends before the n.
    if (!floating && at(text, end) == 'n')
        ++end;
    return number(TsxTokenKind::Number, start, pos, end);
}

// Checks no grammar: a run of accepted bytes is one token in whatever order they come, so 1.5e-3f
// is taken whole. The byte at `pos` must be in the table, or the token is empty and `pos` stays
// where it was.
HighlightToken CppHighlight::lexNumber(std::string_view text, size_t& pos) const
{
    // The digits and ".eE+-fFlLuU", one load per byte.
    static constexpr std::array<bool, 256> Accepted = [] {
        std::array<bool, 256> accepted {};
        for (char c : std::string_view("0123456789.eE+-fFlLuU"))
            accepted[uint8_t(c)] = true;
        return accepted;
    }();
    const size_t start = pos;
    const size_t end = skipWhile(text, pos, [](char c) { return Accepted[uint8_t(c)]; });
    return number(CppTokenKind::Number, start, pos, end);
}

HighlightToken JsxHighlight::lexNumber(std::string_view text, size_t& pos) const
{
    static constexpr std::string_view PrefixLetters = "xXbBoO";
    const size_t start = pos;
    size_t end = pos;
    // The subtraction is unsigned, so `pos` must not be past the end; testing the length first
    // keeps text[pos + 1] inside the text.
    if (text.size() - pos >= 2 && text[pos] == '0' && PrefixLetters.find(text[pos + 1]) != std::string_view::npos)
        end += 2;
    bool dot = false;
    while (end < text.size()) {
        const char c = text[end];
        if (c == '.') {
            // One dot per number: 1.2.3 ends after 1.2, and the next token starts at the second
            // dot.
            if (dot)
                break;
            dot = true;
        } else if (!isHex(c) && PrefixLetters.find(c) == std::string_view::npos) {
            break;
        }
        ++end;
    }
    return number(JsxTokenKind::Number, start, pos, end);
}

} // namespace Kav

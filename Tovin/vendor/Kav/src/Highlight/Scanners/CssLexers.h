#pragma once

// The CSS token ends as inline routines: the member scanners (Scanners/CssScanners.cpp) and the tokenizer's
// loop (Tokenizers/CssTokenizer.cpp) share them, the loop with each inlined where the first byte sends it.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Highlight/Scanners/CharClass.h"
#include "Highlight/Tokens/TokenKinds.h"

namespace Kav::CssLexers {

using namespace Chars;

// The bytes of a CSS name: letters, digits, '_' and '-'.
inline constexpr std::array<bool, 256> NameBytes = [] {
    std::array<bool, 256> bytes {};
    for (size_t c = 0; c < bytes.size(); ++c)
        bytes[c] = (ByteClasses[c] & (Alnum | Underscore)) != 0 || c == '-';
    return bytes;
}();

inline size_t nameEnd(std::string_view text, size_t pos)
{
    while (pos < text.size() && NameBytes[uint8_t(text[pos])])
        ++pos;
    return pos;
}

// Blanks and form feeds.
inline size_t blanksEnd(std::string_view text, size_t pos)
{
    return skipClass(text, pos, BlankOrFeed);
}

// From the '(' at `pos` to after the ')' that balances it, or the end; quotes have no effect. Sixteen bytes at
// a time where sixteen are left: only their parentheses are looked at, one by one.
inline size_t balancedEnd(std::string_view text, size_t pos)
{
    const char* data = text.data();
    const size_t size = text.size();
    int depth = 1;
    size_t i = pos + 1;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const uint32_t opens = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('('))));
        uint32_t parentheses = opens | uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(')'))));
        for (; parentheses != 0; parentheses &= parentheses - 1) {
            const uint32_t bit = parentheses & -parentheses;
            depth += opens & bit ? 1 : -1;
            if (depth == 0)
                return i + size_t(std::countr_zero(bit)) + 1;
        }
    }
#endif
    for (; i < size; ++i) {
        depth += data[i] == '(' ? 1 : data[i] == ')' ? -1 : 0;
        if (depth == 0)
            return i + 1;
    }
    return size;
}

// Whether the function call `call` (name, '(' and on) names a colour: rgb, rgba, hsl or hsla in any case.
inline bool isColorFunction(std::string_view call)
{
    char lowered[5] = {};
    for (size_t i = 0; i < 5 && i < call.size(); ++i)
        lowered[i] = isUpper(call[i]) ? char(call[i] - 'A' + 'a') : call[i];
    const std::string_view view(lowered, call.size() < 5 ? call.size() : 5);
    return view.starts_with("rgb(") || view.starts_with("rgba(") || view.starts_with("hsl(")
        || view.starts_with("hsla(");
}

// A property name from `pos` (a letter, '_' or '-').
inline size_t propertyEnd(std::string_view text, size_t pos) { return nameEnd(text, text[pos] == '-' ? pos + 1 : pos); }

// A '#' and the hex digits after it: a colour at 3, 6 or 8 digits, else Other.
inline int32_t hashKind(size_t start, size_t end)
{
    const size_t length = end - start;
    return length == 4 || length == 7 || length == 9 ? CssTokenKind::Color : CssTokenKind::Other;
}
inline size_t hashEnd(std::string_view text, size_t pos) { return skipClass(text, pos + 1, Digit | HexLetter); }

// Whether a value's number starts at `pos`: a digit, '.' and a digit, '-' and a digit or '.'.
inline bool startsNumber(std::string_view text, size_t pos)
{
    const char c = text[pos];
    const char next = at(text, pos + 1);
    return isDigit(c) || (c == '.' && isDigit(next)) || (c == '-' && (isDigit(next) || next == '.'));
}

// A number with its fraction, unit letters and percent sign.
inline size_t numberEnd(std::string_view text, size_t pos)
{
    size_t end = skipClass(text, text[pos] == '-' ? pos + 1 : pos, Digit);
    if (at(text, end) == '.')
        end = skipClass(text, end + 1, Digit);
    end = skipClass(text, end, Letter);
    return at(text, end) == '%' ? end + 1 : end;
}

// A value word from `pos`: a keyword, or with a '(' after it a function call (a colour for the colour
// functions) to its balancing ')'. The kind goes to `kind`.
inline size_t valueWordEnd(std::string_view text, size_t pos, int32_t& kind)
{
    const size_t wordEnd = nameEnd(text, pos);
    if (at(text, wordEnd) != '(') {
        kind = CssTokenKind::ValueKeyword;
        return wordEnd;
    }
    const size_t end = balancedEnd(text, wordEnd);
    kind = isColorFunction(text.substr(pos, end - pos)) ? CssTokenKind::Color : CssTokenKind::Function;
    return end;
}

// A pseudo-class or pseudo-element from the ':' at `pos`, with its argument list.
inline size_t pseudoEnd(std::string_view text, size_t pos)
{
    const size_t end = nameEnd(text, at(text, pos + 1) == ':' ? pos + 2 : pos + 1);
    return at(text, end) == '(' ? balancedEnd(text, end) : end;
}

// The one-byte punctuation of a value.
constexpr bool isValuePunctuation(char c) { return c == '(' || c == ')' || c == '*' || c == ',' || c == '/'; }

} // namespace Kav::CssLexers
